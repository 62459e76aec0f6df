// The leg profiles: radius-height cross-sections of the solved storm-centred wind along
// the inbound and the outbound flight leg.
//
// `inorout` reads the storm-relative track "inoutradazi.txt" (per line, in its layout: leg
// flag, 1 inbound or 2 outbound; radius km; azimuth degrees counter-clockwise from east;
// the time) and, for every track point on a leg, accumulates the
// solved fields at the two grid azimuths around the point onto the two radius nodes around
// it with inverse-distance weights (1/distance, 100 at distance 0; each node takes the
// values of its own radius index).  Lines of other flags are skipped, and so are points
// outside the grid's azimuths, unless the grid closes the circle, when the azimuth wraps
// (the neighbour after the last azimuth is the first, 360 degrees on).
//
// Outputs: the two profile texts for forecasters, in knots with radii in nautical miles
// and heights in feet ("AL<storm><yyyymmddhhmm>_inbound_profile.txt" and
// "..._outbound_profile.txt"; the leg selector 1 writes the inbound one, 2 the outbound
// one, any other value both): 13 head lines, the "MAX,MIN,WINDSPEED IN KNOTS" line and the
// speeds of each radius, levels kfirst .. KMAX, ten a line running on across radii
// (kfirst = 2 when level 1 lies at the surface, z0 <= 0.001 km, else 1); a metric listing
// ("fort.96") of both legs; and the density-weighted profiles for the leg-profile wind
// file, IRMAX x 2 x KMAX (slot 1 inbound, 2 outbound), -1e10 where a leg has no value.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/job_file.hpp"
#include "solvers/leg/leg_grid.hpp"
#include "solvers/variational/flight_time.hpp"

namespace eyewall::leg_solver {

inline constexpr const char* kTrackFile = file_names::kTrackFile;
inline constexpr const char* kMetricListing = file_names::kListing96;

// One point of the storm-relative track: leg flag (1 inbound, 2 outbound, others are
// passed over), radius km, azimuth degrees counter-clockwise from east.
struct TrackPoint {
    std::int32_t flag = 0;
    float r = 0.0f;
    float az = 0.0f;
};

// Reads the track file whole, every line in its layout "(I1,2F8.2,X,I2,4I1)" (24
// characters; what follows is ignored).  A missing file is an IoError naming it; a short
// line, a blank field, a field that does not read, or a radius or azimuth that is not a
// finite number the layout holds is an InputError naming the file and the line.
std::vector<TrackPoint> read_track(const std::string& path);

// Refuses (InputError naming path) a track without a record of the leg the selector asks
// for (1 inbound, 2 outbound), or, for both texts, without a record of either leg.
void require_leg_records(const std::vector<TrackPoint>& track, std::int32_t selector,
                         const std::string& path);

struct ProfileSettings {
    std::string flight_id;  // yymmdd...: the texts' date
    std::int32_t atcf_number = 0;
    TimeWindow window;  // begin and end
    ClockTime centre;
    float OLAT = 0.0f, OLON = 0.0f;
    float aziin = 0.0f, aziout = 0.0f;  // leg azimuths, compass degrees
    std::int32_t selector = 3;          // 1 inbound text, 2 outbound, other both
    std::string track_file = kTrackFile;
    std::string listing = kMetricListing;
    // The track as read before the run's first output (else track_file is read here).
    const std::vector<TrackPoint>* track = nullptr;
};

// IRMAX x 2 x KMAX profiles (i fastest, then the leg, then the level).
struct LegProfiles {
    std::vector<float> u3, v3, w3, dbz3, wspeed;
};

// The two text names for the storm number of the settings and the date of the begin time
// (variational::gettimes).
struct ProfileNames {
    std::string inbound, outbound;
};
ProfileNames profile_names(const ProfileSettings& s, const variational::FlightDate& begin);

// The leg profiles of the solved wind u, v, w (density weighted; u radial, v tangential)
// and the reflectivity dbzmax, each IRMAX x ITMAX x KMAX.  Writes the selected texts and
// the listing through the safe output and returns the wind-file profiles.  A missing
// track file is an IoError naming it; a track line that does not read as an integer and
// two reals is an InputError naming the file and the line.
LegProfiles inorout(const StormGrid& g, std::span<const float> u, std::span<const float> v,
                    std::span<const float> w, std::span<const float> dbzmax,
                    const ProfileSettings& s, std::ostream& out);

}  // namespace eyewall::leg_solver
