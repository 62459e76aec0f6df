#include "solvers/xyz/structured_build.hpp"

#include <algorithm>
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

// Records the first arrivals of the planned rows.
class PatternRecorder final : public TermSink {
  public:
    explicit PatternRecorder(StructuredBuild& b) : b_(b) {}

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

  private:
    std::int32_t unknown(std::int32_t v) const {
        if (v <= 0) return 0;
        if (static_cast<std::size_t>(v) > b_.index2_.size())
            throw std::logic_error("structured build: variable beyond the variable space");
        return b_.index2_[static_cast<std::size_t>(v - 1)];
    }
    void note(std::int32_t row, std::int32_t col) {
        const std::size_t c = b_.class_of_[static_cast<std::size_t>(row - 1)];
        if (b_.representative_[c] != row) return;
        // The class's distances seen so far, in a small open-addressed table.
        std::vector<std::int32_t>& seen = seen_[c];
        if (seen.empty()) seen.assign(kSeenSize, kNone);
        const std::int32_t d = col - row;
        std::size_t h = (static_cast<std::uint32_t>(d) * 2654435761u) & (kSeenSize - 1);
        while (seen[h] != kNone && seen[h] != d) h = (h + 1) & (kSeenSize - 1);
        if (seen[h] == d) return;
        auto& pattern = b_.pattern_[c];
        if (pattern.size() >= kSeenSize / 2)
            throw std::logic_error("structured build: a row of more than 512 planned entries");
        seen[h] = d;
        pattern.push_back(d);
    }

    static constexpr std::size_t kSeenSize = 1024;
    static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();
    StructuredBuild& b_;
    std::vector<std::vector<std::int32_t>> seen_{b_.pattern_.size()};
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

    // Classes.
    std::vector<std::int32_t> rep_i, rep_j, rep_k;
    ncat_i_ = axis_categories(d.IMAX, cat_i_, rep_i);
    ncat_j_ = axis_categories(d.JMAX, cat_j_, rep_j);
    ncat_k_ = axis_categories(d.KMAX, cat_k_, rep_k);
    const std::int32_t nclass = 3 * ncat_i_ * ncat_j_ * ncat_k_;
    pattern_.assign(static_cast<std::size_t>(nclass), {});
    extra_.assign(static_cast<std::size_t>(nclass), 0);
    representative_.assign(static_cast<std::size_t>(nclass), 0);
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
        for (std::int32_t k : rep_k)
            for (std::int32_t j : rep_j)
                for (std::int32_t i : rep_i)
                    representative_[static_cast<std::size_t>(class_of_point(m, i, j, k))] =
                        m * ncheck_ + static_cast<std::int32_t>(d.index(i, j, k)) + 1;

    // First arrivals of the planned rows, from the points that reach them, in pass order.
    if (continuity_runs) {
        PatternRecorder recorder(*this);
        const std::vector<std::int32_t> ni = near_indices(d.IMAX, rep_i);
        const std::vector<std::int32_t> nj = near_indices(d.JMAX, rep_j);
        const std::vector<std::int32_t> nk = near_indices(d.KMAX, rep_k);
        for (std::int32_t k : nk)
            for (std::int32_t j : nj)
                for (std::int32_t i : ni) {
                    const StencilTypes t = bound5(i, j, k, d, g.mask);
                    PointStencils s;
                    const std::int32_t p = static_cast<std::int32_t>(d.index(i, j, k)) + 1;
                    valueset(p, nn_ + p, 2 * nn_ + p, d, t, g.dx, g.dy, g.dz, i, j, k, s);
                    continuity_point_terms(g, f, i, j, k, t, s, recorder);
                }
    }

