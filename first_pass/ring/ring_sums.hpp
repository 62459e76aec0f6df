// The Gaussian summation of the ring first pass onto the storm-centred grid of radius,
// azimuth (degrees counter-clockwise from east) and height: every usable gate adds
// Gaussian-weighted products of its beam's radial, tangential and vertical direction
// cosines, of its density-weighted radial velocity and (in the 24-sum set) of the sine and
// cosine of its compass bearing to the grid points near it, separately for the aft (beam 1)
// and fore (beam 2) beam, and averages reflectivity in linear Z onto the same points.
//
// A gate at radius R, azimuth A and height h about the moving storm centre has the nearest
// indices i0 = nint((R - rmin) / dr + 1), j0 = nint((A - azmin) / dtheta + 1), k0 =
// nint((h - z0) / dz + 1) (halves away from zero) and the half-widths ni = int(Rr / dr) + 1,
// nj = int(Rt / dtheta) + 1, nk = int(Rz / dz) + 1 of its radii of influence Rr (km), Rt
// (degrees), Rz (km).  Its box: radii i0 -+ ni clipped to 1 .. IRMAX, levels k0 -+ nk clipped
// to the levels filled (a box wholly outside either takes nothing), columns j0 -+ nj unclipped,
// column j <= 0 standing for j + ITMAX and j > ITMAX for j - ITMAX.  The azimuthal offset of
// column j is A - (azmin + (j - 1) dtheta) (the unwrapped j) folded once into -180 .. 180.
// A point takes the gate unless |R - r(i)| > Rr, |offset| > Rt or |h - z(k)| > Rz; its weight
//   W = exp(-((R - r(i))^2 / Er^2 + offset^2 / Et^2 + (h - z(k))^2 / Ez^2))
// with the e-folding distances Er, Et (degrees), Ez; each term is worked out once per index
// and the three added in this order, so the weight equals the formula's bit for bit.  Then
//   reflectivity (dBZ > -100):  SUMDBZ += W 10^(dBZ f / 10), its weight += W
//   velocity (v > -800):        the 13 terms of first_pass/common/gaussian_terms.hpp with
//                               d = rho(k) v (rho of the level, not of the gate) and the
//                               offsets R - r(i), the azimuthal offset, h - z(k); and in
//                               the 24-sum set SUM14 .. SUM24 = W sa, ss, sm, sb, sc, ma,
//                               mb, mm, mc, sd, md (each product formed left to right).
// all in single precision.  a = (bx x + by y) / R and b = (by x - bx y) / R at the gate's
// own position (x east, y north of the centre), bx = s cos e and by = m cos e the beam's
// east and north cosines, c = sin e.  A gate at the centre itself (R = 0) has no radial
// direction and is not placed.
//
// Each point receives its additions in the order the gates are given, whatever the number
// of threads: the threads share out the levels, never the gates, so the sums do not depend
// on the thread count.  The 13-sum set forms exactly the first 13 sums of the 24-sum set,
// with the same operations, so the two agree bit for bit where both have a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/sum_file.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/storm_gate_location.hpp"
#include "first_pass/common/summation_workers.hpp"

namespace eyewall::first_pass::ring {

using storm_files::StormGrid;

// The sums a build forms: SUM1 .. SUM24 (the 28-value sum file) or SUM1 .. SUM13 (the
// 17-value one).
enum class SumSet { sums24, sums13 };

// Words per point of the sum file of a set, 28 or 17.
std::int32_t sum_file_words(SumSet set);

// Slots of a point beyond the common ones (gaussian_terms.hpp): SUM14 .. SUM24.
inline constexpr int kSlotSum14 = 20;
inline constexpr int kRingSlotCount = 32;  // with one spare: two cache lines a point

// Density factor of level k (from 1): exp(-0.10437052 z(k)).
float ring_level_density(const StormGrid& grid, std::int32_t k);

// Reach and weighting of the summation.
struct RingInfluence {
    float radial_radius = 0.0f;     // Rr, km
    float azimuthal_radius = 0.0f;  // Rt, degrees
    float vertical_radius = 0.0f;   // Rz, km
    float radial_efold = 0.0f;      // Er, km
    float azimuthal_efold = 0.0f;   // Et, degrees
    float vertical_efold = 0.0f;    // Ez, km
    float dbz_factor = 1.0f;        // f
    std::int32_t level_min = 1;     // levels cleared, filled and normalised
    std::int32_t level_max = 0;
};

// The beam of one ray: compass bearing functions s = sin(bearing - rotation), m =
// cos(bearing - rotation) and the direction cosines east bx, north by and up c.
struct RingBeam {
    float s = 0.0f, m = 0.0f;
    float bx = 0.0f, by = 0.0f, c = 0.0f;
};
// The beam of a compass bearing and an elevation (degrees) on a grid turned by rot degrees
// (angles to radians with 0.017453292 per degree).
RingBeam ring_beam(float bearing, float elevation, float rot);

// A gate placed on the grid, ready to be summed.
struct RingGate {
    float radius = 0.0f, azimuth = 0.0f, height = 0.0f;
    float v = 0.0f;
    float echo = 0.0f;  // 10^(dBZ f / 10)
    bool velocity = false;
    bool reflectivity = false;
    float a = 0.0f, b = 0.0f, c = 0.0f, s = 0.0f, m = 0.0f;
    std::int32_t ilo = 0, ihi = -1;  // radii of the box
    std::int32_t jlo = 0, jhi = -1;  // columns of the box, unwrapped
    std::int32_t klo = 0, khi = -1;  // levels of the box
    std::int32_t beam = 1;           // 1 aft, 2 fore
};

class RingSums {
  public:
    // threads: the most threads that share the levels (at least 1); a batch takes one thread
    // for every min_gates_per_thread gates; the threads are started once, here, and kept
    // for the object's life.  Throws InputError for a grid without points,
    // spacings or radii that are not positive, or an azimuthal half-width that is not
    // smaller than ITMAX (the wrap moves a column by ITMAX only once).
    RingSums(const StormGrid& grid, const RingInfluence& influence, SumSet set,
             unsigned threads = 1, std::size_t min_gates_per_thread = kMinGatesPerThread);

