// The azimuthal Fourier basis of the ring solvers: u, v and w on every ring (one radius,
// one level) are short Fourier series in the azimuth, and these are its 13 terms.
//
// Term I (1 .. 13): term 1 the mean, then for wavenumber m = 1 .. 6 term 2m the cosine
// and term 2m + 1 the sine of m theta.  A series up to wavenumber NUMWAVE uses terms
// 1 .. 2 NUMWAVE + 1, and the coefficients of each component are stored in this order.
// Column J (from 1) of the grid lies at theta = (J - 1) DTHETA degrees, counted from the
// first azimuth column counter-clockwise; the integer m (J - 1) is formed first, then
// multiplied by DTHETA and by the factor pi / 180 (pi = 2 asin 1) in real64.
//
//   I    fun        dfun (d/dtheta, theta in radians: no pi/180 and no DTHETA in it)
//   1    1          0
//   2m   cos m th   -m sin m th
//   2m+1 sin m th    m cos m th
//
// A term outside 1 .. 13 prints "PROBLEM IN FUN, I = " with the term (fun and dfun alike)
// and stops the run (FatalStop, status 1); nothing is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace eyewall::ring_solver {

inline constexpr std::int32_t kBasisTerms = 13;
inline constexpr std::int32_t kMaxWavenumber = 6;

// Terms of a series up to wavenumber NUMWAVE: 2 NUMWAVE + 1.
constexpr std::int32_t terms_of(std::int32_t NUMWAVE) {
    return 2 * NUMWAVE + 1;
}

// Basis function I at column J.
double fun(std::int32_t I, std::int32_t J, double DTHETA, std::ostream& out);
// Its derivative with respect to theta (radians) at column J.
double dfun(std::int32_t I, std::int32_t J, double DTHETA, std::ostream& out);

// fun and dfun of terms 1 .. terms at columns 1 .. JMAX, evaluated once (the assemblies'
// func and dfunc tables).
class BasisTable {
  public:
    // Throws as fun does for terms outside 1 .. 13; InputError for JMAX below 1.
    BasisTable(std::int32_t terms, std::int32_t JMAX, double DTHETA, std::ostream& out);

    std::int32_t terms() const { return terms_; }
    std::int32_t JMAX() const { return JMAX_; }
    // Term n (from 1) at column j (from 1).  Not checked.
    double f(std::int32_t n, std::int32_t j) const { return f_[at(n, j)]; }
    double g(std::int32_t n, std::int32_t j) const { return g_[at(n, j)]; }

  private:
    std::size_t at(std::int32_t n, std::int32_t j) const {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(terms_) +
               static_cast<std::size_t>(n - 1);
    }

    std::int32_t terms_;
    std::int32_t JMAX_;
    std::vector<double> f_;
    std::vector<double> g_;
};

}  // namespace eyewall::ring_solver
