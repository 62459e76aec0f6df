#include "solvers/variational/storm_job.hpp"

#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::variational {

namespace {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

// Count of sum files announced and echoed; it matches the two slots of StormJobEcho::sum_files, so
// the index n - 1 in echo_window stays within 0..1.
constexpr std::int32_t kSumFiles = 2;

// Line 3: the window of both sum files and their names.
StormWindow echo_window(const TimeWindow& w, const StormJobEcho& e, std::ostream& out) {
    const ClockTime& b = w.begin;
    const ClockTime& x = w.end;
    // The file number printed is 1 on both the begin line and the end line; 3I2 prints hh, mm and
    // ss in two columns each.
    format_print(out, "('BEGINNING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, b.hh, b.mm, b.ss});
    format_print(out, "('ENDING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, x.hh, x.mm, x.ss});
    StormWindow s;
    s.STIME = b.seconds();
    s.ETIME_ = x.seconds();
    // TEND comes from w.end_seconds() rather than x.seconds(), so it can differ from ETIME_ when
    // the window crosses midnight.
    s.TEND = w.end_seconds();
    // STIME is passed twice, filling both the STIME and the TSTART slots of the echo.
    list_print(out, "STIME,ETIME,TSTART,TEND = ", s.STIME, s.ETIME_, s.STIME, s.TEND);
    for (std::int32_t n = 1; n <= kSumFiles; ++n) {
        list_print(out, e.sum_note);
        format_print(out, "('INPUT INTERPOLATION SUMFILE NO. ',I3/  'WILL BE ',A80)",
                     {n, fixed_text(e.sum_files[static_cast<std::size_t>(n - 1)], 80)});
    }
    return s;
}

}  // namespace

template <class StormJob>
StormWindow read_storm_job_head(JobFileReader& job, StormJob& j, const StormJobEcho& e,
                                std::ostream& out) {
    // Each call reads job-file line n into j and hands the result to job.require, so a missing or
    // malformed line stops the read before anything after it is echoed.
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };
    line(1);
    format_print(out, "('FLIGHT ID IS ',A8)", {fixed_text(j.flight_id, 8)});
    if (e.after_line1 != nullptr) e.after_line1(job, j);
    line(2);
    format_print(out, "('EXPERIMENT NAME IS ',A32)", {fixed_text(j.experiment, 32)});
    // Prints the fixed count kSumFiles, not a value read from the job file.
    format_print(out, "('NUMBER OF UF FILES TO BE INTERPOLATED IN THIS RUN '/  'WILL BE ',I3)",
                 {kSumFiles});
    if (e.window_question != nullptr) list_print(out, e.window_question);
    line(3);
    // Must follow line(3), because echo_window reads j.time_window, which that line fills.
    const StormWindow window = echo_window(j.time_window, e, out);
    for (int n = 4; n <= 6; ++n) line(n);
    format_print(out, "('LATITUDE AND LONGITUDE OF ORIGIN WILL BE ',2F8.3)", {j.OLAT, j.OLON});
    line(7);
    // The spacings are cast to float for the F6.2 fields.
    format_print(
        out,
        "('RADIAL-, AZIMUTHAL-, AND VERTICAL-DIRECTION GRID '/  'RESOLUTIONS ARE ',"
        "F6.2,' KM, ',F6.2,' DEGREES, AND '/  F6.2,' KM, RESPECTIVELY')",
        {static_cast<float>(j.dr), static_cast<float>(j.dtheta), static_cast<float>(j.dz)});
    line(8);
    format_print(out, "('MINIMUM RADIUS FROM STORM CENTER WILL BE ',F8.3)", {j.rmin});
    format_print(out, "('MINIMUM AZIMUTH COUNTERCLOCKWISE FROM EAST WILL BE ',  F8.3,' DEGREES')",
                 {j.azmin});
    format_print(out, "('HEIGHT OF LEVEL 1 WILL BE ',F8.3,' KM')", {j.z0});
    line(9);
    format_print(out, "('RADIAL, AZIMUTHAL, AND VERTICAL DIMENSIONS OF ARRAYS '/  'WILL BE ',3I4)",
                 {j.IRMAX, j.ITMAX, j.KMAX});
    return window;
}

// The template is defined only in this file, so these two job types are the only ones it can be
// used with.
template StormWindow read_storm_job_head(JobFileReader&, ProfileJobFile&, const StormJobEcho&,
                                         std::ostream&);
template StormWindow read_storm_job_head(JobFileReader&, RingJobFile&, const StormJobEcho&,
                                         std::ostream&);

void echo_displacement_limits(float radius, float azimuth, float height, std::ostream& out) {
    format_print(out,
                 "('MAXIMUM ALLOWABLE RADIAL, AZIMUTHAL, AND VERTICAL '/  'DISPLACEMENT OF "
                 "WEIGHTED AVERAGE POSITION OF OBSERVATIONS '/  'FROM NOMINAL GRID POSITION "
                 "WILL BE ',3F8.2,' KM')",
                 {radius, azimuth, height});
    list_print(out, "Enter name of output file");
}

}  // namespace eyewall::variational
