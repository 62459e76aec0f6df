#include "solvers/xyz/structured_build.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::xyz_solver {

using variational::bound5;
using variational::kTermSlots;
using variational::PointStencils;
using variational::sorter;
using variational::StencilTypes;

namespace {

using analysis_files::kGridMissing;

// Distances to an edge beyond this do not change a row's columns: a term reaches 4 points
// from its own point, and a point's stencil types depend on its distance to the edges up to
// 2.
constexpr std::int32_t kEdgeReach = 6;
constexpr std::int32_t kTermReach = 4;

// Categories along one axis of n points: the pair of distances to both edges (each up to
// kEdgeReach), numbered in order of first appearance; reps receives the first index of
// each category.
std::int32_t axis_categories(std::int32_t n, std::vector<std::int32_t>& cat,
                             std::vector<std::int32_t>& reps) {
    cat.assign(static_cast<std::size_t>(n) + 1, -1);
    std::vector<std::int32_t> seen((kEdgeReach + 1) * (kEdgeReach + 1), -1);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t key =
            std::min(i - 1, kEdgeReach) * (kEdgeReach + 1) + std::min(n - i, kEdgeReach);
        std::int32_t& id = seen[static_cast<std::size_t>(key)];
        if (id < 0) {
            id = static_cast<std::int32_t>(reps.size());
            reps.push_back(i);
        }
        cat[static_cast<std::size_t>(i)] = id;
    }
    return static_cast<std::int32_t>(reps.size());
}