    // Compact ids of the distances column - row, and each class's place table.
    std::int32_t max_diff = 0;
    for (const auto& p : pattern_)
        for (std::int32_t v : p) {
            if (v < 0)
                throw std::logic_error(
                    "structured build: a planned entry lies left of the diagonal");
            max_diff = std::max(max_diff, v);
        }
    diff_id_ = Array<std::int16_t>::filled(static_cast<std::size_t>(max_diff) + 1, -1);
    for (const auto& p : pattern_)
        for (std::int32_t v : p) diff_id_[static_cast<std::size_t>(v)] = 0;
    for (std::size_t v = 0; v < diff_id_.size(); ++v)
        if (diff_id_[v] == 0) {
            if (ndiff_ >= std::numeric_limits<std::int16_t>::max())
                throw std::logic_error("structured build: too many distinct columns");
            diff_id_[v] = static_cast<std::int16_t>(ndiff_++);
        }
    position_.assign(static_cast<std::size_t>(nclass) * static_cast<std::size_t>(ndiff_), -1);
    for (std::int32_t c = 0; c < nclass; ++c) {
        const auto& p = pattern_[static_cast<std::size_t>(c)];
        if (p.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
            throw std::logic_error("structured build: row too long");
        for (std::size_t at = 0; at < p.size(); ++at)
            position_[static_cast<std::size_t>(c) * static_cast<std::size_t>(ndiff_) +
                      static_cast<std::size_t>(diff_id_[static_cast<std::size_t>(p[at])])] =
                static_cast<std::int16_t>(at);
        // Room for the entries of the point's block that the pattern lacks.
        const std::int32_t m = c / (ncat_i_ * ncat_j_ * ncat_k_);
        for (std::int32_t m2 = m; m2 < 3; ++m2)
            if (std::find(p.begin(), p.end(), (m2 - m) * ncheck_) == p.end())
                ++extra_[static_cast<std::size_t>(c)];
    }

    // Every row in its final place, its planned columns in order of arrival.
    rows_.N = N_;
    rows_.IA = Array<std::int32_t>::uninitialised(static_cast<std::size_t>(N_) + 1);
    std::int64_t start = 1;
    for (std::int32_t r = 1; r <= N_; ++r) {
        rows_.IA[static_cast<std::size_t>(r - 1)] = static_cast<std::int32_t>(start);
        const std::size_t c = class_of_[static_cast<std::size_t>(r - 1)];
        start += static_cast<std::int64_t>(pattern_[c].size()) + extra_[c];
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
        for (std::int32_t v : pattern_[c]) {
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

std::size_t StructuredBuild::slot_of(std::int32_t row, std::int32_t col) {
    const std::int32_t d = col - row;
    const std::size_t start =
        static_cast<std::size_t>(rows_.IA[static_cast<std::size_t>(row - 1)] - 1);
    const std::size_t c = class_of_[static_cast<std::size_t>(row - 1)];
    if (d >= 0 && static_cast<std::size_t>(d) < diff_id_.size()) {
        const std::int16_t id = diff_id_[static_cast<std::size_t>(d)];
        if (id >= 0) {
            const std::int16_t at =
                position_[c * static_cast<std::size_t>(ndiff_) + static_cast<std::size_t>(id)];
            if (at >= 0) {
                const std::size_t slot = start + static_cast<std::size_t>(at);
                if (rows_.JA[slot] != col) outside(row, col);
                return slot;
            }
        }
    }
    // The room at the end of the row: the entry, or the first free slot.
    const std::size_t end = static_cast<std::size_t>(rows_.IA[static_cast<std::size_t>(row)] - 1);
    for (std::size_t slot = start + pattern_[c].size(); slot < end; ++slot) {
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
    std::array<std::int32_t, kTermSlots> unk{};
    for (std::int32_t s = 0; s < term.count; ++s) {
        const std::int32_t v = term.var[static_cast<std::size_t>(s)];
        if (v <= 0) continue;
        if (static_cast<std::size_t>(v) > index2_.size())
            throw std::logic_error("structured build: variable beyond the variable space");
        unk[static_cast<std::size_t>(s)] = index2_[static_cast<std::size_t>(v - 1)];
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
            rows_.A[slot_of(row, col)] += ci * term.coef[static_cast<std::size_t>(j)] * w;
        }
    }
}

void StructuredBuild::add_entry(std::int32_t row, std::int32_t col, double value) {
    if (row < 1 || col < row || col > N_) outside(row, col);
    rows_.A[slot_of(row, col)] += value;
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
