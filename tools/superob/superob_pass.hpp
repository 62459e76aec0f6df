// One pass of superob_maker (one minute, one beam), step by step:
//   1. the scan plane: the vertical plane perpendicular to the horizontal direction of the
//      most downward ray; each ray's rotation angle in it (from the zenith, growing the way
//      the antenna turns) and the part of the beam that lies in it;
//   2. the raw observations: every gate of usable velocity, elevation and range, with its
//      in-plane range;
//   3. the bins that take each observation;
//   4. outliers of each bin set to -888.0, bins of an unusual spread rejected;
//   5. one super-observation per bin: the mean radial velocity of its first observations at
//      a representative observation's place.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "tools/superob/bin_grid.hpp"
#include "tools/superob/pass_rays.hpp"
#include "tools/superob/superob_settings.hpp"

namespace eyewall::tools::superob {

// The nine columns of an observation.
enum Column {
    kTime,
    kLatitude,
    kLongitude,
    kAltitude,
    kAzimuth,
    kElevation,
    kRange,
    kVelocity,
    kAngle
};
inline constexpr int kColumns = 9;
using ObservationRow = std::array<float, kColumns>;

// A bin takes at most this many observations; later ones are dropped.
inline constexpr int kMostPerBin = 3499;
// The mean radial velocity of a bin is taken over at most its first 25 observations.
inline constexpr int kAveraged = 25;
// A bin rejected by the spread check.
inline constexpr std::int32_t kRejected = -999;
inline constexpr float kNoResult = -888.0f;

// 1. Each ray's rotation angle (`theta`, degrees) and in-plane fraction; none when no ray
// points below the horizontal.  Prints "igate = ", "igatesum,theta = " and "igatesum = ".
struct RayGeometry {
    std::vector<float> angle;
    std::vector<float> fraction;
};
std::optional<RayGeometry> rotation_geometry(const PassRays& pass, std::ostream& out);

// 2. Raw observations, in ray and gate order.
struct RawObservations {
    std::vector<ObservationRow> rows;
    std::vector<float> rtrack;  // in-plane range, km
};
void raw_observations(const PassRays& pass, const RayGeometry& g, const SuperobSettings& s,
                      RawObservations& obs);

// 3-5. What a bin holds while it is checked and averaged: its members (observation
// numbers from 0, in observation order), their velocities (set to -888.0 where they are
// outliers of this bin) and its count (kRejected when rejected).
struct BinState {
    std::vector<std::int32_t> members;
    std::vector<float> velocity;
    std::int32_t count = 0;
};
// 3. Every bin's observations, at most kMostPerBin; an observation on a border lies in
// both bins.  The bins' storage is reused from pass to pass.
void bin_observations(const BinGrid& grid, const RawObservations& obs, std::vector<BinState>& bins);
// 4. "======= raw data qulity control =====" and "======= so bin spread check  =====".
void quality_control(std::vector<BinState>& bins, const SuperobSettings& s, std::ostream& out);
// 5. The result row of each bin ("======= so bin average  ====="): the representative
// observation's columns with the mean velocity in column 8, or kNoResult in all.
void bin_averages(const std::vector<BinState>& bins, const BinGrid& grid,
                  const RawObservations& obs, const SuperobSettings& s,
                  std::vector<ObservationRow>& results, std::ostream& out);

}  // namespace eyewall::tools::superob
