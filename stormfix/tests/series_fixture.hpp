// Flight-level series built by the tests: samples given one by one, or a straight leg
// through a vortex of known centre.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "stormfix/flight_series.hpp"

namespace eyewall::stormfix::testing {

// One sample a second from 12:00:00 at (20 N, 60 W) unless given.
inline SampleSeries series_of(std::initializer_list<FlightSample> samples) {
    SampleSeries s;
    for (const FlightSample& f : samples) (void)s.add(f);
    return s;
}

// Samples with these speeds and directions, one a second from 12:00:00, 1 km apart going
// north along 60 W, track 0.
inline SampleSeries winds(const std::vector<float>& ws, const std::vector<float>& wd) {
    SampleSeries s;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        const float k = static_cast<float>(i);
        (void)s.add({43200.0f + k, 20.0f + k / 110.7f, -60.0f, wd[i], ws[i], 0.0f});
    }
    return s;
}

// A northbound leg through a cyclonic vortex at (20 N, 60 W): samples every km from
// `from_km` south of the centre to `to_km` north of it, one a second from 12:00:00, the
// aircraft passing the centre at 12:00:00 + from_km.  Tangential wind 4 m/s per km out to
// 10 km, then 40 (10 / r)^0.5 m/s; the outbound half's speeds times `outbound_factor`.
// South of the centre the wind blows from 270, north of it from 90.
struct VortexLeg {
    int from_km = 30;
    int to_km = 30;
    float outbound_factor = 1.0f;
    float track = 0.0f;
    float centre_speed = 1.0f;  // at the centre sample itself
};

inline float vortex_speed(float r) {
    return r < 10.0f ? 4.0f * r : 40.0f * std::sqrt(10.0f / r);
}

inline SampleSeries vortex_leg(const VortexLeg& leg) {
    SampleSeries s;
    const float km_per_deg = 110.7f;
    for (int y = -leg.from_km; y <= leg.to_km; ++y) {
        const float r = static_cast<float>(std::abs(y));
        float ws = y == 0 ? leg.centre_speed : vortex_speed(r);
        if (y > 0) ws *= leg.outbound_factor;
        const float wd = y < 0 ? 270.0f : 90.0f;
        (void)s.add({43200.0f + static_cast<float>(y + leg.from_km),
                     20.0f + static_cast<float>(y) / km_per_deg, -60.0f, wd, ws, leg.track});
    }
    return s;
}

}  // namespace eyewall::stormfix::testing
