// Missing data in a contoured plane: the mark below which a raised plane's point is
// missing.
#include "fieldpainter/contour_tracer.hpp"

namespace eyewall::fieldpainter {

float raised_missing_mark(const PlotState& st, int field) {
    return st.data.missing_mark(field) + static_cast<float>(st.contint.cont_offset);
}

}  // namespace eyewall::fieldpainter