    const StormGrid& grid() const { return grid_; }
    const RingInfluence& influence() const { return influence_; }
    SumSet sum_set() const { return set_; }
    unsigned threads() const { return threads_; }
    std::int32_t stride() const { return stride_; }  // slots per point

    // Places an observation of a beam on the grid.  False when no point can take it: a gate
    // at the centre, or a box wholly outside the radii or the levels filled.
    bool place(const StormObservation& obs, const RingBeam& beam, std::int32_t beam_index,
               RingGate& gate) const;

    // Sets every sum to 0.
    void clear();

    // How the additions of a row of columns go: four slots a vector, eight where the
    // processor has AVX, or sixteen where it has AVX-512F (a level's rows in one pass, and a
    // gate whose box keeps the same indices as the gate before it added together with it);
    // the sums are the same bit for bit.  use_rows takes the widest form the processor has, up
    // to the one asked for; the default is the widest.
    enum class RowForm { four = 0, eight = 1, sixteen = 2 };
    void use_rows(RowForm widest);
    RowForm rows() const { return rows_; }

    // Adds the gates, in order, with as many threads as the batch is worth.
    void add(std::span<const RingGate> gates);

    // The sums of point (i, j, k) of a beam (all from 1): stride() slots (the common ones of
    // gaussian_terms.hpp, then SUM14 .. SUM24 from kSlotSum14 in the 24-sum set).
    std::span<const float> point(std::int32_t i, std::int32_t j, std::int32_t k,
                                 std::int32_t beam) const {
        return std::span<const float>(sums_.data() + slot(i, j, k, beam),
                                      static_cast<std::size_t>(stride_));
    }

    // The weighted means into grids (IRMAX, ITMAX, KMAX, 2 halves, of the set's words), for
    // the levels filled, with the velocity weight of every point into weights (the same
    // shape).  With Ws the velocity and Wz the reflectivity weight of a point:
    //   Ws > 0, Wz > 0: the sums and the offsets divided by Ws, SUMDBZ = 10 log10(Z / Wz)
    //   Ws > 0, Wz <= 0: the sums 0, SUMDBZ -1e10, the offsets their undivided sums
    //   Ws <= 0:         the sums 0, SUMDBZ by Wz as above (or -1e10), the offsets as summed
    void normalise(analysis_files::SumGrids& grids, std::vector<float>& weights) const;

    // Grid-point visits (box points examined) and used pairs since construction.
    std::uint64_t visits() const;
    std::uint64_t pairs() const;

    static constexpr std::size_t kMinGatesPerThread = 8192;

  private:
    std::size_t slot(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t beam) const {
        // The columns of one radius next to each other: j fastest, then i, k, beam.
        const auto n =
            static_cast<std::size_t>(j - 1) +
            static_cast<std::size_t>(grid_.ITMAX) *
                (static_cast<std::size_t>(i - 1) +
                 static_cast<std::size_t>(grid_.IRMAX) *
                     (static_cast<std::size_t>(k - 1) +
                      static_cast<std::size_t>(grid_.KMAX) * static_cast<std::size_t>(beam - 1)));
        return n * static_cast<std::size_t>(stride_);
    }

    struct Counters {
        std::uint64_t visits = 0;
        std::uint64_t pairs = 0;
        char pad[48] = {};  // one cache line per thread
    };

    struct GateTables;
    void fill_tables(const RingGate& gate, std::int32_t klo, std::int32_t khi,
                     GateTables& tables) const;
    struct PreparedGate;
    // The tables and weights of a gate on levels first .. last; false when its box there
    // takes nothing.
    bool prepare(const RingGate& gate, std::int32_t first, std::int32_t last, PreparedGate& p,
                 Counters& counters) const;
    // The additions of a prepared gate, or of two of one box (the first's addition first).
    void add_prepared(const PreparedGate& p, bool bearing_sums);
    void add_prepared_pair(const PreparedGate& p, const PreparedGate& q, bool bearing_sums);
    // Sums the gates into levels first .. last.
    void add_levels(std::span<const RingGate> gates, std::int32_t first, std::int32_t last,
                    Counters& counters);

    StormGrid grid_;
    RingInfluence influence_;
    SumSet set_;
    std::int32_t stride_;
    unsigned threads_;
    std::size_t min_gates_per_thread_;
    RowForm rows_ = RowForm::four;
    float er2_ = 0.0f, et2_ = 0.0f, ez2_ = 0.0f;  // squared e-folding distances
    std::int32_t ni_ = 0, nj_ = 0, nk_ = 0;       // half-widths of the box
    std::vector<float> radius_, azimuth_, level_z_, density_;
    std::vector<float> sums_;
    std::vector<Counters> counters_;
    std::unique_ptr<SummationWorkers> workers_;  // made once when more than one thread sums
};

}  // namespace eyewall::first_pass::ring
