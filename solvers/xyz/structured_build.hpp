// The assembly's normal matrix built straight into compressed rows.
//
// The solver package's build (sbini, sbsij, sbend) keeps the entries of each row in the
// order in which they first arrive; while it builds it holds a link per entry and an
// index of the long rows, three to four times the memory of the finished matrix, which on
// the Cartesian grid would be most of a run's memory.  This build gives the same rows
// entry for entry and bit for bit, holding only the finished arrays:
//
//   - Every grid point carries its three unknowns (u, v, w of point p are unknowns p,
//     NCHECK + p, 2 NCHECK + p) and the mask is valid everywhere, so the continuity pass's
//     terms at a point depend only on where the point lies relative to the grid's edges.
//     Rows therefore fall into classes (the component, and per axis the distance to each
//     edge, counted up to 6 points), and all rows of a class receive the same columns,
//     relative to their own unknown, in the same order of first arrival.
//   - The build runs the continuity terms of the points around one row of each class and
//     records that row's first arrivals; then it lays out every row in its final place with
//     its columns (values -0.0, so that the first addition stores a value exactly).
//   - Each contribution then goes straight to its slot: the row's class and the column's
//     distance from the row give its place in the row, in O(1), and that place holds the
//     column row + distance, as every row of the class was laid out.  A distance the class
//     did not plan goes to the row's room or, outside it, is an internal fault that stops
//     the run, never a lost or misplaced entry.
//   - Where a row lacks an entry of its point's three-by-three block (no continuity pass,
//     or one without the fourth-order term), room for it is kept at the end of the row; the
//     observation terms fill it in their order of arrival, and room left unused is dropped
//     when the build ends.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "solvers/itpack/params.hpp"
#include "solvers/variational/arrays.hpp"
#include "solvers/variational/continuity_pass.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::xyz_solver {

using analysis_files::GridDims;
using variational::Array;
using variational::ContinuityFactors;
using variational::ContinuityGrid;
using variational::Term;
using variational::TermSink;

// A matrix in the package's compressed rows: row i (from 1) holds IA(i) .. IA(i+1) - 1.
struct CompressedRows {
    std::int32_t N = 0;
    Array<std::int32_t> IA;  // N + 1
    Array<std::int32_t> JA;  // stored()
    Array<double> A;         // stored()

    std::int64_t stored() const { return N > 0 ? IA[static_cast<std::size_t>(N)] - 1 : 0; }
    itpack::Csr csr() { return itpack::Csr{N, IA.span(), JA.span(), A.span()}; }
};

class StructuredBuild final : public TermSink {
  public:
    // Plans the rows of the system whose continuity pass runs with these factors
    // (continuity_runs false: no continuity pass at all).  Needs at least five points
    // along every direction, a mask valid everywhere and the unknown numbering above;
    // throws InputError otherwise.
    StructuredBuild(const ContinuityGrid& g, const ContinuityFactors& f, bool continuity_runs);

    void add_term(Term& term, float weight) override;
    void add_entry(std::int32_t row, std::int32_t col, double value) override;

    // Ends the build and hands over the compressed rows.
    CompressedRows finish();

    std::int32_t N() const { return N_; }
    // Row classes and the room reserved (for the tests and the benchmarks).
    std::int32_t classes() const { return nclass_; }
    std::int64_t room() const {
        return rows_.IA.empty() ? 0 : rows_.IA[static_cast<std::size_t>(N_)] - 1;
    }

  private:
    friend class PatternRecorder;
    // Representative indices of the categories along each axis.
    struct AxisReps {
        std::vector<std::int32_t> i, j, k;
    };

    // The steps of the constructor.
    void check_grid(const ContinuityGrid& g);
    AxisReps plan_classes();
    void record_patterns(const ContinuityGrid& g, const ContinuityFactors& f, const AxisReps& reps);
    void index_patterns();
    void lay_out_rows();

    std::int32_t class_of_point(std::int32_t m, std::int32_t i, std::int32_t j,
                                std::int32_t k) const;
    std::span<const std::int32_t> pattern(std::size_t c) const {
        return std::span<const std::int32_t>(pattern_d_)
            .subspan(pattern_start_[c], pattern_start_[c + 1] - pattern_start_[c]);
    }
    // Where a row's entries start, and its class.
    struct RowPlace {
        std::size_t start = 0;
        std::size_t cls = 0;
    };
    RowPlace place_of(std::int32_t row) const;
    std::size_t slot_of(const RowPlace& place, std::int32_t row, std::int32_t col);
    std::size_t room_slot(const RowPlace& place, std::int32_t row, std::int32_t col);
    [[noreturn]] void outside(std::int32_t row, std::int32_t col) const;

    GridDims dims_;
    std::int32_t nn_ = 0;
    std::int32_t ncheck_ = 0;
    std::int32_t N_ = 0;
    std::span<const std::int32_t> index2_;
    // Per axis: category of each index (from 1) and the classes' layout.
    std::vector<std::int32_t> cat_i_, cat_j_, cat_k_;
    std::int32_t ncat_i_ = 0, ncat_j_ = 0, ncat_k_ = 0;
    Array<std::uint16_t> class_of_;  // per unknown
    std::int32_t nclass_ = 0;
    // Per class: its columns - row, in order of arrival, class c at
    // pattern_d_[pattern_start_[c] .. pattern_start_[c + 1]).
    std::vector<std::size_t> pattern_start_;
    std::vector<std::int32_t> pattern_d_;
    std::vector<std::int32_t> extra_;           // per class: room for block entries
    std::vector<std::int32_t> representative_;  // per class: its planned row
    Array<std::int16_t> diff_id_;               // column - row -> compact id
    std::int32_t ndiff_ = 0;
    Array<std::int16_t> position_;  // class * ndiff + id -> place in the row, -1 none
    CompressedRows rows_;
};

}  // namespace eyewall::xyz_solver
