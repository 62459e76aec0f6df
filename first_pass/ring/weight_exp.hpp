// The exponentials of the Gaussian weights of the ring sums, eight or four at a time.
//
// Every value is the C library's std::exp of the float argument, bit for bit.  Where the
// processor has AVX2 (four lanes) or AVX-512F (eight lanes) the exponential is first worked
// out in double precision and rounded to float: the four-lane path reduces the argument by a
// whole number of ln 2 and takes a Taylor polynomial of degree 10 for the rest; the
// eight-lane path reduces it by a whole number of sixteenths of ln 2, takes the power of two
// of the sixteenths from a table and a Taylor polynomial of degree 5 (fused multiply-adds)
// for the rest; both put the power of two into the exponent and are accurate to far better
// than a millionth of a float step.  That rounding is the correctly rounded exponential
// unless the double value lies within 1/256 of a float step of the halfway point between two
// floats; such arguments (about one in 128), and arguments outside -80 .. 0, are handed to
// std::exp.  The C library's exp is correctly rounded outside those halfway zones (its error
// is a small fraction of a step beyond the half), so both agree on every argument; a check at
// first use against std::exp on a spread of arguments keeps to a narrower path, or to
// std::exp alone, where they would not.
#pragma once

#include <cstddef>

namespace eyewall::first_pass::ring {

// y[q] = std::exp(x[q]) for q < n, bit for bit.
void exp_floats(const float* x, float* y, std::size_t n);

// Whether exp_floats uses a fast path: eight at a time where the processor has AVX-512F, or
// four at a time where it has AVX2 (the widest whose first-use check passed).
bool fast_exp_in_use();

// The four-at-a-time path alone where the processor has AVX2 (no check at first use; for
// the tests): returns false, leaving y as it is, without AVX2.
bool exp_floats_fast(const float* x, float* y, std::size_t n);

// The eight-at-a-time path alone where the processor has AVX-512F (the same floats as the
// four-lane path by a shorter evaluation; no check at first use; for the tests): returns
// false, leaving y as it is, without AVX-512F.
bool exp_floats_eight(const float* x, float* y, std::size_t n);

}  // namespace eyewall::first_pass::ring
