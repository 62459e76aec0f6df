#include "first_pass/common/storm_job_echo.hpp"

#include <cstddef>
#include <string>

#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

constexpr int kInputFiles = 2;  // one per beam; the run uses file 1's window and factor

// Line 3: the time window, then the files of each beam.
void print_window(const JobFileCommon& j, const StormEchoStyle& style, std::ostream& out) {
    const ClockTime& b = j.time_window.begin;
    const ClockTime& e = j.time_window.end;
    // The window is always reported as file 1's.
    format_print(out, "('BEGINNING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, b.hh, b.mm, b.ss});
    format_print(out, "('ENDING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, e.hh, e.mm, e.ss});
    // The start's seconds are printed twice, as STIME and as TSTART. TEND comes from the window's
    // end_seconds(), not from the end clock.
    list_print(out, "STIME,ETIME,TSTART,TEND = ", b.seconds(), e.seconds(), b.seconds(),
               j.time_window.end_seconds());
    for (int n = 1; n <= kInputFiles; ++n) {
        // Files are numbered from 1, so n - 1 picks the style's entry. The name is fixed to 80
        // characters for the A80 field.
        const std::string sum_file =
            fixed_text(style.sum_files[static_cast<std::size_t>(n - 1)], 80);
        if (style.names_input_files) {
            format_print(out, "('FILE NO. ',I3,' IS NAMED ',A80)", {n, sum_file});
            format_print(out,
                         "('DBZ FROM FILE NO. ',I3,' WILL BE MULTIPLIED BY A '/'FACTOR OF ',F8.3)",
                         {n, style.dbz_factor});
        }
        format_print(out, "('OUTPUT INTERPOLATION SUMFILE FOR INPUT FILE NO. ',I3/'WILL BE ',A80)",
                     {n, sum_file});
        format_print(out, "('SCAN TYPE WILL BE ',A2)",
                     {std::string(style.scan_types[static_cast<std::size_t>(n - 1)])});
    }
}

// The grid lines 7 and 8 of a storm-centred job.
template <class Job>
void print_grid(const Job& j, std::ostream& out) {
    // The spacings are cast to float for the F6.2 fields, whatever type the job holds them in.
    format_print(
        out,
        "('RADIAL-, AZIMUTHAL-, AND VERTICAL-DIRECTION GRID '/'RESOLUTIONS ARE ',"
        "F6.2,' KM, ',F6.2,' DEGREES, AND '/F6.2,' KM, RESPECTIVELY')",
        {static_cast<float>(j.dr), static_cast<float>(j.dtheta), static_cast<float>(j.dz)});
}

template <class Job>
void print_origin(const Job& j, std::ostream& out) {
    format_print(out, "('MINIMUM RADIUS FROM STORM CENTER WILL BE ',F8.3)", {j.rmin});
    format_print(out, "('MINIMUM AZIMUTH COUNTERCLOCKWISE FROM EAST WILL BE ',F8.3,' DEGREES')",
                 {j.azmin});
    format_print(out, "('HEIGHT OF LEVEL 1 WILL BE ',F8.3,' KM')", {j.z0});
}

template <class Job>
void read_head(JobFileReader& job, Job& j, const StormEchoStyle& style, std::ostream& out) {
    // Each job-file line is read into j and handed to job.require with its number, which raises
    // the failure for that line. The echo after each call therefore only runs for a line that has
    // been read.
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };
    line(1);
    format_print(out, "('FLIGHT ID IS ',A8)", {fixed_text(j.flight_id, 8)});
    line(2);
    format_print(out, "('EXPERIMENT NAME IS ',A32)", {fixed_text(j.experiment, 32)});
    format_print(out, "('NUMBER OF UF FILES TO BE INTERPOLATED IN THIS RUN '/'BE ',I3)",
                 {kInputFiles});
    line(3);
    print_window(j, style, out);
    line(4);
    format_print(out,
                 "('ADVECTION FOR VELOCITY FOR INTERPOLATION COMPOSITE '/'WILL BE ',2F8.3,' M/S')",
                 {j.storm_u, j.storm_v});
    line(5);
    const ClockTime& c = j.center_time;
    format_print(out, "('TIME OF ZERO ADVECTION IN COMPOSITE WILL BE ',3I2)", {c.hh, c.mm, c.ss});
    line(6);
    format_print(out, "('LATITUDE AND LONGITUDE OF ORIGIN AT TIME ',3I2/'WILL BE ',2F8.3)",
                 {c.hh, c.mm, c.ss, j.OLAT, j.OLON});
    line(7);
    print_grid(j, out);
    line(8);
    print_origin(j, out);
    if (style.asks_for_dimensions) list_print(out, "Enter IRMAX,ITMAX,KMAX of output file");
    line(9);
    format_print(out, "('RADIAL, AZIMUTHAL, AND VERTICAL DIMENSIONS OF ARRAYS '/'WILL BE ',3I4)",
                 {j.IRMAX, j.ITMAX, j.KMAX});
}

}  // namespace

// The two overloads only forward to read_head, so the profile pass and the ring pass print the
// same text.
void read_storm_job_head(JobFileReader& job, ProfileJobFile& j, const StormEchoStyle& style,
                         std::ostream& out) {
    read_head(job, j, style, out);
}

void read_storm_job_head(JobFileReader& job, RingJobFile& j, const StormEchoStyle& style,
                         std::ostream& out) {
    read_head(job, j, style, out);
}

void print_storm_reach(const StormReachEcho& reach, std::ostream& out) {
    const auto& r = reach.radii;
    const auto& e = reach.efolds;
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL RADII (KM) OF '/'INFLUENCE OF DOPPLER DATA "
                 "WILL BE ',3F8.2)",
                 {r[0], r[1], r[2]});
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL E-FOLDING DISTANCE '/'FOR GAUSSIAN "
                 "INTERPOLATION WILL BE ',3F8.2,' KM')",
                 {e[0], e[1], e[2]});
    format_print(out,
                 "('MAXIMUM AZIMUTHAL DISTANCE (IN DEGREES) '/' THAT AN OBSERVATION CAN BE FROM "
                 "A GRID POINT AND BE '/' INCLUDED IN THE WEIGHTED AVERAGE WILL BE ',F8.2)",
                 {reach.max_azimuthal_degrees});
    // This adjacency line is printed on every call; nothing in the reach selects it.
    list_print(out, "J=1 AND J=JMAX WILL BE CONSIDERED ADJACENT");
    format_print(out,
                 "('MINIMUM AND MAXIMUM LEVELS OF INTERPOLATION FILE ','TO BE FILLED ARE ',2I4)",
                 {reach.level_min, reach.level_max});
    format_print(out,
                 "('MAXIMUM ANGLE OF DOPPLER RADIAL RELATIVE TO '/'HORIZONTAL (EARTH-RELATIVE "
                 "ELEVATION ANGLE) TO BE '/'ACCEPTABLE FOR INTERPOLATION WILL BE ',F8.2,' "
                 "DEGREES')",
                 {reach.max_elevation});
}

}  // namespace eyewall::first_pass
