// The Willoughby-Chelmow storm centre: the point that best fits the assumption that the
// flight-level wind blows round the centre, so that at every observation the line to the
// centre is perpendicular to the wind.  A pseudo-observation of weight 10 keeps the centre
// on the line through the aircraft's point of closest approach perpendicular to its
// track.  A weighted least-squares problem in two unknowns (x east, y north, km from the
// closest-approach point), solved in closed form, all in single precision.
#pragma once

#include <cstdint>
#include <span>

namespace eyewall::stormfix {

enum class [[nodiscard]] WcStatus : std::int32_t{
    fitted = 1,
    singular = -1,         // the normal matrix's determinant is exactly 0
    ill_conditioned = -2,  // |determinant| below 1e-4
};

struct WcProblem {
    float cpa_lat = 0;  // closest-approach point, degrees
    float cpa_lon = 0;
    float track = 0;  // aircraft track there, compass degrees
    // The samples: positions (degrees), wind speeds (m/s) and directions (compass degrees
    // the wind blows from), all of one length.
    std::span<const float> lat, lon, ws, wd;
    float threshold = 5.0f;  // samples at or below this speed are left out, m/s
};

struct WcCentre {
    float lat = 0;          // set only when the fit succeeds
    float lon = 0;          // set only when the fit succeeds
    float determinant = 0;  // of the normal matrix, always set
};

// Fits the centre.  On `fitted` the centre's latitude and longitude are in `centre`;
// otherwise they are left as the caller had them.
WcStatus wc_center_finder(const WcProblem& problem, WcCentre& centre);

}  // namespace eyewall::stormfix
