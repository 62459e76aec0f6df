// Reading a pass through the storm from its flight-level series, as an analyst reads the
// trace: the strongest steady wind on the way in and the strongest steady wind of
// opposite direction on the way out are the two radius-of-maximum-wind crossings, the
// weakest wind between them is the centre, the legs run outward from the centre while the
// aircraft stays within 210 km of it, and the mean tracks of the legs give the leg
// azimuths.
//
// Directions are compared and averaged as plain numbers here, without wrapping at 360:
// a wind backing from 358 to 2 degrees is not steady, and 350 and 10 degrees lie 340
// degrees apart.  Samples are numbered from 1.
#pragma once

#include <iosfwd>

#include "radar_input/ram_file.hpp"
#include "stormfix/flight_series.hpp"

namespace eyewall::stormfix {

inline constexpr float kRadialLegLimitKm = 210.0f;
inline constexpr float kSteadyToleranceDeg = 5.0f;    // over the five samples before
inline constexpr float kMaximaSeparationDeg = 90.0f;  // between the two maxima's directions
inline constexpr float kNotFoundTime = -999.9f;       // a time or value not found

// What differs between the centre finder's builds.
struct EstimateSettings {
    // Speed the minimum-wind search starts from: only speeds above 0 and below it can be
    // the centre.
    float min_search_speed = 100.0f;
    // The search's progress and diagnostic lines on standard output.
    bool diagnostics = true;
    // When no speed of the search range qualifies: true keeps sample 1 as the centre (with
    // the time -999.9); false ends the run (" no flight-level wind above 0 and below ...").
    bool centre_from_first_sample = true;
};

struct WindMaximum {
    float ws = -999.0f;
    float wd = -999.0f;
    float time = -999.0f;
    int index = -1;  // sample number, -1 when none was found
    bool found() const { return index > 0; }
};

// The minimum-wind centre and the scale factors at its latitude.
struct WindCentre {
    float time = kNotFoundTime;
    float ws = 0;
    float wd = 0;
    float lat = 0;
    float lon = 0;
    int index = 1;
    radar_input::HourMinSec hms;  // time split into ihm, imm, ism
    float faclat = 0;             // km per degree of latitude
    float faclon = 0;             // km per degree of longitude
};

// The far end of a leg: the inbound start or the outbound end.
struct LegEnd {
    int index = 1;
    float time = kNotFoundTime;
    float length_km = 0;  // its distance from the centre
};

struct LegEstimate {
    WindMaximum max1;  // the earlier maximum (inbound when there are two)
    WindMaximum max2;  // the later one, of opposite direction; none for one leg
    WindCentre centre;
    LegEnd inbound;
    LegEnd outbound;
    // Bearings from the centre, reported only: of the first maximum, and of the second
    // maximum (or of the outbound leg end when there is no second maximum).
    float bearing_max1 = 0;
    float bearing_second = 0;
    float track_in = 0;  // mean inbound track
    float aziin = 0;     // its leg azimuth, (track + 180) modulo 360
    float track_out = 0;
    float aziout = 0;  // equal to the outbound track
};

// Scale factors at a latitude (degrees), km per degree.
struct ScaleFactors {
    float faclat = 0;
    float faclon = 0;
};
ScaleFactors scale_factors(float lat);

// Distance (km) and bearing (compass degrees, 0 .. 360) of a point from the centre.
float distance_from(const WindCentre& c, float lat, float lon);
float bearing_from(const WindCentre& c, float lat, float lon);

// |wd(i) - mean of the up to five directions before it|; 999.9 for sample 1.
float direction_deviation(const SampleSeries& s, int i);

// The two wind maxima in the order found (the second scan asks for a direction more than
// 90 degrees from the first's); the caller orders them.
WindMaximum first_wind_maximum(const SampleSeries& s);
WindMaximum second_wind_maximum(const SampleSeries& s, const WindMaximum& first);

// Vector mean of the tracks of samples from .. to, compass degrees 0 .. 360.
float mean_track(const SampleSeries& s, int from, int to);

// The whole estimation.  With no first maximum (fewer than two samples, or no steady
// direction) it prints " no steady wind maximum: no legs found" and throws FatalStop; so
// does a search range without a qualifying speed when the settings ask for one.
LegEstimate estimate_legs(const SampleSeries& s, const EstimateSettings& settings,
                          std::ostream& out);

}  // namespace eyewall::stormfix
