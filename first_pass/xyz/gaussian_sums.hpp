// The Gaussian summation of the Cartesian first pass: every usable gate adds
// Gaussian-weighted products of the beam's direction cosines a, b, c and of the
// density-weighted radial velocity d to the grid points near it, separately for the aft
// (half 1) and fore (half 2) beam, and averages reflectivity onto the same points.
//
// For a gate at (x, y, z) (earth frame, km) the points visited are the box of diffoblong
// with half-widths RXMAX, RYMAX, RZMAX.  A point (i, j, k) is used when, with the offsets
// of diffdistxyrt (grid point minus observation in the rotated frame, observation height
// minus level height, radius and arc differences about the grid origin),
//   |dr| < radial limit, |ds| < arc limit, |dz| < RZMAX and z < max(SZ, 2 (ZZ + (k-1) SZ)),
// all strict.  Its weight is w = exp(-((dx^2 + dy^2) / EHMAX^2 + dz^2 / EZMAX^2)) and, with
// d = v rho(k), rho(k) = exp(-0.10437052 (ZZ + (k - 1) SZ)):
//   reflectivity (dBZ > -31.99):  SUMDBZ += w dBZ factor, summer += w
//   velocity (|v| < 800):         the velocity terms of first_pass/common/gaussian_terms.hpp
//                                 with the offsets dx, dy, dz
// all in single precision, products formed left to right.
//
// Each point receives its additions in the order the gates are given, whatever the number
// of threads: the threads share out the grid rows, never the gates, so the sums do not
// depend on the thread count.  The 19 sums of a point lie together, and the levels of one
// grid column next to each other, so a gate's box is touched with few cache lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis_files/grid_geometry.hpp"
#include "analysis_files/grid_layout.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/large_pages.hpp"
#include "first_pass/common/summation_workers.hpp"

namespace eyewall::first_pass::xyz {

// Reach and weighting of the summation, all km.
struct InfluenceSettings {
    float RXMAX = 0.0f;  // box half-widths
    float RYMAX = 0.0f;
    float RZMAX = 0.0f;  // also the |dz| limit
    float EHMAX = 0.0f;  // e-folding radii
    float EZMAX = 0.0f;
    float radial_limit = 0.0f;  // |dr| limit
    float arc_limit = 0.0f;     // |ds| limit
    float dbz_factor = 1.0f;    // reflectivity factor of the input file
};

// The reach and weighting the first pass takes from the grid spacing: half-widths 6 SX
// (both horizontal directions) and 2 SZ, acceptance limits 2 SX (radial) and 4 SX (arc),
// e-folding radii SX and SZ, reflectivity factor 1.
InfluenceSettings influence_of_spacing(const analysis_files::GridSpec& grid);

// Density factor of level k (from 1): exp(-0.10437052 (ZZ + (k - 1) SZ)).
float level_density(const analysis_files::GridSpec& grid, std::int32_t k);

// One gate that passed the entry tests, ready to be summed.
struct GateSample {
    float x = 0.0f;  // earth frame, km east and north of the origin, shifted
    float y = 0.0f;
    float z = 0.0f;         // height, km
    float v = 0.0f;         // radial velocity, m/s (used when |v| < 800)
    float dbz = 0.0f;       // reflectivity (used when above -31.99)
    std::int32_t beam = 0;  // index into GateBatch::beams
};

struct BeamOfRay {
    GridCosines cosines;
    std::int32_t half = 1;  // 1 aft, 2 fore
};

// The gates of a run of rays, in the order they are summed.
struct GateBatch {
    std::vector<BeamOfRay> beams;
    std::vector<GateSample> gates;
    void clear() {
        beams.clear();
        gates.clear();
    }
};

class GaussianSums {
  public:
    // threads: number of threads that share the grid rows (at least 1); they are started
    // once, here, and kept for the object's life.
    GaussianSums(const analysis_files::GridSpec& grid, const InfluenceSettings& settings,
                 unsigned threads = 1);
    ~GaussianSums();
    GaussianSums(const GaussianSums&) = delete;
    GaussianSums& operator=(const GaussianSums&) = delete;

    const analysis_files::GridSpec& grid() const { return grid_; }
    unsigned threads() const { return threads_; }

    // Sets every sum to 0.
    void clear();

    // Adds the gates of the batch, in order.
    void add(const GateBatch& batch);

    // The sums of point (i, j, k) of a half (all from 1).
    std::span<const float, kSlotCount> point(std::int32_t i, std::int32_t j, std::int32_t k,
                                             std::int32_t half) const {
        return std::span<const float, kSlotCount>(sums_.data() + offset(i, j, k, half), kSlotCount);
    }

    // Grid-point visits (box points examined) and used pairs since construction.
    std::uint64_t visits() const;
    std::uint64_t pairs() const;

  private:
    std::size_t offset(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t half) const {
        // Levels of one column next to each other: k fastest, then i, j, half.
        const auto col =
            static_cast<std::size_t>(i - 1) +
            static_cast<std::size_t>(grid_.IMAX) *
                (static_cast<std::size_t>(j - 1) +
                 static_cast<std::size_t>(grid_.JMAX) * static_cast<std::size_t>(half - 1));
        return (col * static_cast<std::size_t>(grid_.KMAX) + static_cast<std::size_t>(k - 1)) *
               kSlotCount;
    }

    struct Counters {
        std::uint64_t visits = 0;
        std::uint64_t pairs = 0;
        char pad[48] = {};  // one cache line per thread
    };

    // Sums the batch into rows j = first, first + stride, ...
    void add_rows(const GateBatch& batch, std::int32_t first, std::int32_t stride,
                  Counters& counters);

    analysis_files::GridSpec grid_;
    InfluenceSettings settings_;
    unsigned threads_;
    float eh2_ = 0.0f;  // EHMAX^2, EZMAX^2
    float ez2_ = 0.0f;
    analysis_files::GridTurn turn_;  // earth frame into grid frame
    // x_of_i_, azimuth_ and radius_ carry kLanePad zeros past their end, so that a row is
    // read in whole groups of lanes.
    std::vector<float> x_of_i_, y_of_j_;
    std::vector<float> level_z_, level_limit_, density_;
    std::vector<float> azimuth_, radius_;  // polar form of the points, (IMAX, JMAX)
    std::vector<float, LargePageAllocator<float>> sums_;
    std::vector<Counters> counters_;
    std::unique_ptr<SummationWorkers> workers_;  // made once when more than one thread sums
};

}  // namespace eyewall::first_pass::xyz
