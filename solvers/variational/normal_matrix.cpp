/*
 * Accumulates the terms of a least-squares functional into a sparse normal matrix through sbsij.
 * Each public routine first puts the term's slots in decreasing variable order with sorter.
 * for_each_pair then maps each slot to its unknown through index2 and visits every ordered slot
 * pair with v_i >= v_j > 0. The matrixsum forms add coefficient products, while matrixsum0 and the
 * diagonal routines enter zeros, and the diagonal routines also collect squared coefficients in a
 * separate array. PackageSink forwards the assembly's terms and single entries to the same calls.
 */
#include "solvers/variational/normal_matrix.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::variational {

namespace {

void check_term(std::span<const std::int32_t> var, std::span<const double> coef, std::int32_t count,
                const char* routine) {
    // Throws for a negative count or one larger than either list, before any slot is read or
    // swapped.
    if (count < 0 || static_cast<std::size_t>(count) > var.size() ||
        static_cast<std::size_t>(count) > coef.size()) {
        throw InputError(std::string(routine) + ": term of " + std::to_string(count) +
                         " slots in lists of " + std::to_string(var.size()) + " variables and " +
                         std::to_string(coef.size()) + " coefficients");
    }
}

// Unknown of a variable number (0 for an empty slot or a variable without one).
std::int32_t unknown_of(std::span<const std::int32_t> index2, std::int32_t v, const char* routine) {
    if (v <= 0) return 0;
    // A positive variable number past the end of index2 throws rather than reading outside it.
    if (static_cast<std::size_t>(v) > index2.size()) {
        throw InputError(std::string(routine) + ": variable " + std::to_string(v) +
                         " lies beyond the variable space of " + std::to_string(index2.size()));
    }
    return index2[static_cast<std::size_t>(v - 1)];
}

// The pair walk of matrixsum and its relatives: every ordered pair of positions (i outer,
// j inner) with v_i >= v_j > 0; visit(i, j, column unknown, row unknown), unknowns 0 where
// a variable has none.
template <class Visit>
void for_each_pair(std::span<const std::int32_t> var, std::span<const std::int32_t> index2,
                   std::int32_t count, const char* routine, Visit visit) {
    // Unknowns for all slots are looked up once, before the walk, so each pair only reads this
    // table. Terms longer than the table throw.
    std::array<std::int32_t, kLongTermSlots> small{};
    if (count > static_cast<std::int32_t>(small.size())) {
        throw InputError(std::string(routine) + ": term of " + std::to_string(count) +
                         " slots is longer than " + std::to_string(small.size()));
    }
    for (std::int32_t s = 0; s < count; ++s)
        small[static_cast<std::size_t>(s)] =
            unknown_of(index2, var[static_cast<std::size_t>(s)], routine);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t vi = var[static_cast<std::size_t>(i)];
        if (vi <= 0) continue;
        // j covers every slot, not just those after i. Sorted {7, 3, 3} therefore visits (0,0),
        // (0,1), (0,2), (1,1), (1,2), (2,1) and (2,2). Because both (1,2) and (2,1) are visited, a
        // variable held in two slots receives c1c1 + c1c2 + c2c1 + c2c2 = (c1 + c2)^2, the same as
        // one slot with the summed coefficient.
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t vj = var[static_cast<std::size_t>(j)];
            if (vi < vj || vj <= 0) continue;
            visit(i, j, small[static_cast<std::size_t>(i)], small[static_cast<std::size_t>(j)]);
        }
    }
}

}  // namespace

void sorter(std::span<std::int32_t> var, std::span<double> coef, std::int32_t count) {
    check_term(var, coef, count, "sorter");
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t m = i;
        // Strict > keeps the earliest of equal numbers in place. For example, {2, 5, 0} becomes
        // {5, 2, 0}.
        for (std::int32_t l = i + 1; l < count; ++l)
            if (var[static_cast<std::size_t>(l)] > var[static_cast<std::size_t>(m)]) m = l;
        std::swap(var[static_cast<std::size_t>(i)], var[static_cast<std::size_t>(m)]);
        std::swap(coef[static_cast<std::size_t>(i)], coef[static_cast<std::size_t>(m)]);
    }
}

namespace {

// matrixsum with the value of a pair (column slot i, row slot j, column and row unknowns)
// given by value(i, j, col, row, w).
// Returns the first status of sbsij other than 0 and 700 (the entry was already there), or
// 0; the walk goes on after a refused entry.
template <class Value>
int matrixsum_with(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
                   std::span<double> coef, std::int32_t count, float weight,
                   itpack::SparseMatrix& build, std::ostream& out, Value value) {
    // Sorting comes before the weight test, so the caller's var and coef are reordered even when
    // nothing is added.
    sorter(var, coef, count);
    if (weight == 0.0f) return 0;
    const double w = static_cast<double>(weight);
    int status = 0;
    for_each_pair(var, index2, count, "matrixsum",
                  [&](std::int32_t i, std::int32_t j, std::int32_t col, std::int32_t row) {
                      // Slots whose variable has no unknown add nothing. With decreasing variables
                      // and increasing unknown numbering, col >= row here.
                      if (col <= 0 || row <= 0) return;
                      const int ier =
                          itpack::sbsij(build, row, col, value(i, j, col, row, w), 1, 0, out);
                      // Status 700 is not treated as a failure; later refusals do not overwrite
                      // the first one kept.
                      if (status == 0 && ier != 0 && ier != 700) status = ier;
                  });
    return status;
}

}  // namespace

int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight, itpack::SparseMatrix& build,
              std::ostream& out) {
    return matrixsum_with(
        var, index2, coef, count, weight, build, out,
        [&](std::int32_t i, std::int32_t j, std::int32_t, std::int32_t, double w) {
            return coef[static_cast<std::size_t>(i)] * coef[static_cast<std::size_t>(j)] * w;
        });
}

