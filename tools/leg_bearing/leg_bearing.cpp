#include "tools/leg_bearing/leg_bearing.hpp"

#include <filesystem>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/track_layout.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "tools/leg_bearing/bearing_bins.hpp"

namespace eyewall::tools::leg_bearing {

namespace {

constexpr int kWindowLine = 3;

// The window's bounds as hhmmss integers.
struct Window {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// For example, 17:05:09 gives 170509. Ordering these numbers matches ordering the times within one
// day, so they compare directly with the track records' time.
std::int32_t hhmmss(const ClockTime& t) {
    return t.hh * 10000 + t.mm * 100 + t.ss;
}

// Lines 1 and 2 are passed over by number (their contents do not matter); line 3 is the
// window.
Window read_window(const char* file) {
    JobFileReader job(file);
    std::string text;
    for (int n = 1; n < kWindowLine; ++n) job.require(n, job.read_formatted(n, "(A)", {&text}));
    JobFile j;
    job.require(kWindowLine, read_job_line(job, kWindowLine, j));
    return {hhmmss(j.time_window.begin), hhmmss(j.time_window.end)};
}

BearingBins gather(const LegBearingBuild& build, const Window& w, std::ostream& out) {
    BearingBins bins;
    const std::string track(file_names::kTrackFile);
    std::error_code ec;
    // A missing track file is not an error: the run says so and writes a table in which every bin
    // is empty.
    if (!std::filesystem::exists(track, ec)) {
        fortran::list_print(out, track + " is missing: every bin of " + std::string(build.table) +
                                     " is empty (-99.9)");
        return bins;
    }
    fortran::LineReader in(track);
    std::string line;
    while (in.next(line)) {
        // Blank lines are passed over before parsing, so read_track_record never sees them.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const analysis_files::TrackRecord r = analysis_files::read_track_record(line, in.where());
        // Both ends of the window are inclusive: a record at exactly begin or end is counted.
        if (r.flag != build.flag || r.time < w.begin || r.time > w.end) continue;
        const int bin = radius_bin(r.radius);
        // Bin 0 marks a distance outside 0.75 km to 300.75 km, or not a number; such positions are
        // left out.
        if (bin != 0) bins.add(bin, r.azimuth);
    }
    return bins;
}

int make_table(const LegBearingBuild& build, Io& io) {
    const Window w = read_window(build.job_file);
    const LegAzimuths table = gather(build, w, io.out).means();
    // The table is written whole through write_file_atomically.
    write_file_atomically(std::string(build.table),
                          analysis_files::format_leg_azimuth_table(table));
    return kExitOk;
}

}  // namespace

int run_leg_bearing(const LegBearingBuild& build, std::span<const std::string> /*args*/, Io& io) {
    return guarded_run(build.program, io, [&] { return make_table(build, io); });
}

int run_leg_bearing_in(std::span<const std::string> args, Io& io) {
    return run_leg_bearing(kLegBearingIn, args, io);
}

int run_leg_bearing_out(std::span<const std::string> args, Io& io) {
    return run_leg_bearing(kLegBearingOut, args, io);
}

}  // namespace eyewall::tools::leg_bearing
