/*
 * Builds the data mask. check_inputs refuses sizes or a kmax2 that do not fit. Each sum file is
 * then read in turn into the one shared sums grid and screened by a single FileScreen. The screen
 * counts usable looks per point in index4, collects the first file's negative sums into the planes
 * and merges reflectivity into sumdbz. Once both files are screened, the counts become 0/1 flags,
 * and the ring mask index4save is built from those flags by GapFill or plain_ring_mask.
 */
#include "solvers/ring/data_mask.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::ring_solver {

namespace {

using analysis_files::SumGrids;
using fortran::list_print;
using storm_files::StormGrid;

// This caps the merged reflectivity, so any larger value is stored as 75.
constexpr float kMaxReflectivity = 75.0f;

void check_inputs(const StormGrid& g, const RingBuild& build, const MaskSettings& s,
                  const SumGrids& sums, std::span<const float> sumdbz) {
    const std::string who = std::string(build.program) + ": wzero: ";
    if (g.IRMAX < 1 || g.ITMAX < 1 || g.KMAX < 1) {
        throw InputError(who + "a ring grid needs at least one radius, azimuth and level");
    }
    if (sums.IMAX != g.IRMAX || sums.JMAX != g.ITMAX || sums.KMAX != g.KMAX ||
        sums.words != build.sums.words) {
        throw InputError(who + "sum grids of " + std::to_string(sums.IMAX) + " x " +
                         std::to_string(sums.JMAX) + " x " + std::to_string(sums.KMAX) + " and " +
                         std::to_string(sums.words) + " values for a grid of " +
                         std::to_string(g.IRMAX) + " x " + std::to_string(g.ITMAX) + " x " +
                         std::to_string(g.KMAX) + " and files of " +
                         std::to_string(build.sums.words));
    }
    if (sumdbz.size() != g.points()) {
        throw InputError(who + "sumdbz holds " + std::to_string(sumdbz.size()) + " values for " +
                         std::to_string(g.points()) + " points");
    }
    // A kmax2 of 0 is accepted and screens no level, which leaves every point unusable.
    if (s.kmax2 < 0 || s.kmax2 > g.KMAX) {
        throw InputError(who + std::to_string(s.kmax2) + " levels to screen of " +
                         std::to_string(g.KMAX));
    }
}

// Strictly positive or strictly negative: false for 0 and NaN.
bool nonzero(float v) {
    // Both comparisons are false for NaN, so a NaN sum counts as zero here.
    return v > 0.0f || v < 0.0f;
}

// The screen of one file over levels 1 .. kmax2.
class FileScreen {
  public:
    FileScreen(const StormGrid& g, const RingBuild& build, const MaskSettings& s,
               const SumGrids& sums, DataMask& m, std::span<float> sumdbz, std::ostream& out)
        : g_(g), build_(build), s_(s), sums_(sums), m_(m), sumdbz_(sumdbz), out_(out) {}

    void run(bool first_file) {
        for (std::int32_t k = 1; k <= s_.kmax2; ++k)
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) point(i, j, k, first_file);
    }

  private:
    // Every limit is inclusive. fabs of a NaN fails its comparison, so a NaN offset or SUM12
    // rejects the point. With zero_radius 0, i > 0 admits every radius.
    bool passes(std::size_t p, std::int32_t i) const {
        const SumGrids& s = sums_;
        const DisplacementLimits& lim = s_.limits;
        return (nonzero(s.SUM3[p]) || nonzero(s.SUM5[p]) || nonzero(s.SUM8[p])) &&
               std::fabs(s.SUM12[p]) <= s_.sum12_limit &&
               std::fabs(s.vels[0][p]) <= lim.radial && std::fabs(s.vels[1][p]) <= lim.azimuthal &&
               std::fabs(s.vels[2][p]) <= lim.vertical && i > m_.zero_radius;
    }

