// The synthetic ring case of the program tests: "jobfile_radar_fourier" for a 10 x 24 x 19
// ring grid (window 23:50:00 to 00:10:00, continuity factor 1, output "purgeme_ring.w") and
// the 28-value sum-file pair of a vortex (rho v falling off outward with a wavenumber-1
// part, a weak inflow) made by the forward model, in the working directory.
#pragma once

#include <cmath>
#include <string>

#include "analysis_files/file_names.hpp"
#include "foundation/job_file.hpp"
#include "solvers/ring/tests/ring_forward_model.hpp"

namespace eyewall::ring_solver::testing {

inline RingJobFile ring_case_job() {
    RingJobFile j;
    j.flight_id = "030611H1";
    j.experiment = "RING TEST VORTEX";
    j.time_window = {{23, 50, 0}, {0, 10, 0}};
    j.center_time = {0, 0, 0};
    j.OLAT = 25.0f;
    j.OLON = -80.0f;
    j.dr = 2.0;
    j.dtheta = 15.0;
    j.dz = 0.5;
    j.rmin = 10.0f;
    j.azmin = 0.0f;
    j.z0 = 1.0f;
    j.IRMAX = 10;
    j.ITMAX = 24;
    j.KMAX = 19;
    j.FACTZ = 1.0f;
    j.HTBB = 5.5f;
    j.DBB = 1.0f;
    j.dbz_all_ice = 20.0f;
    j.dbz_all_water = 30.0f;
    j.output_file = "purgeme_ring.w";
    return j;
}

inline void write_ring_case(const RingJobFile& j = ring_case_job()) {
    write_job_file(kFourierJobFileName, j);
    storm_files::StormGrid g = storm_files::grid_of_job(j);
    write_ring_pair(
        g,
        [](double r, double th, std::int32_t) {
            return RingWind{-0.5, 40.0 - r + 2.0 * std::sin(th), 0.0};
        },
        [](std::int32_t) { return LevelWind{}; }, false, file_names::kRingAftSumFile,
        file_names::kRingForeSumFile);
}

}  // namespace eyewall::ring_solver::testing
