// Normal-matrix accumulation: every term of the variational functional is a weighted
// square of a linear combination of a few variables, w (sum_k c_k x(v_k) - target)^2.
// `matrixsum` adds the term's w c_i c_j to the upper triangle of the normal matrix; the
// caller adds w target c_k to the right-hand side.
//
// A term is a list of variable numbers (positions in the variable space, counted from 1;
// 0 or less marks an empty slot) with real64 coefficients.  index2 maps a variable number
// to its unknown (1 .. IPOS, 0 for none), indexed from variable 1; unknowns are numbered
// in increasing variable order, so rows never exceed columns.
//
// The matrix is built through the solver package's build (sbsij, MODE 1: add to an entry
// already present, create it otherwise), or through any other TermSink that keeps the same
// rule, such as the assembly's structured build.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>

#include "solvers/itpack/sparse_build.hpp"

namespace eyewall::variational {

// A term of at most kTermSlots variables (the assembly's terms use at most 15).
inline constexpr std::int32_t kTermSlots = 15;

struct Term {
    std::array<std::int32_t, kTermSlots> var{};
    std::array<double, kTermSlots> coef{};
    std::int32_t count = 0;

    void clear() { count = 0; }
    void add(std::int32_t v, double c) {
        var[static_cast<std::size_t>(count)] = v;
        coef[static_cast<std::size_t>(count)] = c;
        ++count;
    }
};

// Selection sort by decreasing variable number: position i receives the largest number of
// positions i .. count (a later equal number does not displace an earlier one), each
// coefficient moving unchanged with its variable.
void sorter(std::span<std::int32_t> var, std::span<double> coef, std::int32_t count);

// Adds the term to the matrix being built: sorts it, returns at once when the weight is
// exactly 0, and for every ordered pair of positions (i, j), i = j included, with
// v_i >= v_j > 0 and both variables carrying unknowns calls
//   sbsij(index2(v_j), index2(v_i), c_i c_j w, MODE 1, LEVEL 0)
// with the real32 weight widened.  An entry that sbsij refuses (an index outside the
// matrix, no room left) is reported by sbsij on out and lost, and the term goes on; the
// first such status (701, 702, 704) is returned, 0 when every entry was stored, so that a
// caller that cannot go on without the entry can stop.
int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight, itpack::SparseMatrix& build,
              std::ostream& out);

// The scaled form: each product is c_i c_j norm(J) norm(I) w (J = index2(v_i) the column,
// I = index2(v_j) the row; norm indexed by unknown, from 1).
int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight,
              std::span<const double> norm, itpack::SparseMatrix& build, std::ostream& out);

// The scaled form with diagonal marks (the ring solvers'): as the scaled form, and where a
// pair names one slot (v_i = v_j) and its product is positive, looker(v_j) (indexed by
// slot, from 1) is cleared.  Terms may be up to kLongTermSlots long.
int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight,
              std::span<const double> norm, std::span<std::int32_t> looker,
              itpack::SparseMatrix& build, std::ostream& out);

// The longest term the pair walk takes (the ring solvers' continuity term has 11 NT, at
// most 143, entries).
inline constexpr std::int32_t kLongTermSlots = 256;

// As matrixsum, but every pair is entered as 0 with MODE 0 (replace): creates, or resets to
// zero, each upper-triangle entry that the term touches.
void matrixsum0(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
                std::span<double> coef, std::int32_t count, float weight,
                itpack::SparseMatrix& build, std::ostream& out);

// Both sort the term and enter a zero (MODE 0) at (index2(v_j), index2(v_i)) for every
// pair with v_i >= v_j > 0; for every pair of positions (i, j) naming one variable they
// add c_i^2 w in single precision to diag(index2(v_i)) (diag indexed by unknown, from 1).
// They expect every variable of the term to carry an unknown.
//   diagtemp: no test of the weight; prints "DIAG,I,L,IN = " with i, j and the unknown for
//     each such pair.
//   diagonalsum: returns at once for weight 0; prints "I GOT HERE" at every pair visited
//     while `trace` (slot 100 of the caller's list holding 1) is set.
void diagtemp(std::span<float> diag, std::span<std::int32_t> var,
              std::span<const std::int32_t> index2, std::span<double> coef, std::int32_t count,
              float weight, itpack::SparseMatrix& build, std::ostream& out);
void diagonalsum(std::span<float> diag, std::span<std::int32_t> var,
                 std::span<const std::int32_t> index2, std::span<double> coef, std::int32_t count,
                 float weight, bool trace, itpack::SparseMatrix& build, std::ostream& out);

// Where the assembly's terms go: matrixsum's rule into some matrix build, plus single
// entries added directly (sbsij with MODE 1 and the row the smaller unknown).
class TermSink {
  public:
    virtual ~TermSink() = default;
    // matrixsum of the term with this weight; the term may be reordered.
    virtual void add_term(Term& term, float weight) = 0;
    // One entry (row <= column, unknowns from 1) added to, or created with, value.
    virtual void add_entry(std::int32_t row, std::int32_t col, double value) = 0;
};

// A TermSink over the solver package's build.
class PackageSink : public TermSink {
  public:
    PackageSink(itpack::SparseMatrix& build, std::span<const std::int32_t> index2,
                std::ostream& out)
        : build_(build), index2_(index2), out_(out) {}
    void add_term(Term& term, float weight) override;
    void add_entry(std::int32_t row, std::int32_t col, double value) override;

  private:
    itpack::SparseMatrix& build_;
    std::span<const std::int32_t> index2_;
    std::ostream& out_;
};

}  // namespace eyewall::variational