    void point(std::int32_t i, std::int32_t j, std::int32_t k, bool first_file) {
        const SumGrids& s = sums_;
        const std::size_t p = g_.index(i, j, k);
        // The planes are cleared only in the first file, and the second file neither clears nor
        // adds to them.
        if (first_file) {
            for (auto* plane : {&m_.uxyz, &m_.vxyz, &m_.wxyz, &m_.vels[0], &m_.vels[1], &m_.vels[2]})
                (*plane)[p] = 0.0f;
        }
        if (passes(p, i)) {
            // passes already required a nonzero sum, so if none is positive the nonzero ones are
            // negative. Such a point is never counted; it is only collected from the first file.
            if (s.SUM3[p] > 0.0f || s.SUM5[p] > 0.0f || s.SUM8[p] > 0.0f) {
                count(i, j, k, p);
            } else if (first_file) {
                m_.uxyz[p] += s.SUM5[p];
                m_.vxyz[p] += s.SUM3[p];
                m_.wxyz[p] += s.SUM8[p];
                m_.vels[0][p] += s.SUM10[p];
                m_.vels[1][p] += s.SUM11[p];
                m_.vels[2][p] += s.SUM12[p];
            }
        }
        // Reflectivity is merged at every screened point, passing or not. For example, 80 over the
        // driver's -1e10 becomes 80 and is then capped at 75.
        if (s.SUMDBZ[p] > sumdbz_[p]) sumdbz_[p] = s.SUMDBZ[p];
        if (sumdbz_[p] > kMaxReflectivity) sumdbz_[p] = kMaxReflectivity;
    }

    void count(std::int32_t i, std::int32_t j, std::int32_t k, std::size_t p) {
        // index4 counts files at this stage; wzero later turns a count of at least min_files into
        // 1.
        ++m_.index4[p];
        // A point counted in only one file still raises KTMAX.
        m_.KTMAX = std::max(m_.KTMAX, k);
        if (build_.print_counted_points && i > kCountedPointsRadius) {
            list_print(out_, "NF,I,J,K,INDEX1,SUMS = ", i, j, k, m_.index4[p], sums_.SUM3[p],
                       sums_.SUM5[p], sums_.SUM8[p]);
        }
    }

    const StormGrid& g_;
    const RingBuild& build_;
    const MaskSettings& s_;
    const SumGrids& sums_;
    DataMask& m_;
    std::span<float> sumdbz_;
    std::ostream& out_;
};

// Flags per ring (i fastest): 1 where some azimuth of the ring is usable.
std::vector<std::uint8_t> rings_with_data(const StormGrid& g, const DataMask& m) {
    // One zero-filled flag per ring, radius fastest. It tests index4 == 1, so it must run after
    // the counts become flags.
    std::vector<std::uint8_t> rings(static_cast<std::size_t>(g.IRMAX) *
                                    static_cast<std::size_t>(g.KMAX));
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i)
                if (m.index4[g.index(i, j, k)] == 1)
                    rings[static_cast<std::size_t>(i - 1) +
                          static_cast<std::size_t>(g.IRMAX) * static_cast<std::size_t>(k - 1)] = 1;
    return rings;
}

void mark_ring(const StormGrid& g, DataMask& m, std::int32_t i, std::int32_t k) {
    for (std::int32_t j = 1; j <= g.ITMAX; ++j) m.index4save[g.index(i, j, k)] = 1;
}

// The ring mask with gap filling (ring_solver24).
class GapFill {
  public:
    GapFill(const StormGrid& g, DataMask& m, std::ostream& out)
        : g_(g), m_(m), out_(out), icounter_(rings_with_data(g, m)) {}

