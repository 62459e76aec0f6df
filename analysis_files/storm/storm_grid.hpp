// The storm-centred grid of the leg-profile and ring analyses, as "jobfile_radar_profile"
// (or a ring job file) gives it: IRMAX radii from rmin in steps of dr km, ITMAX azimuths
// from azmin in steps of dtheta degrees counter-clockwise from east, KMAX levels from z0 in
// steps of dz km.  A grid field holds IRMAX x ITMAX x KMAX values, i (radius) fastest, then
// j (azimuth), then k.
//
// Precision: the steps are kept as the job file reads them, in real64; the solvers form
// their metric terms from them in real64.  The first passes and the wind files work in
// single precision: they take the steps through radius_step(), azimuth_step() and
// level_step() and the positions through r_of(), theta_of() and z_of(), all real32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis_files/grid_layout.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::storm_files {

struct StormGrid {
    std::int32_t IRMAX = 0;  // radii
    std::int32_t ITMAX = 0;  // azimuths
    std::int32_t KMAX = 0;   // levels
    double dr = 1.0;         // km
    double dtheta = 1.0;     // degrees
    double dz = 1.0;         // km
    float rmin = 0.0f;       // km
    float azmin = 0.0f;      // degrees counter-clockwise from east
    float z0 = 0.0f;         // height of level 1, km
    float ROT = 0.0f;        // degrees, subtracted from every beam bearing by the first pass

    analysis_files::GridDims dims() const { return {IRMAX, ITMAX, KMAX}; }
    std::size_t points() const { return dims().points(); }
    std::size_t columns() const {
        return static_cast<std::size_t>(IRMAX) * static_cast<std::size_t>(ITMAX);
    }
    // Position in a field of point (i, j, k), all from 1.
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return dims().index(i, j, k);
    }

    // The steps in single precision.
    float radius_step() const { return static_cast<float>(dr); }
    float azimuth_step() const { return static_cast<float>(dtheta); }
    float level_step() const { return static_cast<float>(dz); }
    // Radius of i, azimuth of j and height of k (all from 1), single precision.
    float r_of(std::int32_t i) const { return rmin + static_cast<float>(i - 1) * radius_step(); }
    float theta_of(std::int32_t j) const {
        return azmin + static_cast<float>(j - 1) * azimuth_step();
    }
    float z_of(std::int32_t k) const { return z0 + static_cast<float>(k - 1) * level_step(); }
};

// The grid of lines 7 to 9 of the job file.
StormGrid grid_of_job(const ProfileJobFile& job);
// The same lines of the ring job files ("jobfile_radar_rt", "jobfile_radar_fourier"),
// whose rotation is not read (ROT 0).
StormGrid grid_of_job(const RingJobFile& job);

// Whether `azimuths` steps of `step` degrees make a whole circle: 360 degrees within the
// rounding of a step written with two decimals (line 7 of the ring job files, "(4F8.2)").
bool is_whole_circle(std::int32_t azimuths, double step);

// The azimuths of a ring job file's grid lines make a whole circle (ITMAX steps of dtheta,
// lines 9 and 7), as the Fourier basis and the first pass's wrap from the last azimuth to
// the first assume.  Throws InputError "<file>, line 7: ..." naming the count, the step and the
// circle they cover otherwise; file is the name the message gives (the job file read).
void check_whole_circle(const StormGridLines& grid, std::string_view file);

// The grid lines of two ring job files describe one grid: lines 7 and 8 (its first three
// values) agree within the rounding of their two printed decimals (a difference of at most
// 0.005), line 9 exactly.  Throws InputError naming both files and the first line that
// differs, with its values in each:
//   "<file>, line 7: 2.50 15.00 0.50 is not the grid of <other_file>, line 7: 2.00 15.00
//    0.50; the sum files of the ring first pass are made on the grid of <other_file>:
//    give both files one grid"
void check_same_ring_grid(const StormGridLines& grid, std::string_view file,
                          const StormGridLines& other, std::string_view other_file);

}  // namespace eyewall::storm_files
