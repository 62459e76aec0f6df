/*
 * Builds the flight-level sample series from a ray source, printing minute lines and read errors
 * on the way. read_flight_series reads rays until one reaches the end time and keeps at most one
 * sample per second, while LoopState carries the last minute printed and the last second sampled
 * from one ray to the next.
 */
#include "stormfix/ray_loop.hpp"

#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::stormfix {

using fortran::list_print;

namespace {

constexpr float kSpeedToReport = 100.0f;

bool inside_globe(const FlightLevelRay& r) {
    return r.rlat > -90.0f && r.rlat < 90.0f && r.rlon > -180.0f && r.rlon < 180.0f;
}

// The loop's state between rays.
struct LoopState {
    std::int32_t hour = 0;  // of the last minute line
    std::int32_t minute = 0;
    bool taken_any = false;
    std::int32_t last_second = 0;  // of the last sample taken
};

}  // namespace

SampleSeries read_flight_series(FlightRaySource& source, float end, const RayLoopSettings& settings,
                                std::ostream& out, std::string* listing) {
    SampleSeries series;
    FlightLevelRay ray;  // rtime -1: the loop starts
    LoopState state;
    fortran::ListWriter line;
    // Tests the last ray read, which starts at -1, so the first ray at or past end is still read
    // and sampled.
    while (ray.rtime < end) {
        const std::int32_t status = source.read(ray);
        // State starts at 0:00, so data beginning in minute 0 of hour 0 gets no line for that
        // minute.
        if (settings.minute_lines && (ray.ihr != state.hour || ray.imin != state.minute)) {
            list_print(out, "ih,im,is = ", ray.ihr, ray.imin, ray.isec);
            state.hour = ray.ihr;
            state.minute = ray.imin;
        }
        // A bad record is reported and the ray still goes on to be sampled.
        if (status == kRayReadError) {
            list_print(out, " taperead error ", status, " will try next.");
        } else if (status != kRayRead && status != kRayEmpty) {
            list_print(out, status, " eot.");
            break;
        }

        // Only the second is compared, so the first ray of each second is taken.
        if (state.taken_any && ray.isec == state.last_second) continue;
        if (settings.position_test && !inside_globe(ray)) continue;
        if (series.n_smpl() >= kMaxSamples) break;  // the series is full
        state.taken_any = true;
        state.last_second = ray.isec;
        // A direction of -30 becomes 330.
        if (settings.wrap_direction && ray.wd < 0.0f) ray.wd += 360.0f;
        if (settings.speed_message && ray.ws > kSpeedToReport)
            list_print(out, "wd,ws = ", ray.wd, ray.ws);
        (void)series.add({ray.rtime, ray.rlat, ray.rlon, ray.wd, ray.ws, ray.heading + ray.drift});
        if (listing != nullptr) {
            line.clear();
            line << ray.ihr << ray.imin << ray.isec << ray.ws << ray.wd << ray.rlat << ray.rlon;
            *listing += line.view();
            *listing += '\n';
        }
    }
    return series;
}

}  // namespace eyewall::stormfix
