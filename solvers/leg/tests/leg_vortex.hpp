// A synthetic leg-profile case of known wind: the inputs of leg_solver for an axisymmetric
// vortex seen by the aft and fore beams of an aircraft flying radial legs, written as the
// leg first pass would write them:
//   "jobfile_radar_profile"   24 lines, a storm-centred grid of the whole circle
//   "SUMFILE_aft_rt_auto_guess_profile", "SUMFILE_fore_rt_auto_guess_profile"
//                             the sums of each beam's observations of the vortex
//   "inoutradazi.txt"         an inbound leg along one azimuth, an outbound leg along the
//                             opposite one, and points off the legs
// The vortex: modified Rankine tangential wind, inflow below 1.5 km and outflow above, an
// updraft ring at the radius of maximum wind, reflectivity falling off with radius and
// height.  Every grid point is seen by both beams at two elevations each, so the fit
// recovers the density-weighted target motion exactly; after leg_solver the profiles'
// tangential and radial winds at node i are those of the vortex at radius rmin + (i-1) dr.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "solvers/leg/leg_grid.hpp"
#include "solvers/leg/profiles.hpp"
#include "solvers/leg/sum_file.hpp"

namespace eyewall::leg_solver::fixtures {

struct LegVortex {
    float vmax = 45.0f;  // m/s
    float rmax = 15.0f;  // km
    float inflow = 6.0f;
    float updraft = 3.0f;

    // Tangential, radial and target vertical motion (m/s) and reflectivity at (r, z).
    float tangential(float r, float z) const {
        const float shape = r < rmax ? r / rmax : std::pow(rmax / r, 0.5f);
        return vmax * shape * (1.0f - 0.03f * z);
    }
    float radial(float r, float z) const {
        return -inflow * (r / rmax) * std::exp(1.0f - r / rmax) * (1.5f - z) / 1.5f;
    }
    float vertical(float r, float z) const {
        const float d = (r - rmax) / 5.0f;
        return updraft * std::exp(-d * d) * std::sin(3.14159265f * z / 12.0f);
    }
    float dbz(float r, float z) const {
        return std::max(10.0f, 42.0f - 0.4f * std::fabs(r - rmax) - 2.0f * z);
    }
};

struct LegCase {
    ProfileJobFile job;
    LegVortex vortex;
    float inbound_azimuth = 45.0f;  // degrees counter-clockwise from east
    float leg_km = 30.0f;

