// Laid-out panels for the tests of the PostScript sections.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/volume_fixtures.hpp"

namespace eyewall::fieldpainter::testing {

// Defaults: template 7, plot type 2, Z axis, colour fills 0 to 90 every 5, horizontal scale. Tests
// override single fields with designated initializers.
struct PanelSpec {
    int temp = 7;
    int plot_type = 2;
    char axis = 'Z';
    char color = 'Y';
    float fill_beg = 0, fill_end = 90, fill_inc = 5;
    std::string scale_pos = "HOR";
    VolumeSpec volume{};
};

// The records after both layout passes of a panel with every other setting at its default.
inline PlotState laid_out(const PanelSpec& s = {}) {
    // Fills the records, then runs assignvar twice. The first pass (0) uses a volume built from
    // the spec; the second (1) uses a default VolumeId. The layout reports go to local streams and
    // are discarded.
    PlotState st;
    st.temp = s.temp;
    st.pltinfo.plot_type = s.plot_type;
    st.flag.fix_axis = s.axis;
    st.flag.color = s.color;
    st.flag.fill_flag = 'Y';
    st.flag.scale_pos = s.scale_pos;
    st.fill.fill_beg = s.fill_beg, st.fill.fill_end = s.fill_end, st.fill.fill_inc = s.fill_inc;
    st.fill.nofill_beg = 30, st.fill.nofill_end = 65, st.fill.nofill_inc = 5;
    st.psname.ps_file = "page.ps";
    st.size80.catalog_name = "none";
    DiagnosticFile log("fieldpainter.log");
    std::ostringstream out, err;
    LayoutOutput report{log, out, err};
    assignvar(st, volume(s.volume), 0, report, 1);
    assignvar(st, VolumeId{}, 1, report, 1);
    return st;
}

// Splits on newlines without a trailing empty element, and keeps each line's own blanks.
inline std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
}

}  // namespace eyewall::fieldpainter::testing
