// coef_expander: the Fourier solver's coefficients expanded into the polar first guess.
//
//   coef_expander [NUMWAVE]
//
// Reads the template "diverfile" (the polar grid, its reflectivity and divergence), the
// checkpoint "solution" and the index file "indexnorm"; rebuilds the radial, tangential
// and vertical wind at every polar point from the azimuthal Fourier coefficients of
// wavenumbers 0 .. NUMWAVE plus a mean flow per level; computes the divergence (diver3 of
// the storm-centred files, azimuths wrapped); writes the coefficients to "tempcoef" and the
// wind, divided by the air density, to "first_guess_fourier.w" in the RUV form.
//
// NUMWAVE is the first character of the argument: missing or blank 0; 0 .. 4 run; 5 .. 9
// stop at once with "PROBLEM IN FUN, I = 10" (status 1); anything else is bad input.
//
// Coefficient slots (NT = 2 NUMWAVE + 1 terms per component: 1, cos t, sin t, cos 2t, ...):
// level k, radius i, component c (1 radial, 2 tangential, 3 vertical), term t at slot
// ((k - 1) IMAX + (i - 1)) 3 NT + (c - 1) NT + t; after the NC = 3 NT IMAX KMAX Fourier
// slots, slots NC + 2k - 1 and NC + 2k hold level k's eastward and northward mean flow.
// Slot s holds U(m) / D(m) norm(m), m = index2(s), or -1e10 without a variable.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/program.hpp"

namespace eyewall::converters {

int run_coef_expander(std::span<const std::string> args, Io& io);

// NUMWAVE from the command line: the first character of the first argument as a digit,
// 0 when there is none or it is blank; InputError for anything else.
std::int32_t numwave_argument(std::span<const std::string> args);

// Basis term t (1 .. 9) at azimuth (j - 1) SY degrees; another term prints
// "PROBLEM IN FUN, I = " t and throws FatalStop.
float fun(std::int32_t t, std::int32_t j, float SY, std::ostream& out);

// The expansion's inputs and result for one polar grid.
struct ExpansionGrid {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    float SY = 0.0f;
    std::int32_t NUMWAVE = 0;
    std::string argument;  // the command line's, as the refusals name it
    std::int32_t NT() const { return 2 * NUMWAVE + 1; }
    std::int64_t NC() const { return static_cast<std::int64_t>(3) * NT() * IMAX * KMAX; }
};

// Refuses (InputError naming "indexnorm", the slot and the argument) an index file of a solve
// with another NUMWAVE than the grid's: a slot with a variable beyond the NC + 2 KMAX slots
// of the expansion (a solve with more terms), a ring of the expansion's layout whose
// wavenumber-0 radial-wind slot has a variable while another of its 3 NT slots has none, or
// a last slot with a variable below NC (a solve with fewer terms: ring_solver24 numbers
// every slot up to its NC + 2 KMAX, ring_solver13 up to its NC).  Level slots without
// variables are no mismatch (ring_solver13 has none, and a level may lack its mean flow),
// nor is a ring without any variable before the last, nor an index without any variable.
void check_wavenumbers(const storm_files::FourierIndexRecord& x, const ExpansionGrid& g);

// `newwind`: reads "solution" and "indexnorm", writes "tempcoef" and replaces u, v and w of
// fields (density-weighted, -1e10 missing) at every point.  A variable number beyond the
// solution or the normalisation, a mask shorter than the grid or a zero scaling of a
// variable used is an InputError naming the file and the slot; an index file of another
// NUMWAVE is refused by check_wavenumbers, before anything is written.
void newwind(analysis_files::WindFields& fields, const ExpansionGrid& grid, std::ostream& out);

}  // namespace eyewall::converters
