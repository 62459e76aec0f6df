// Hand-written parameter files of one flight (030611H1: aircraft 42, first flight, 11 June
// 2003; centre at 17:57:32; the airborne grid fit's radius 73.5 km and spacing 1.5 km) and
// the job files that write_jobfiles makes of them, worked out by hand.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/program.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::param_editor::fixtures {

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

inline std::string padded(const std::string& s, std::size_t n = 80) {
    return s + std::string(n - s.size(), ' ');
}

// As an analyst might have typed them: values, then anything (the labels).
inline const std::vector<std::string> kFlightLines = {
    " 42 1 Aircraft Flight Number",
    "030611 Date",
    "Fabian 03",
    " 7 ATCF Storm number",
    " 2 Antenna type, 1 = French, 2 = GIV",
    " 0.5 -1.25 aft AZMCOR,_ELCOR",
    " 0.0 aft RDELCOR",
    " 0.1 0.2 -0.3 Aft pcor, dcor, elcor",
    " -0.75,1.0 Fore AZMCOR,_ELCOR",
    " 0.15 fore RDELCOR",
    " -0.5 0.25 0.05 FB ore pcor, dcor, elcor",
    " 4 IBST",
};

inline const std::vector<std::string> kLegLines = {
    "173000",          // inbound cross-section start
    "182500",          // outbound cross-section end
    "173100",          // 3D start
    "182430",          // 3D end
    "175732",          // centre time
    " 20.5 -65.25",    // centre
    " 60. 240.",       // inbound track, aziin
    " 60. 60.",        // aziout twice
    " -3.5 4.25",      // storm motion
    " -999.9 -999.9",  // second estimate
};

// Trez 10, zbottom 1 and rotation 5 are replaced by the job files' fixed values.
inline const std::vector<std::string> kAnalysisLines = {
    " 73.5 distance out to go from center in km",
    " 1.5 0.5 horizontal, vertical resolution in km",
    " 10. Trez",
    " 1.5 horizontal resolution for vertical profiles",
    " 0.15 vertical resolution for vertical profiles",
    " 1.0 5.0 height of bottom, coordinate rotation",
    " 10 1st good gate, # gates to avg for doppler unfolding",
    " -10. 1. 0. 1. THRESH, DBZRS, DBZCOR, DBZSLOPE",
    " 8. spectral width threshold in m per s",
    " 5.5 2.0 height and depth of melting layer in km",
    " 99. dBZ value below which fallspeed all from snow",
    " 100. dBZ value above which fallspeed all from water",
    " 100. Continuity factor",
};

inline std::vector<test_support::InputFile> parameter_files() {
    return {{"radar_flt_params.dat", joined(kFlightLines)},
            {"radar_legs.dat", joined(kLegLines)},
            {"radar_analysis_params.dat", joined(kAnalysisLines)}};
}

// Run values of the same flight, for the writers (the corrections are others than the
// hand-written file's).
inline FlightParams fixture_flight() {
    FlightParams f;
    f.year = 3;
    f.month = 6;
    f.day = 11;
    f.aircraft = 42;
    f.flight_number = 1;
    f.flight_id = "030611H1";
    f.experiment = "Fabian 03";
    f.antenna_type = 2;
    f.atcf_number = 7;
    f.IBST = 4;
    f.aft = {0.5f, -1.25f, 0.0f, 0.25f, 0.5f, -0.75f};
    f.fore = {-0.75f, 1.0f, 0.125f, -0.5f, 0.25f, 2.0f};
    return f;
}

inline LegParams fixture_legs() {
    LegParams l;
    l.inbound_start = {17, 30, 0};
    l.outbound_end = {18, 25, 0};
    l.start_3d = {17, 31, 0};
    l.end_3d = {18, 24, 30};
    l.center_time = {17, 57, 32};
    l.center_lat = 20.5f;
    l.center_lon = -65.25f;
    l.storm_u = -3.5f;
    l.storm_v = 4.25f;
    l.aziin = 240.0f;
    l.aziout = 60.0f;
    l.second_lat = -999.9f;
    l.second_lon = -999.9f;
    return l;
}

inline AnalysisParams fixture_analysis() {
    AnalysisParams a;
    a.R = 73.5f;
    a.dx = 1.5f;
    a.dz = 0.5f;
    a.Trez = 10.0f;
    a.profile_dr = 1.5f;
    a.profile_dz = 0.15f;
    a.zbottom = 1.0f;
    a.rotation = 5.0f;
    a.INOB = 10;
    a.THRESH = -10.0f;
    a.DBZRS = 1.0f;
    a.DBZCOR = 0.0f;
    a.DBZSLOPE = 1.0f;
    a.SWTHRESH = 8.0f;
    a.continuity = 100.0f;
    a.HTBB = 5.5f;
    a.DBB = 2.0f;
    a.dbz_all_snow = 99.0f;
    a.dbz_all_water = 100.0f;
    return a;
}

