/*
 * Evaluates the azimuthal Fourier basis and its theta derivative for one term and column, after
 * checking the term number. BasisTable precomputes both for every term and column, with the values
 * of one column side by side.
 */
#include "solvers/ring/fourier_basis.hpp"

#include <cmath>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::ring_solver {

namespace {

void check_term(std::int32_t I, std::ostream& out) {
    if (I >= 1 && I <= kBasisTerms) return;
    fortran::list_print(out, "PROBLEM IN FUN, I = ", I);
    throw FatalStop("PROBLEM IN FUN, I = " + std::to_string(I));
}

// Wavenumber of a term from 2 up.
std::int32_t wavenumber(std::int32_t I) {
    // Terms 2m and 2m + 1 share wavenumber m: term 4 gives 2 (cos 2 theta) and term 5 gives 2 (sin
    // 2 theta).
    return I / 2;
}

// m theta in radians at column J.
double angle(std::int32_t m, std::int32_t J, double DTHETA) {
    static const double kRadiansPerDegree = 2.0 * std::asin(1.0) / 180.0;
    // The product m (J - 1) is formed in 64-bit integers before the conversion to double, so it is
    // exact; m 3 at column 5 gives 12 steps of DTHETA.
    const auto turns = static_cast<std::int64_t>(m) * (static_cast<std::int64_t>(J) - 1);
    return static_cast<double>(turns) * DTHETA * kRadiansPerDegree;
}

}  // namespace

double fun(std::int32_t I, std::int32_t J, double DTHETA, std::ostream& out) {
    check_term(I, out);
    if (I == 1) return 1.0;
    const double a = angle(wavenumber(I), J, DTHETA);
    return I % 2 == 0 ? std::cos(a) : std::sin(a);
}

double dfun(std::int32_t I, std::int32_t J, double DTHETA, std::ostream& out) {
    check_term(I, out);
    if (I == 1) return 0.0;
    const std::int32_t m = wavenumber(I);
    const double a = angle(m, J, DTHETA);
    const double d = I % 2 == 0 ? -std::sin(a) : std::cos(a);
    return m == 1 ? d : static_cast<double>(m) * d;
}

BasisTable::BasisTable(std::int32_t terms, std::int32_t JMAX, double DTHETA, std::ostream& out)
    : terms_(terms), JMAX_(JMAX) {
    // check_term accepts 1 .. 13 here, so the table covers at most every basis term.
    check_term(terms, out);
    if (JMAX < 1) throw InputError("basis table of " + std::to_string(JMAX) + " columns");
    const std::size_t n = static_cast<std::size_t>(terms) * static_cast<std::size_t>(JMAX);
    f_.resize(n);
    g_.resize(n);
    for (std::int32_t j = 1; j <= JMAX; ++j) {
        for (std::int32_t t = 1; t <= terms; ++t) {
            f_[at(t, j)] = fun(t, j, DTHETA, out);
            g_[at(t, j)] = dfun(t, j, DTHETA, out);
        }
    }
}

}  // namespace eyewall::ring_solver
