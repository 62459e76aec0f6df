// The job echo of the storm-centred gridders (the leg pass's and the ring pass's): job-file
// lines 1 to 9 (flight, experiment, time window and the two sum files, storm motion,
// centre time and origin, grid spacings, first radius, azimuth and height, grid size),
// each printed as it is read, and the echo of the summation's reach.  The two passes
// differ only in what the style below names; their texts are the same.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "foundation/job_file.hpp"

namespace eyewall::first_pass {

// What a pass's echo of lines 1 to 9 shows besides the common lines.
struct StormEchoStyle {
    std::array<const char*, 2> sum_files{};  // aft, fore: the sum file of each input file
    // Each input file is named (after its sum file) with the factor of its reflectivity.
    bool names_input_files = false;
    float dbz_factor = 1.0f;
    std::array<const char*, 2> scan_types{"TF", "TF"};  // printed per input file
    // "Enter IRMAX,ITMAX,KMAX of output file" before line 9.
    bool asks_for_dimensions = false;
};

// Reads lines 1 to 9 into j (InputError naming the file and line when one cannot be read)
// and prints each as it is read.  The caller checks the grid.
void read_storm_job_head(JobFileReader& job, ProfileJobFile& j, const StormEchoStyle& style,
                         std::ostream& out);
void read_storm_job_head(JobFileReader& job, RingJobFile& j, const StormEchoStyle& style,
                         std::ostream& out);

// The reach of the summation as printed: the radii of influence and the e-folding
// distances (radial, azimuthal, vertical), the levels filled, the largest azimuthal
// distance of an observation (degrees) and the largest elevation (degrees).
struct StormReachEcho {
    std::array<float, 3> radii{};
    std::array<float, 3> efolds{};
    std::int32_t level_min = 1;
    std::int32_t level_max = 0;
    float max_azimuthal_degrees = 0.0f;
    float max_elevation = 0.0f;
};
void print_storm_reach(const StormReachEcho& reach, std::ostream& out);

// The echo of an influence record (the leg pass's or the ring pass's, alike field by field).
template <class Influence>
StormReachEcho storm_reach_echo(const Influence& in, float max_azimuthal_degrees,
                                float max_elevation) {
    return StormReachEcho{{in.radial_radius, in.azimuthal_radius, in.vertical_radius},
                          {in.radial_efold, in.azimuthal_efold, in.vertical_efold},
                          in.level_min,
                          in.level_max,
                          max_azimuthal_degrees,
                          max_elevation};
}

}  // namespace eyewall::first_pass