// The parameter files with line n (from 1) of one of them replaced.
inline std::vector<test_support::InputFile> with_line(
    const std::string& file, int n, const std::string& text,
    std::vector<test_support::InputFile> files = parameter_files()) {
    for (test_support::InputFile& f : files) {
        if (f.path != file) continue;
        std::vector<std::string> lines = test_support::lines_of(f.content);
        lines[static_cast<std::size_t>(n - 1)] = text;
        f.content = joined(lines);
    }
    return files;
}

// Lines 1 to 21 of the job files over a window, with the grid lines 7 to 9.
inline std::vector<std::string> common_lines(const std::string& window,
                                             const std::vector<std::string>& grid) {
    std::vector<std::string> l = {
        "030611H1", "Fabian 03   ", window, "   -3.50    4.25", "175732", "    20.500   -65.250",
    };
    l.insert(l.end(), grid.begin(), grid.end());
    const std::vector<std::string> rest = {
        "  -1",
        "   4  10",
        "    0.50   -1.25    0.00",
        "    0.10    0.20   -0.30",
        "   -0.75    1.00    0.15",
        "   -0.50    0.25    0.05",
        "  -10.00    1.00    0.00    1.00",
        "    8.00",
        window,
        "     100.0",
        "      5.50      2.00",
        "     99.00    100.00",
    };
    l.insert(l.end(), rest.begin(), rest.end());
    return l;
}

inline const char* const kAnalysisWindow = "173100 182430";
inline const char* const kInboundWindow = "173000 175732";
inline const char* const kOutboundWindow = "175732 182500";

inline std::vector<std::string> cartesian_lines(const std::string& window,
                                                const std::string& radar_input) {
    std::vector<std::string> l = common_lines(
        window, {"    1.50    1.50    0.50", "   73.50   73.50    0.00    0.00", "  98  98  37"});
    const std::vector<std::string> tail = {padded("030611H1_1757_xy.w"), "    240.00     60.00",
                                           radar_input, "2", " 7"};
    l.insert(l.end(), tail.begin(), tail.end());
    return l;
}

inline std::vector<std::string> ring_lines(const std::string& output) {
    std::vector<std::string> l = common_lines(
        kAnalysisWindow,
        {"    1.50   15.00    0.50", "    1.50    0.00    0.00    0.00", "  49  24  37"});
    l.push_back(padded(output));
    return l;
}

inline std::vector<std::string> profile_lines(const std::string& window,
                                              const std::string& output) {
    std::vector<std::string> l = common_lines(
        window, {"    1.50   15.00    0.15", "    1.50    0.00    0.00    0.00", "  49  24 121"});
    const std::vector<std::string> tail = {padded(output), " 7", "    240.00     60.00"};
    l.insert(l.end(), tail.begin(), tail.end());
    return l;
}

// The ten files, each checked line for line, with the radar input of line 24.
inline std::vector<test_support::OutputCheck> job_file_checks(const std::string& radar_input) {
    using test_support::file_lines;
    return {
        file_lines("jobfile_radar", cartesian_lines(kAnalysisWindow, radar_input)),
        file_lines("jobfile_radar_rt", ring_lines("first_guess_rt.w")),
        file_lines("jobfile_radar_profile", profile_lines(kAnalysisWindow, "030611H1_1757_vert.w")),
        file_lines("jobfile_radar_fourier", ring_lines("first_guess_fourier.w")),
        file_lines("jobfile_radar_in", cartesian_lines(kInboundWindow, radar_input)),
        file_lines("jobfile_radar_out", cartesian_lines(kOutboundWindow, radar_input)),
        file_lines("jobfile_radar_profile_in",
                   profile_lines(kInboundWindow, "030611H1_1757_vert_inbound.w")),
        file_lines("jobfile_radar_profile_out",
                   profile_lines(kOutboundWindow, "030611H1_1757_vert_outbound.w")),
        file_lines("infiles", {padded("030611H1_1757_xy.w")}),
        file_lines("outfiles", {padded("030611H1_1757_xy.nc")}),
    };
}

inline const std::vector<std::string> kJobFileNames = {
    "jobfile_radar",
    "jobfile_radar_rt",
    "jobfile_radar_profile",
    "jobfile_radar_fourier",
    "jobfile_radar_in",
    "jobfile_radar_out",
    "jobfile_radar_profile_in",
    "jobfile_radar_profile_out",
    "infiles",
    "outfiles",
};

// write_jobfiles as a program of the table: its status is the run's status (2 for an
// unreadable parameter file or the end of the answers, as in the editor).
template <Platform P, const EditorBuild& B>
int run_write_jobfiles(std::span<const std::string>, Io& io) {
    return guarded_run(B.program, io, [&io]() {
        EditorSession s(io, P, B);
        return static_cast<int>(write_jobfiles(s));
    });
}

}  // namespace eyewall::param_editor::fixtures