int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight,
              std::span<const double> norm, itpack::SparseMatrix& build, std::ostream& out) {
    // Passes an empty looker, so no mark is ever cleared.
    return matrixsum(var, index2, coef, count, weight, norm, std::span<std::int32_t>{}, build,
                     out);
}

int matrixsum(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
              std::span<double> coef, std::int32_t count, float weight,
              std::span<const double> norm, std::span<std::int32_t> looker,
              itpack::SparseMatrix& build, std::ostream& out) {
    return matrixsum_with(
        var, index2, coef, count, weight, build, out,
        [&](std::int32_t i, std::int32_t j, std::int32_t col, std::int32_t row, double w) {
            // col and row are positive here because matrixsum_with skips other pairs before
            // calling value.
            if (static_cast<std::size_t>(std::max(col, row)) > norm.size()) {
                throw InputError("matrixsum: unknown " + std::to_string(std::max(col, row)) +
                                 " has no scale factor (" + std::to_string(norm.size()) +
                                 " given)");
            }
            const double v = coef[static_cast<std::size_t>(i)] *
                             coef[static_cast<std::size_t>(j)] *
                             norm[static_cast<std::size_t>(col - 1)] *
                             norm[static_cast<std::size_t>(row - 1)] * w;
            const std::int32_t vi = var[static_cast<std::size_t>(i)];
            // Only a diagonal pair with a positive product clears a mark, and only when the
            // variable number fits inside looker.
            if (v > 0.0 && vi == var[static_cast<std::size_t>(j)] &&
                static_cast<std::size_t>(vi) <= looker.size())
                looker[static_cast<std::size_t>(vi - 1)] = 0;
            return v;
        });
}

void matrixsum0(std::span<std::int32_t> var, std::span<const std::int32_t> index2,
                std::span<double> coef, std::int32_t count, float weight,
                itpack::SparseMatrix& build, std::ostream& out) {
    sorter(var, coef, count);
    if (weight == 0.0f) return;
    for_each_pair(var, index2, count, "matrixsum0",
                  [&](std::int32_t, std::int32_t, std::int32_t col, std::int32_t row) {
                      // MODE 0 with value 0 creates the entry or resets it, whatever it held
                      // before.
                      if (col <= 0 || row <= 0) return;
                      (void)itpack::sbsij(build, row, col, 0.0, 0, 0, out);
                  });
}

namespace {

// The common walk of diagtemp and diagonalsum.
template <class Note>
void diagonal_walk(std::span<float> diag, std::span<std::int32_t> var,
                   std::span<const std::int32_t> index2, std::span<double> coef, std::int32_t count,
                   float weight, itpack::SparseMatrix& build, std::ostream& out,
                   const char* routine, Note note) {
    for_each_pair(var, index2, count, routine,
                  [&](std::int32_t i, std::int32_t j, std::int32_t col, std::int32_t row) {
                      // note runs before the zero is entered and before the range check on col, so
                      // a trace line can appear for a pair that then throws.
                      note(i, j, col);
                      (void)itpack::sbsij(build, row, col, 0.0, 0, 0, out);
                      if (var[static_cast<std::size_t>(i)] != var[static_cast<std::size_t>(j)])
                          return;
                      if (col < 1 || static_cast<std::size_t>(col) > diag.size()) {
                          throw InputError(std::string(routine) + ": unknown " +
                                           std::to_string(col) + " outside the diagonal list of " +
                                           std::to_string(diag.size()));
                      }
                      const double c = coef[static_cast<std::size_t>(i)];
                      // Only same-variable pairs add to diag, each adding the square of slot i's
                      // coefficient times the weight, rounded to float.
                      diag[static_cast<std::size_t>(col - 1)] +=
                          static_cast<float>(c * c * static_cast<double>(weight));
                  });
}

}  // namespace

void diagtemp(std::span<float> diag, std::span<std::int32_t> var,
              std::span<const std::int32_t> index2, std::span<double> coef, std::int32_t count,
              float weight, itpack::SparseMatrix& build, std::ostream& out) {
    // There is no weight check, so a zero weight still enters the zeros and prints the trace,
    // adding 0 to diag.
    sorter(var, coef, count);
    diagonal_walk(diag, var, index2, coef, count, weight, build, out, "diagtemp",
                  [&](std::int32_t i, std::int32_t j, std::int32_t col) {
                      if (var[static_cast<std::size_t>(i)] == var[static_cast<std::size_t>(j)])
                          fortran::list_print(out, "DIAG,I,L,IN = ", i + 1, j + 1, col);
                  });
}

void diagonalsum(std::span<float> diag, std::span<std::int32_t> var,
                 std::span<const std::int32_t> index2, std::span<double> coef, std::int32_t count,
                 float weight, bool trace, itpack::SparseMatrix& build, std::ostream& out) {
    sorter(var, coef, count);
    if (weight == 0.0f) return;
    diagonal_walk(diag, var, index2, coef, count, weight, build, out, "diagonalsum",
                  [&](std::int32_t, std::int32_t, std::int32_t) {
                      if (trace) fortran::list_print(out, "I GOT HERE");
                  });
}

void PackageSink::add_term(Term& term, float weight) {
    // The returned status is dropped; a refused entry is only reported by sbsij on out_.
    matrixsum(term.var, index2_, term.coef, term.count, weight, build_, out_);
}

// MODE 1 adds to an existing entry or creates it, and the status is discarded, as in add_term.
void PackageSink::add_entry(std::int32_t row, std::int32_t col, double value) {
    (void)itpack::sbsij(build_, row, col, value, 1, 0, out_);
}

}  // namespace eyewall::variational
