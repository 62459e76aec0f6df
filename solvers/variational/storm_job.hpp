// The steps of the storm-centred solvers (leg_solver on "jobfile_radar_profile",
// ring_solver24 and ring_solver13 on "jobfile_radar_fourier") that read and echo their job
// file alike: lines 1 to 9 with the window of both sum files, the displacement limits after
// the grid, and the grid and window words of their wind files.  Each solver prints its own
// questions before the file is opened, checks the grid of line 9 by its own capacities and
// reads the lines from 10 on itself.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "foundation/job_file.hpp"
#include "solvers/variational/wind_header.hpp"

namespace eyewall::variational {

// The window of line 3 in seconds of day: its begin, its end, and the end past midnight
// when the window crosses it.
struct StormWindow {
    float STIME = 0.0f;
    float ETIME_ = 0.0f;  // ETIME is a macro of <cerrno>
    float TEND = 0.0f;
};

// What a solver adds to the echo of lines 1 to 9.
struct StormJobEcho {
    // Run after line 1 is read and echoed (the leg solver refuses a flight id it cannot
    // date there); nullptr for nothing.
    void (*after_line1)(const JobFileReader& job, const JobFileCommon& j) = nullptr;
    const char* window_question = nullptr;  // printed before line 3 is read; nullptr: none
    const char* sum_note = "";              // printed before each sum file's name
    std::array<const char*, 2> sum_files{"", ""};
};

// Reads lines 1 to 9 of a storm-centred job file (ProfileJobFile or RingJobFile), each
// echoed as it is read: the flight id, the experiment and the two sum files to be used,
// the window (with "STIME,ETIME,TSTART,TEND = ") and each sum file's name, the origin,
// the spacings, the first radius, azimuth and level, and the dimensions.  A missing or
// malformed line throws InputError naming the file and the line.
template <class StormJob>
StormWindow read_storm_job_head(JobFileReader& job, StormJob& j, const StormJobEcho& e,
                                std::ostream& out);

// The lines after the grid is checked: the largest displacement of the observations'
// weighted position from a grid point (radius, azimuth and height, as the solver allows
// them) and the question for the output file.
void echo_displacement_limits(float radius, float azimuth, float height, std::ostream& out);

// The grid and window words of a storm-centred job: IRMAX, ITMAX, KMAX; dr, dtheta, dz;
// rmin, azmin, z0; ROT 0.
template <class StormJob>
HeaderGrid storm_header_grid(const StormJob& j, const StormWindow& w) {
    const auto f = [](double step) { return static_cast<float>(step); };
    return {{j.IRMAX, j.ITMAX, j.KMAX},
            {w.STIME, w.ETIME_},
            {f(j.dr), f(j.dtheta), f(j.dz)},
            {j.rmin, j.azmin, j.z0},
            0.0f};
}

}  // namespace eyewall::variational
