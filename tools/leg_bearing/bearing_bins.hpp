// The leg azimuth table of one leg, built from the storm-relative ray positions that the
// first pass logs in "inoutradazi.txt": per radius bin of 1.5 km the vector-mean azimuth of
// the aircraft about the storm centre, in single precision as the table's makers compute
// it.
//
// A line of "inoutradazi.txt" is read in its layout (analysis_files/track_layout.hpp): the
// leg flag (1 inbound, 2 outbound, 0 neither), the distance from the storm centre (km),
// the azimuth from the centre (degrees counter-clockwise from east) and the time of day.
// Blank lines are passed over.
#pragma once

#include <array>
#include <cstdint>

#include "analysis_files/leg_azimuth_layout.hpp"

namespace eyewall::tools::leg_bearing {

using analysis_files::kLegAzimuthBins;
using LegAzimuths = std::array<float, kLegAzimuthBins>;

// Width of a radius bin, km: bin n holds the distances r with nint(r / 1.5) = n.
inline constexpr float kBinKm = 1.5f;

// The bin (1 to 200) of a distance, nint(r / 1.5) with halves rounded away from zero; 0
// for a distance outside the bins (below 0.75 km, from 300.75 km on, or not a number).
int radius_bin(float distance);

// Sums of one leg's positions by bin.
class BearingBins {
  public:
    // Adds a position at this azimuth to bin n (1 to 200).
    void add(int bin, float azimuth);
    // Positions added to bin n.
    float count(int bin) const { return count_[static_cast<std::size_t>(bin - 1)]; }
    // The table: per bin the mean azimuth, 0 <= value < 360 (a mean just below 360 may
    // round to 360.0 in the table's layout), or -99.9 for a bin without a position.
    LegAzimuths means() const;

  private:
    LegAzimuths count_{};
    LegAzimuths sines_{};
    LegAzimuths cosines_{};
};

}  // namespace eyewall::tools::leg_bearing
