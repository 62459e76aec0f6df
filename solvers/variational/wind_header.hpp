// The words of a wind-file header that every solver sets from its own job: the grid's
// dimensions, spacing and offsets, its rotation and the analysis window; and the whole
// header of the storm-centred solvers' wind files (leg_solver, ring_solver24 and
// ring_solver13), with the wind file written over their grid.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::variational {

// The unit number the solvers write their wind files on (it shows in writeheader's lines).
inline constexpr std::int32_t kWindUnit = 91;

// The grid and window words of a header.  A storm-centred grid puts its radius, azimuth
// and height (steps and first values) where a Cartesian one puts x, y and z.
struct HeaderGrid {
    std::array<std::int32_t, 3> dims{};  // IMAX, JMAX, KMAX
    std::array<float, 2> window{};       // STIME, ETIME: seconds of day
    std::array<float, 3> spacing{};      // SX, SY, SZ
    std::array<float, 3> origin{};       // XZ, YZ, ZZ
    float ROT = 0.0f;
};
// Sets IMAX .. KMAX, STIME, ETIME, SX .. SZ, XZ .. ZZ and ROT; leaves every other word.
void set_header_grid(analysis_files::WindHeader& h, const HeaderGrid& g);

// The storm-centred solvers' header: keyword "WIND", radar "TAIL", the flight id and the
// experiment of lines 1 and 2 (the experiment's first 12 characters as the storm name),
// creation time "unknown", EXTRA1 blank, the grid and window as given, KOUNT, NMOSM,
// IATTEN and FLAG 0, IUNFLD 1, EXTRA2 and EXTRA3 -999 and every other real word -999.
// Each solver changes the words its files carry otherwise.
analysis_files::WindHeader storm_wind_header(const JobFileCommon& j, const HeaderGrid& g);

// Writes the wind file `name` on kWindUnit: the header, then the planes of the fields over
// the grid's levels (storm_files::wrpln with IUV), put in place when complete.
void write_storm_wind_file(const std::string& name, const analysis_files::WindHeader& h,
                           const analysis_files::WindFields& f, std::int32_t IUV,
                           const storm_files::StormGrid& g, std::ostream& out);

}  // namespace eyewall::variational