// Indices (ascending) within kTermReach of a representative index.
std::vector<std::int32_t> near_indices(std::int32_t n, const std::vector<std::int32_t>& reps) {
    std::vector<bool> near(static_cast<std::size_t>(n) + 1, false);
    for (std::int32_t r : reps)
        for (std::int32_t i = std::max(1, r - kTermReach); i <= std::min(n, r + kTermReach); ++i)
            near[static_cast<std::size_t>(i)] = true;
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= n; ++i)
        if (near[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

}  // namespace

// Records the first arrivals of the planned rows.  Every distance column - row met gets a
// compact id; a bit per class and id tells whether the class has it already, and the first
// arrivals of all classes go to one list, sorted by class (keeping their order) at the end:
// a few blocks taken up front (on the 78-km leg 0.6 MB of tables for 6591 classes, and the
// list of 272 thousand arrivals), not a table and a growing list per class.
class PatternRecorder final : public TermSink {
  public:
    explicit PatternRecorder(StructuredBuild& b)
        : b_(b),
          id_of_(Array<std::uint16_t>::zeroed(static_cast<std::size_t>(b.N_) + 1)),
          count_(static_cast<std::size_t>(b.nclass_), 0),
          seen_(static_cast<std::size_t>(b.nclass_) * words_, 0) {
        arrivals_.reserve(static_cast<std::size_t>(b.nclass_) * kExpectedRow);
    }

    void add_term(Term& term, float weight) override {
        sorter(term.var, term.coef, term.count);
        if (weight == 0.0f) return;
        std::array<std::int32_t, kTermSlots> unk{};
        for (std::int32_t s = 0; s < term.count; ++s) unk[s] = unknown(term.var[s]);
        for (std::int32_t i = 0; i < term.count; ++i) {
            const std::int32_t vi = term.var[static_cast<std::size_t>(i)];
            if (vi <= 0 || unk[i] <= 0) continue;
            for (std::int32_t j = 0; j < term.count; ++j) {
                const std::int32_t vj = term.var[static_cast<std::size_t>(j)];
                if (vi < vj || vj <= 0 || unk[j] <= 0) continue;
                note(unk[j], unk[i]);
            }
        }
    }
    void add_entry(std::int32_t row, std::int32_t col, double) override { note(row, col); }

    // Hands the patterns to the build, each class's in order of arrival.
    void finish() {
        const auto nclass = static_cast<std::size_t>(b_.nclass_);
        b_.pattern_start_.assign(nclass + 1, 0);
        for (std::size_t c = 0; c < nclass; ++c)
            b_.pattern_start_[c + 1] = b_.pattern_start_[c] + count_[c];
        std::vector<std::size_t> at(b_.pattern_start_.begin(), b_.pattern_start_.end() - 1);
        b_.pattern_d_.assign(arrivals_.size(), 0);
        for (const Arrival& a : arrivals_) b_.pattern_d_[at[a.c]++] = a.d;
    }

  private:
    struct Arrival {
        std::uint32_t c;
        std::int32_t d;
    };

    std::int32_t unknown(std::int32_t v) const {
        if (v <= 0) return 0;
        if (static_cast<std::size_t>(v) > b_.index2_.size())
            throw std::logic_error("structured build: variable beyond the variable space");
        return b_.index2_[static_cast<std::size_t>(v - 1)];
    }
    void note(std::int32_t row, std::int32_t col) {
        const std::size_t c = b_.class_of_[static_cast<std::size_t>(row - 1)];
        if (b_.representative_[c] != row) return;
        const std::int32_t d = col - row;
        if (d < 0)
            throw std::logic_error("structured build: a planned entry lies left of the diagonal");
        if (static_cast<std::size_t>(d) >= id_of_.size())
            throw std::logic_error("structured build: planned column beyond the matrix");
        const std::size_t id = id_of(d);
        std::uint64_t& word = seen_[c * words_ + id / 64];
        const std::uint64_t bit = std::uint64_t{1} << (id % 64);
        if ((word & bit) != 0) return;
        if (count_[c] >= kMaxRow)
            throw std::logic_error("structured build: a row of more than 512 planned entries");
        word |= bit;
        ++count_[c];
        arrivals_.push_back(Arrival{static_cast<std::uint32_t>(c), d});
    }
    // The compact id of a distance, a new one at its first arrival.
    std::size_t id_of(std::int32_t d) {
        std::uint16_t& slot = id_of_[static_cast<std::size_t>(d)];
        if (slot == 0) {
            if (ids_ >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
                throw std::logic_error("structured build: too many distinct columns");
            slot = static_cast<std::uint16_t>(++ids_);
            if (ids_ > words_ * 64) widen();
        }
        return static_cast<std::size_t>(slot) - 1;
    }
    // Doubles the bits per class.  They start at 64, so that every build with continuity
    // terms passes here (a few hundred distances are the rule) and the path stays tried.
    void widen() {
        const std::size_t words = words_ * 2;
        std::vector<std::uint64_t> seen(seen_.size() / words_ * words, 0);
        for (std::size_t c = 0; c < count_.size(); ++c)
            std::copy_n(seen_.begin() + static_cast<std::ptrdiff_t>(c * words_), words_,
                        seen.begin() + static_cast<std::ptrdiff_t>(c * words));
        seen_ = std::move(seen);
        words_ = words;
    }

    static constexpr std::size_t kMaxRow = 512;
    static constexpr std::size_t kExpectedRow = 64;
    StructuredBuild& b_;
    Array<std::uint16_t> id_of_;  // distance -> id + 1, 0 none yet
    std::size_t ids_ = 0;
    std::size_t words_ = 1;  // per class: bits for 64 ids, doubled as ids come
    std::vector<std::size_t> count_;
    std::vector<std::uint64_t> seen_;
    std::vector<Arrival> arrivals_;
};

std::int32_t StructuredBuild::class_of_point(std::int32_t m, std::int32_t i, std::int32_t j,
                                             std::int32_t k) const {
    return ((m * ncat_k_ + cat_k_[static_cast<std::size_t>(k)]) * ncat_j_ +
            cat_j_[static_cast<std::size_t>(j)]) *
               ncat_i_ +
           cat_i_[static_cast<std::size_t>(i)];
}

StructuredBuild::StructuredBuild(const ContinuityGrid& g, const ContinuityFactors& f,
                                 bool continuity_runs)
    : dims_(g.dims), nn_(g.nn), index2_(g.index2) {
    check_grid(g);
    const AxisReps reps = plan_classes();
    if (continuity_runs) {
        record_patterns(g, f, reps);
    } else {
        pattern_start_.assign(static_cast<std::size_t>(nclass_) + 1, 0);
    }
    index_patterns();
    lay_out_rows();
}

// 1. The grid the plan needs: five points along every direction, a mask valid everywhere,
// every point's three unknowns in order.
void StructuredBuild::check_grid(const ContinuityGrid& g) {
    const GridDims& d = dims_;
    if (d.IMAX < 5 || d.JMAX < 5 || d.KMAX < 5) {
        throw InputError("structured build: the grid " + std::to_string(d.IMAX) + " x " +
                         std::to_string(d.JMAX) + " x " + std::to_string(d.KMAX) +
                         " has fewer than 5 points along a direction");
    }
    const std::size_t np = d.points();
    if (np * 3 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw InputError("structured build: grid too large");
    ncheck_ = static_cast<std::int32_t>(np);
    N_ = 3 * ncheck_;
    analysis_files::check_field_size(g.mask, d, "structured build: mask");
    for (float v : g.mask)
        if (v <= kGridMissing)
            throw InputError("structured build: the mask must be valid everywhere");
    if (nn_ < ncheck_ || index2_.size() < 3 * static_cast<std::size_t>(nn_))
        throw InputError("structured build: variable space smaller than three blocks of the grid");
    for (std::int32_t m = 0; m < 3; ++m)
        for (std::int32_t p = 1; p <= ncheck_; ++p)
            if (index2_[static_cast<std::size_t>(m * nn_ + p - 1)] != m * ncheck_ + p)
                throw InputError(
                    "structured build: every grid point must carry its three unknowns in order");
}

// 2. The row classes: the class of every unknown and the planned row of each class.
StructuredBuild::AxisReps StructuredBuild::plan_classes() {
    const GridDims& d = dims_;
    AxisReps reps;
    ncat_i_ = axis_categories(d.IMAX, cat_i_, reps.i);
    ncat_j_ = axis_categories(d.JMAX, cat_j_, reps.j);
    ncat_k_ = axis_categories(d.KMAX, cat_k_, reps.k);
    nclass_ = 3 * ncat_i_ * ncat_j_ * ncat_k_;
    extra_.assign(static_cast<std::size_t>(nclass_), 0);
    representative_.assign(static_cast<std::size_t>(nclass_), 0);
    class_of_ = Array<std::uint16_t>::uninitialised(static_cast<std::size_t>(N_));
    for (std::int32_t m = 0; m < 3; ++m)
        for (std::int32_t k = 1; k <= d.KMAX; ++k)
            for (std::int32_t j = 1; j <= d.JMAX; ++j)
                for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                    const std::int32_t r =
                        m * ncheck_ + static_cast<std::int32_t>(d.index(i, j, k)) + 1;
                    class_of_[static_cast<std::size_t>(r - 1)] =
                        static_cast<std::uint16_t>(class_of_point(m, i, j, k));
                }
    for (std::int32_t m = 0; m < 3; ++m)
        for (std::int32_t k : reps.k)
            for (std::int32_t j : reps.j)
                for (std::int32_t i : reps.i)
                    representative_[static_cast<std::size_t>(class_of_point(m, i, j, k))] =
                        m * ncheck_ + static_cast<std::int32_t>(d.index(i, j, k)) + 1;
    return reps;
}

// 3. First arrivals of the planned rows, from the points that reach them, in pass order.
void StructuredBuild::record_patterns(const ContinuityGrid& g, const ContinuityFactors& f,
                                      const AxisReps& reps) {
    const GridDims& d = dims_;
    PatternRecorder recorder(*this);
    const std::vector<std::int32_t> ni = near_indices(d.IMAX, reps.i);
    const std::vector<std::int32_t> nj = near_indices(d.JMAX, reps.j);
    const std::vector<std::int32_t> nk = near_indices(d.KMAX, reps.k);
    for (std::int32_t k : nk)
        for (std::int32_t j : nj)
            for (std::int32_t i : ni) {
                const StencilTypes t = bound5(i, j, k, d, g.mask);
                PointStencils s;
                const std::int32_t p = static_cast<std::int32_t>(d.index(i, j, k)) + 1;
                valueset(p, nn_ + p, 2 * nn_ + p, d, t, g.dx, g.dy, g.dz, i, j, k, s);
                continuity_point_terms(g, f, i, j, k, t, s, recorder);
            }
    recorder.finish();
}

// 4. Compact ids of the distances column - row, each class's place table and the room
// for the entries of its point's block that its pattern lacks.
void StructuredBuild::index_patterns() {
    std::int32_t max_diff = 0;
    for (std::int32_t v : pattern_d_) {
        if (v < 0)
            throw std::logic_error("structured build: a planned entry lies left of the diagonal");
        max_diff = std::max(max_diff, v);
    }
    diff_id_ = Array<std::int16_t>::filled(static_cast<std::size_t>(max_diff) + 1, -1);
    for (std::int32_t v : pattern_d_) diff_id_[static_cast<std::size_t>(v)] = 0;
    for (std::size_t v = 0; v < diff_id_.size(); ++v)
        if (diff_id_[v] == 0) {
            if (ndiff_ >= std::numeric_limits<std::int16_t>::max())
                throw std::logic_error("structured build: too many distinct columns");
            diff_id_[v] = static_cast<std::int16_t>(ndiff_++);
        }
    const auto nclass = static_cast<std::size_t>(nclass_);
    const auto ndiff = static_cast<std::size_t>(ndiff_);
    position_ = Array<std::int16_t>::filled(nclass * ndiff, -1);
    for (std::size_t c = 0; c < nclass; ++c) {
        const std::span<const std::int32_t> p = pattern(c);
        if (p.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
            throw std::logic_error("structured build: row too long");
        for (std::size_t at = 0; at < p.size(); ++at) {
            const auto id = static_cast<std::size_t>(diff_id_[static_cast<std::size_t>(p[at])]);
            position_[c * ndiff + id] = static_cast<std::int16_t>(at);
        }
        const auto m = static_cast<std::int32_t>(c) / (ncat_i_ * ncat_j_ * ncat_k_);
        for (std::int32_t m2 = m; m2 < 3; ++m2)
            if (std::find(p.begin(), p.end(), (m2 - m) * ncheck_) == p.end()) ++extra_[c];
    }
}

// 5. Every row in its final place, its planned columns in order of arrival (values -0.0),
// then its room.
void StructuredBuild::lay_out_rows() {
    rows_.N = N_;
    rows_.IA = Array<std::int32_t>::uninitialised(static_cast<std::size_t>(N_) + 1);
    std::int64_t start = 1;
    for (std::int32_t r = 1; r <= N_; ++r) {
        rows_.IA[static_cast<std::size_t>(r - 1)] = static_cast<std::int32_t>(start);
        const std::size_t c = class_of_[static_cast<std::size_t>(r - 1)];
        start += static_cast<std::int64_t>(pattern(c).size()) + extra_[c];
        if (start > std::numeric_limits<std::int32_t>::max())
            throw InputError("structured build: the matrix has more entries than it can index");
    }
    rows_.IA[static_cast<std::size_t>(N_)] = static_cast<std::int32_t>(start);
    const std::size_t room = static_cast<std::size_t>(start - 1);
    rows_.JA = Array<std::int32_t>::uninitialised(room);
    rows_.A = Array<double>::filled(room, -0.0);
    for (std::int32_t r = 1; r <= N_; ++r) {
        std::size_t at = static_cast<std::size_t>(rows_.IA[static_cast<std::size_t>(r - 1)] - 1);
        const std::size_t c = class_of_[static_cast<std::size_t>(r - 1)];
        for (std::int32_t v : pattern(c)) {
            if (r + v > N_)
                throw std::logic_error("structured build: planned column beyond the matrix");
            rows_.JA[at++] = r + v;
        }
        for (std::int32_t e = 0; e < extra_[c]; ++e) rows_.JA[at++] = 0;
    }
}

void StructuredBuild::outside(std::int32_t row, std::int32_t col) const {
    throw std::logic_error("structured build: entry (" + std::to_string(row) + ", " +
                           std::to_string(col) + ") lies outside the planned rows");
}

StructuredBuild::RowPlace StructuredBuild::place_of(std::int32_t row) const {
    const auto r = static_cast<std::size_t>(row - 1);
    return RowPlace{static_cast<std::size_t>(rows_.IA[r] - 1),
                    static_cast<std::size_t>(class_of_[r])};
}

std::size_t StructuredBuild::slot_of(const RowPlace& place, std::int32_t row, std::int32_t col) {
    const std::int32_t d = col - row;
    if (d >= 0 && static_cast<std::size_t>(d) < diff_id_.size()) {
        const std::int16_t id = diff_id_[static_cast<std::size_t>(d)];
        if (id >= 0) {
            const std::int16_t at = position_[place.cls * static_cast<std::size_t>(ndiff_) +
                                              static_cast<std::size_t>(id)];
            // The planned slot: its column is row + d, as laid out.
            if (at >= 0) return place.start + static_cast<std::size_t>(at);
        }
    }
    return room_slot(place, row, col);
}

// The room at the end of the row: the entry, or the first free slot.
std::size_t StructuredBuild::room_slot(const RowPlace& place, std::int32_t row, std::int32_t col) {
    const std::int32_t d = col - row;
    const std::size_t end = static_cast<std::size_t>(rows_.IA[static_cast<std::size_t>(row)] - 1);
    for (std::size_t slot = place.start + pattern(place.cls).size(); slot < end; ++slot) {
        if (rows_.JA[slot] == col) return slot;
        if (rows_.JA[slot] == 0 && d >= 0 && d % ncheck_ == 0 && d / ncheck_ < 3) {
            rows_.JA[slot] = col;
            return slot;
        }
    }
    outside(row, col);
}

void StructuredBuild::add_term(Term& term, float weight) {
    sorter(term.var, term.coef, term.count);
    if (weight == 0.0f) return;
    const double w = static_cast<double>(weight);
    // Each slot's unknown and, for the rows, where the row lies.
    std::array<std::int32_t, kTermSlots> unk{};
    std::array<RowPlace, kTermSlots> place{};
    for (std::int32_t s = 0; s < term.count; ++s) {
        const std::int32_t v = term.var[static_cast<std::size_t>(s)];
        if (v <= 0) continue;
        if (static_cast<std::size_t>(v) > index2_.size())
            throw std::logic_error("structured build: variable beyond the variable space");
        const std::int32_t u = index2_[static_cast<std::size_t>(v - 1)];
        unk[static_cast<std::size_t>(s)] = u;
        if (u > 0) place[static_cast<std::size_t>(s)] = place_of(u);
    }
    for (std::int32_t i = 0; i < term.count; ++i) {
        const std::int32_t vi = term.var[static_cast<std::size_t>(i)];
        const std::int32_t col = unk[static_cast<std::size_t>(i)];
        if (vi <= 0 || col <= 0) continue;
        const double ci = term.coef[static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < term.count; ++j) {
            const std::int32_t vj = term.var[static_cast<std::size_t>(j)];
            const std::int32_t row = unk[static_cast<std::size_t>(j)];
            if (vi < vj || vj <= 0 || row <= 0) continue;
            rows_.A[slot_of(place[static_cast<std::size_t>(j)], row, col)] +=
                ci * term.coef[static_cast<std::size_t>(j)] * w;
        }
    }
}

void StructuredBuild::add_entry(std::int32_t row, std::int32_t col, double value) {
    if (row < 1 || col < row || col > N_) outside(row, col);
    rows_.A[slot_of(place_of(row), row, col)] += value;
}

CompressedRows StructuredBuild::finish() {
    // Drop the room left unused at the ends of rows.
    bool unused = false;
    for (std::size_t s = 0; s < rows_.JA.size() && !unused; ++s) unused = rows_.JA[s] == 0;
    if (unused) {
        std::size_t to = 0;
        std::size_t from = 0;
        for (std::int32_t r = 1; r <= N_; ++r) {
            const std::size_t end =
                static_cast<std::size_t>(rows_.IA[static_cast<std::size_t>(r)] - 1);
            rows_.IA[static_cast<std::size_t>(r - 1)] = static_cast<std::int32_t>(to + 1);
            for (; from < end; ++from) {
                if (rows_.JA[from] == 0) continue;
                rows_.JA[to] = rows_.JA[from];
                rows_.A[to] = rows_.A[from];
                ++to;
            }
        }
        rows_.IA[static_cast<std::size_t>(N_)] = static_cast<std::int32_t>(to + 1);
        rows_.JA.shrink(to);
        rows_.A.shrink(to);
    }
    class_of_.reset();
    return std::move(rows_);
}

}  // namespace eyewall::xyz_solver
