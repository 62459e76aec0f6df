// The antenna corrections: set_auto_corrs (the airborne workstation's) and
// get_alternate_corrs ("angtest.txt").
#include "analysis_files/file_names.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/param_file_io.hpp"

namespace eyewall::param_editor {

namespace {

constexpr std::string_view kFile = file_names::kAlternateCorrections;
constexpr std::int32_t kGIVGates = 31;  // IBST of the G-IV antenna

// param_editor's layout: IBST; aft AZMCOR, ELCOR, RDELCOR, PCOR, DCOR; the same fore.  The
// roll corrections keep their values.
void read_three_lines(fortran::LineReader& in, FlightParams& f) {
    std::int32_t ibst = 0;
    BeamCorrections aft = f.aft, fore = f.fore;
    read_values(in, {&ibst});
    read_values(in, {&aft.AZMCOR, &aft.ELCOR, &aft.RDELCOR, &aft.PCOR, &aft.DCOR});
    read_values(in, {&fore.AZMCOR, &fore.ELCOR, &fore.RDELCOR, &fore.PCOR, &fore.DCOR});
    f.IBST = ibst;
    f.aft = aft;
    f.fore = fore;
}

// param_editor_rvp5's layout: IBST, then six lines of a number that is not used and a
// value: aft elevation, azimuth and range delay, the same fore.  The elevations are stored
// with their sign reversed; pitch, drift and roll keep their values.
void read_seven_lines(fortran::LineReader& in, FlightParams& f) {
    std::int32_t ibst = 0;
    float v[6] = {};
    read_values(in, {&ibst});
    for (float& value : v) {
        std::int32_t unused = 0;
        read_values(in, {&unused, &value});
    }
    f.IBST = ibst;
    f.aft.ELCOR = -v[0];
    f.aft.AZMCOR = v[1];
    f.aft.RDELCOR = v[2];
    f.fore.ELCOR = -v[3];
    f.fore.AZMCOR = v[4];
    f.fore.RDELCOR = v[5];
}

}  // namespace

void set_auto_corrs(FlightParams& f, std::int32_t antenna_type) {
    f.IBST = antenna_type == kAntennaGIV ? kGIVGates : 0;
    f.aft = BeamCorrections{};
    f.fore = BeamCorrections{};
}

void get_alternate_corrs(const EditorSession& s, FlightParams& f) {
    if (!param_file_exists(s, kFile)) return;
    fortran::LineReader in = open_param_file(s, kFile);
    if (s.build.angtest == AngtestLayout::seven_lines)
        read_seven_lines(in, f);
    else
        read_three_lines(in, f);
}

}  // namespace eyewall::param_editor
