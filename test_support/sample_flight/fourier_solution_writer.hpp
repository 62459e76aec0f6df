// A stand-in for the Fourier solver: the files it leaves for coef_expander, made from a
// known azimuthal Fourier expansion on the ring grid of a "jobfile_radar_fourier":
//
//   "diverfile"   the template wind file (WIND planes on the polar grid): no wind, a known
//                 reflectivity and divergence
//   "solution"    the solver package's checkpoint in its one-record form (N, D, U), written
//                 by the package's own checkpoint writer
//   "indexnorm"   the slot map, the normalisation and the data mask (analysis_files/storm)
//
// Slots follow the ring_solver24 layout: per level, radius and component the 2 NUMWAVE + 1
// terms, then two level-mean-flow slots per level; every slot up to N is its own variable
// (variable m = slot m).  The scaling D(m) and the normalisation norm(m) are arbitrary
// positive numbers that the reader must undo.  Coefficients are stored density-weighted, as
// the solver holds them.
//
// The expansion: wavenumbers 0 to 2 of the radial, tangential and vertical wind (higher
// wavenumbers zero) plus an eastward and northward mean flow per level; either an analytic
// field of its own, or the sample flight's smoothed vortex (wavenumber-0 tangential wind
// only, and the storm motion as the mean flow).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "foundation/job_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

struct FourierTruth {
    bool from_vortex = false;
    StormModel vortex;  // used when from_vortex (its smoothed form)

    // Physical coefficient (m/s) of component c (0 radial, 1 tangential, 2 vertical) and
    // term t (1 mean, 2 cos, 3 sin, 4 cos 2, 5 sin 2; 0 beyond) at radius r and height z, km.
    double coefficient(int c, int t, double r, double z) const;
    // The level mean flow, m/s.
    double mean_east(double z) const;
    double mean_north(double z) const;

    // The physical wind at radius r (km), azimuth (degrees counter-clockwise from east) and
    // height z (km): radial, tangential (counter-clockwise) and vertical.
    struct Polar {
        double radial = 0, tangential = 0, w = 0;
    };
    Polar at(double r, double azimuth, double z, bool with_mean = true) const;
    // The same as eastward (u) and northward (v) wind at x east and y north of the centre.
    struct Earth {
        double u = 0, v = 0, w = 0;
    };
    Earth earth(double x, double y, double z, bool with_mean = true) const;
    // The template's reflectivity (dBZ; below -30 missing) and divergence (1/s).
    double dbz(double r, double z) const;
    double divergence(double r, double z) const;
};

struct FourierFixtureOptions {
    std::int32_t NUMWAVE = 2;                // terms per component 2 NUMWAVE + 1 (0 .. 4)
    std::int32_t slot_capacity = 0;          // n of "indexnorm"; 0: just the slots used
    std::int32_t mask_length = 400000;       // the solver's; raised to the grid's points
    std::int32_t mean_flow_levels = -1;      // levels whose mean-flow slots lie within N; -1 all
    std::vector<std::size_t> masked_points{};  // grid points (from 0) with mask 0
    std::vector<std::int32_t> slots_without_variable{};  // slots (from 1) with index2 0
};

// The polar grid of the job: radius i at rmin + (i - 1) dr, azimuth j at azmin +
// (j - 1) dtheta, level k at z0 + (k - 1) dz.
struct FourierGrid {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    double dr = 0, dtheta = 0, dz = 0, rmin = 0, azmin = 0, z0 = 0;
    double r(int i) const { return rmin + (i - 1) * dr; }
    double azimuth(int j) const { return azmin + (j - 1) * dtheta; }
    double z(int k) const { return z0 + (k - 1) * dz; }
    static FourierGrid of(const RingJobFile& job);
};

// Writes the three files into dir.
void write_fourier_solution(const std::filesystem::path& dir, const RingJobFile& job,
                            const FourierTruth& truth, const FourierFixtureOptions& options = {});

// The flight's stand-in: the smoothed vortex of f on the ring grid of the flight's
// "jobfile_radar_fourier" in dir (written by the editor's job files), in the slots of
// NUMWAVE 1 (coef_expander 1 reads them).
void write_sample_fourier_solution(const std::filesystem::path& dir, const SampleFlight& f);

}  // namespace eyewall::test_support