    StormGrid grid() const {
        return {job.IRMAX, job.ITMAX, job.KMAX,  job.dr, job.dtheta,
                job.dz,    job.rmin,  job.azmin, job.z0};
    }
    float radius(std::int32_t i) const {
        return job.rmin + static_cast<float>(i - 1) * static_cast<float>(job.dr);
    }
    float height(std::int32_t k) const {
        return job.z0 + static_cast<float>(k - 1) * static_cast<float>(job.dz);
    }
};

// The job file of the case: 16 radii of 2 km, 24 azimuths of 15 degrees, 8 levels of
// 0.5 km from 0.5 km.
inline ProfileJobFile leg_case_job() {
    ProfileJobFile j;
    j.flight_id = "030611H1";
    j.experiment = "SYNTHETIC LEG VORTEX";
    j.time_window = {{21, 30, 0}, {22, 15, 0}};
    j.storm_u = 3.0f;
    j.storm_v = 2.0f;
    j.center_time = {21, 52, 30};
    j.OLAT = 25.5f;
    j.OLON = -80.25f;
    j.dr = 2.0;
    j.dtheta = 15.0;
    j.dz = 0.5;
    j.rmin = 0.0f;
    j.azmin = 0.0f;
    j.z0 = 0.5f;
    j.ROT = 0.0f;
    j.IRMAX = 16;
    j.ITMAX = 24;
    j.KMAX = 8;
    j.LUNRT = 0;
    j.IBST = 3;
    j.INOB = 10;
    j.NOISE = -10.0f;
    j.DBZRS = 1.0f;
    j.SWTHRESH = 8.0f;
    j.sweep_window = j.time_window;
    j.FACTZ = 0.0f;
    j.HTBB = 4.5f;
    j.DBB = 1.0f;
    j.dbz_all_ice = 20.0f;
    j.dbz_all_water = 30.0f;
    j.output_file = "leg_profile.w";
    j.atcf_number = 9;
    j.aziin = 45.0f;
    j.aziout = 225.0f;
    return j;
}

// Writes the sum files of both beams on the case's grid.
inline void write_leg_sums(const LegCase& c) {
    const StormGrid g = c.grid();
    const float tilt = 20.0f * 0.01745329f;
    const float elevations[2] = {-15.0f * 0.01745329f, 30.0f * 0.01745329f};
    for (int beam = 1; beam <= 2; ++beam) {
        SumGrids s(g.IRMAX, g.ITMAX, g.KMAX);
        const float a = (beam == 1 ? -1.0f : 1.0f) * std::sin(tilt);
        for (std::int32_t k = 1; k <= g.KMAX; ++k) {
            const float z = c.height(k);
            const float rho = std::exp(-0.10437052f * z);
            for (std::int32_t j = 1; j <= g.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    const float r = c.radius(i);
                    const float U = rho * c.vortex.radial(r, z);
                    const float V = rho * c.vortex.tangential(r, z);
                    const float W = rho * c.vortex.vertical(r, z);
                    const std::size_t p = g.index(i, j, k);
                    float sums[13] = {};
                    for (float el : elevations) {
                        const float b = std::cos(tilt) * std::cos(el);
                        const float cz = std::cos(tilt) * std::sin(el);
                        const float d = a * U + b * V + cz * W;
                        const float prod[13] = {a * b,  b * d,  b * b,   a * d,  a * a,
                                                a * cz, b * cz, cz * cz, cz * d, a,
                                                b,      cz,     d};
                        for (int v = 0; v < 13; ++v) sums[v] += 0.5f * prod[v];
                    }
                    auto f = s.fields();
                    for (int v = 0; v < 13; ++v) (*f[static_cast<std::size_t>(v)])[p] = sums[v];
                    s.SUMDBZ[p] = c.vortex.dbz(r, z);
                    s.vels[0][p] = s.vels[1][p] = s.vels[2][p] = 0.0f;
                }
        }
        std::ostringstream quiet;
        leg_solver::writeabcd(RecordWriter(beam == 1 ? kAftSumFile : kForeSumFile), s, quiet);
    }
}

// The track: off-leg points, the inbound leg from leg_km to the centre along the inbound
// azimuth, the outbound leg back out along the opposite azimuth, every 0.5 km, in the
// layout of the leg sweep reader ("(I1,2F8.2,X,I2,4I1)").
inline void write_leg_track(const LegCase& c) {
    std::string text;
    auto line = [&](int flag, float r, float az, int minute) {
        text += fortran::format("(I1,2F8.2,X,I2,4I1)",
                                {flag, r, az, 21, minute / 10, minute % 10, 0, 0}) +
                "\n";
    };
    line(0, 40.0f, 10.0f, 30);
    for (float r = c.leg_km; r >= 0.0f; r -= 0.5f) line(1, r, c.inbound_azimuth, 35);
    for (float r = 0.5f; r <= c.leg_km; r += 0.5f)
        line(2, r, std::fmod(c.inbound_azimuth + 180.0f, 360.0f), 45);
    line(0, 40.0f, 300.0f, 55);
    write_file_atomically(kTrackFile, text);
}

// The whole case in the working directory.
inline void write_leg_case(const LegCase& c) {
    write_job_file(kProfileJobFileName, c.job);
    write_leg_sums(c);
    write_leg_track(c);
}

}  // namespace eyewall::leg_solver::fixtures
