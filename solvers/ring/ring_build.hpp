// The two builds of the Fourier wind solver.  ring_solver24 reads the 28-value sum files
// of the 24-sum ring first passes, ring_solver13 the 17-value files of the 13-sum passes;
// one library serves both, and everything in which they differ is gathered here.
#pragma once

#include <cstdint>

#include "analysis_files/storm/sum_file.hpp"

namespace eyewall::ring_solver {

struct RingBuild {
    const char* program;
    // The sum files and their reader: 28 values (readabcd24) or 17 values (the storm-centred
    // solvers' reader, as leg_solver reads its files); no line but the size mismatch.
    storm_files::SumFileForm sums;
    // The data mask's limit on the observations' mean azimuthal offset, degrees.
    float azimuthal_limit;
    // The ring mask fills the empty rings between two data rings of a level at most
    // kRingGapLimit radii apart.
    bool fill_ring_gaps;
    // The data mask prints "NF,I,J,K,INDEX1,SUMS = " for each point it counts beyond
    // radius kCountedPointsRadius.
    bool print_counted_points;
    // Two level-wind slots per level follow the ring slots.
    bool level_slots;
    // Room for slots and unknowns: the length of the index arrays and of "indexnorm".
    std::int32_t slot_capacity;
    // The horizontal, vertical and filled smoothing factors.
    float smoothing;
    // "NTOTAL = " is printed before the solve.
    bool print_ntotal;
};

inline constexpr std::int32_t kRingGapLimit = 10;
inline constexpr std::int32_t kCountedPointsRadius = 42;

inline constexpr RingBuild kRingSolver24{
    .program = "ring_solver24",
    .sums = storm_files::kRingSums,
    .azimuthal_limit = 99.0f,
    .fill_ring_gaps = true,
    .print_counted_points = false,
    .level_slots = true,
    .slot_capacity = 2432000,
    .smoothing = 1.0f,
    .print_ntotal = false,
};

inline constexpr RingBuild kRingSolver13{
    .program = "ring_solver13",
    .sums = storm_files::kSolverSums,
    .azimuthal_limit = 200.0f,
    .fill_ring_gaps = false,
    .print_counted_points = true,
    .level_slots = false,
    .slot_capacity = 2600000,
    .smoothing = 0.01f,
    .print_ntotal = true,
};

}  // namespace eyewall::ring_solver