    void run() {
        // The mask is cleared first, so only rings marked below remain.
        std::fill(m_.index4save.begin(), m_.index4save.end(), 0);
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) ring(i, k);
    }

  private:
    std::uint8_t& icounter(std::int32_t i, std::int32_t k) {
        return icounter_[static_cast<std::size_t>(i - 1) +
                         static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(k - 1)];
    }

    // The nearest marked ring of level k from radius `from` in steps of `step` (-1 inward,
    // +1 outward): found keeps its radius in `radius`, which is left alone otherwise.
    std::int32_t search(std::int32_t from, std::int32_t step, std::int32_t k, std::int32_t& radius) {
        // A start at radius 0 or IRMAX + 1 ends at once, so the first and last ring never find a
        // neighbour on that side.
        for (std::int32_t r = from; r >= 1 && r <= g_.IRMAX; r += step) {
            if (icounter(r, k) > 0) {
                radius = r;
                return 1;
            }
        }
        return 0;
    }

    void ring(std::int32_t i, std::int32_t k) {
        if (icounter(i, k) > 0) {
            mark_ring(g_, m_, i, k);
            return;
        }
        // For example, with marked rings at radii 3 and 9 on a level, ring 5 finds ILOW 3 and
        // IHIGH 9. The gap of 6 is within the limit, so ring 5 is filled.
        const std::int32_t ITESTLOW = search(i - 1, -1, k, ILOW_);
        const std::int32_t ITESTHIGH = search(i + 1, +1, k, IHIGH_);
        list_print(out_, "0,I,J,K,ILOW,ITESTLOW,IHIGH,ITESTHIGH = ", i, g_.ITMAX + 1, k, ILOW_,
                   ITESTLOW, IHIGH_, ITESTHIGH);
        if (ITESTLOW == 1 && ITESTHIGH == 1 && IHIGH_ - ILOW_ <= kRingGapLimit) {
            list_print(out_, "I,J,K,ILOW,ITESTLOW,IHIGH,ITESTHIGH = ", i, g_.ITMAX + 1, k, ILOW_,
                       ITESTLOW, IHIGH_, ITESTHIGH);
            // Setting the flag lets the next ring's inward search stop here, so later gaps are
            // measured from this filled ring.
            icounter(i, k) = 1;
            mark_ring(g_, m_, i, k);
        }
    }

    const StormGrid& g_;
    DataMask& m_;
    std::ostream& out_;
    std::vector<std::uint8_t> icounter_;
    // The radii the searches last found, kept from ring to ring.
    std::int32_t ILOW_ = 0;
    std::int32_t IHIGH_ = 0;
};

// The ring mask without gap filling (ring_solver13).
void plain_ring_mask(const StormGrid& g, DataMask& m) {
    // The flags depend only on index4, so clearing index4save afterwards does not affect them.
    const std::vector<std::uint8_t> rings = rings_with_data(g, m);
    std::fill(m.index4save.begin(), m.index4save.end(), 0);
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i)
            if (rings[static_cast<std::size_t>(i - 1) +
                      static_cast<std::size_t>(g.IRMAX) * static_cast<std::size_t>(k - 1)] != 0)
                mark_ring(g, m, i, k);
}

}  // namespace

MaskSettings mask_settings(const StormGrid& grid, const RingBuild& build) {
    MaskSettings s;
    s.kmax2 = grid.KMAX;
    s.files = {file_names::kRingAftSumFile, file_names::kRingForeSumFile};
    // The radial limit (DR km) and vertical limit (2 DZ km) come from the grid, and the azimuthal
    // limit comes from the build.
    s.limits = {static_cast<float>(grid.dr), build.azimuthal_limit,
                static_cast<float>(2.0 * grid.dz)};
    return s;
}

DataMask wzero(const StormGrid& grid, const RingBuild& build, const MaskSettings& s,
               SumGrids& sums, std::span<float> sumdbz, std::ostream& out) {
    check_inputs(grid, build, s, sums, sumdbz);
    list_print(out, "kmax2 = ", s.kmax2);
    list_print(out, "Out to what radial grid point should you set to zero?");

    const std::size_t n = grid.points();
    DataMask m;
    m.index4.assign(n, 0);
    m.index4save.assign(n, 0);
    m.sumwtsave.assign(n, 0.0f);
    for (auto* plane : {&m.uxyz, &m.vxyz, &m.wxyz, &m.vels[0], &m.vels[1], &m.vels[2]})
        plane->assign(n, 0.0f);

    FileScreen screen(grid, build, s, sums, m, sumdbz, out);
    for (std::size_t f = 0; f < s.files.size(); ++f) {
        // Each read overwrites sums, so the screen must run before the next file is read; the fore
        // file's values remain on return.
        storm_files::read_storm_sums(RecordReader(s.files[f]), sums, s.kmax2, build.sums, out);
        screen.run(f == 0);
    }
    list_print(out, "KTMAX = ", m.KTMAX);

    // With min_files 2, a point counted in only one file becomes 0.
    for (std::int32_t& c : m.index4) c = c >= s.min_files ? 1 : 0;
    // Both ring masks are built from the converted flags, and gap filling is chosen by the build.
    if (build.fill_ring_gaps) {
        GapFill(grid, m, out).run();
    } else {
        plain_ring_mask(grid, m);
    }
    return m;
}

}  // namespace eyewall::ring_solver
