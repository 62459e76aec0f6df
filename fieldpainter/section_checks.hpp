// What a panel's variable and procedure sections need of its values, checked before
// anything of the panel is written: a value wider than its fixed field would come out as
// asterisks and make the page invalid PostScript, and a fill table the panel cannot have
// would leave its colours undefined.  Refused (PanelRefused, naming the value):
//   - any number of the two sections that does not fit its field: F6.2 (-99.99 .. 999.99)
//     for lengths in cm, tick offsets and the origin shift; F8.4 for the cm per km of the
//     plotted axes; I2 (-9 .. 99) for the tick spacings, the number of scale boxes and the
//     DrawScale count;
//   - for plot types other than 1: no colour-scale box (plot types 2 to 5), a grey table
//     ("#COLOR" N) of fewer than 4 or more than 10 increments (the two lines in fort.200 and
//     on standard error), a "#COLOR" neither Y nor N (its line likewise).
#pragma once

#include <ostream>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter {

struct CheckOutput {
    DiagnosticFile& fort200;
    std::ostream& err;
};

void check_sections(const PlotState& st, CheckOutput& to);

}  // namespace eyewall::fieldpainter
