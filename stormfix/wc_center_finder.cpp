/*
 * Finds a storm centre by least squares: sample positions become km offsets from the
 * closest-approach point, then each sample above the speed threshold and the track
 * pseudo-observation add to one symmetric 2 x 2 normal system, which Cramer's rule solves. The
 * determinant is stored before either failure return.
 */
#include "stormfix/wc_center_finder.hpp"

#include <cmath>
#include <stdexcept>

namespace eyewall::stormfix {

namespace {

constexpr float kRad = 0.017453292f;  // radians per degree
constexpr float kTrackWeight = 10.0f;

// Symmetric 2 x 2 normal equations.
struct Normal {
    float a11 = 0, a12 = 0, a22 = 0;
    float b1 = 0, b2 = 0;
};

}  // namespace

WcStatus wc_center_finder(const WcProblem& p, WcCentre& centre) {
    const std::size_t n = p.lat.size();
    // Throws before anything is written to `centre`, so a length mismatch leaves even the
    // determinant unchanged.
    if (p.lon.size() != n || p.ws.size() != n || p.wd.size() != n)
        throw std::invalid_argument("wc_center_finder: sample arrays of different lengths");

    // km per degree of latitude and of longitude at the closest-approach point.
    const float phi = p.cpa_lat * kRad;
    const float faclat = 111.13209f - 0.56605f * std::cos(2.0f * phi) +
                         0.00012f * std::cos(4.0f * phi) - 0.000002f * std::cos(6.0f * phi);
    const float faclon = 111.41513f * std::cos(phi) - 0.09455f * std::cos(3.0f * phi) +
                         0.00012f * std::cos(5.0f * phi);

    // The track's pseudo-observation: x sin(track) + y cos(track) = 0 at the centre.
    const float st = std::sin(p.track * kRad);
    const float ct = std::cos(p.track * kRad);
    Normal m;
    // The pseudo-observation's right-hand side is zero, so it adds only to the matrix; on its own
    // its determinant is zero, e.g. track 0 gives a22 = 10 and nothing else.
    m.a11 = kTrackWeight * st * st;
    m.a22 = kTrackWeight * ct * ct;
    m.a12 = kTrackWeight * st * ct;

    // Each sample: (x - x_i) sin(wd) + (y - y_i) cos(wd) = 0, weight 1.
    for (std::size_t i = 0; i < n; ++i) {
        // Written as a negation so NaN speeds are skipped too; a speed exactly equal to the
        // threshold is also skipped.
        if (!(p.ws[i] > p.threshold)) continue;
        const float xi = (p.lon[i] - p.cpa_lon) * faclon;
        const float yi = (p.lat[i] - p.cpa_lat) * faclat;
        const float s = std::sin(p.wd[i] * kRad);
        const float c = std::cos(p.wd[i] * kRad);
        m.a11 += s * s;
        m.a22 += c * c;
        m.a12 += s * c;
        m.b1 += s * s * xi + s * c * yi;
        m.b2 += s * c * xi + c * c * yi;
    }

    // Four samples blowing from 0, 180, 90 and 270 degrees with track 0 give a11 = 2, a22 = 12 and
    // a12 = 0, so det = 24.
    const float det = m.a11 * m.a22 - m.a12 * m.a12;
    centre.determinant = det;
    if (det == 0.0f) return WcStatus::singular;
    if (std::abs(det) < 1e-4f) return WcStatus::ill_conditioned;

    const float x = (m.b1 * m.a22 - m.b2 * m.a12) / det;
    const float y = (m.b2 * m.a11 - m.b1 * m.a12) / det;
    centre.lat = p.cpa_lat + y / faclat;
    centre.lon = p.cpa_lon + x / faclon;
    return WcStatus::fitted;
}

}  // namespace eyewall::stormfix
