/*
 * Estimates a storm pass from a flight-level sample series. It finds up to two steady wind maxima,
 * puts the earlier one first, and takes the weakest wind between them (or over the whole series)
 * as the centre. From the centre it walks outward in both directions to the 210 km limit for the
 * leg ends, then derives bearings and mean-track azimuths. WindCentre carries the km-per-degree
 * scale factors for the centre's latitude, so distance_from and bearing_from can only be used once
 * minimum_wind has filled them in.
 */
#include "stormfix/leg_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "stormfix/centre_outputs.hpp"

namespace eyewall::stormfix {

using fortran::list_print;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDtr = kPi / 180.0f;

// A sample that can be a maximum: faster than the maximum so far and steady.
bool beats(const SampleSeries& s, int i, const WindMaximum& m) {
    // Sample 1 never beats, because direction_deviation returns 999.9 for it. A tie in speed keeps
    // the earlier sample.
    return s.ws(i) > m.ws && direction_deviation(s, i) < kSteadyToleranceDeg;
}

WindMaximum maximum_at(const SampleSeries& s, int i) {
    return {s.ws(i), s.wd(i), s.time(i), i};
}

// The minimum-wind sample over first .. last.
WindCentre minimum_wind(const SampleSeries& s, int first, int last,
                        const EstimateSettings& settings, std::ostream& out) {
    // Starting at min_search_speed lets only speeds above 0 and below it win. When none does, the
    // centre stays at sample 1's place with the time kNotFoundTime.
    WindCentre c;
    c.ws = settings.min_search_speed;
    c.wd = 0.0f;
    c.lat = s.lat(1);
    c.lon = s.lon(1);
    c.index = 1;
    for (int i = first; i <= last; ++i) {
        if (settings.diagnostics) list_print(out, "i,ws_s(i) = ", i, s.ws(i));
        if (s.ws(i) > 0.0f && s.ws(i) < c.ws) {
            c.ws = s.ws(i);
            c.wd = s.wd(i);
            c.time = s.time(i);
            c.lat = s.lat(i);
            c.lon = s.lon(i);
            c.index = i;
        }
    }
    c.hms = radar_input::ctme1(c.time);
    // The factors are taken at the chosen centre's latitude, after the loop.
    const ScaleFactors f = scale_factors(c.lat);
    c.faclat = f.faclat;
    c.faclon = f.faclon;
    return c;
}

// Whether a speed of first .. last lies above 0 and below the search's start speed.
bool has_centre_candidate(const SampleSeries& s, int first, int last, float below) {
    // Uses the same test as minimum_wind's loop, so a false result means minimum_wind would fall
    // back to sample 1.
    for (int i = first; i <= last; ++i) {
        if (s.ws(i) > 0.0f && s.ws(i) < below) return true;
    }
    return false;
}

// Walks from the centre towards sample `stop` (1 or n) in steps of `step` and returns the
// last sample reached before the first one beyond the radial leg limit.
LegEnd leg_end(const SampleSeries& s, const WindCentre& c, int step) {
    const int stop = step < 0 ? 1 : s.n_smpl();
    int end = c.index;
    // The walk starts at the centre itself (distance 0), so end is never before it. For a centre
    // at 50 with step -1, where 20..50 lie within 210 km and 19 does not, end is 20.
    for (int i = c.index;; i += step) {
        if (distance_from(c, s.lat(i), s.lon(i)) > kRadialLegLimitKm) break;
        end = i;
        if (i == stop) break;
    }
    return {end, s.time(end), distance_from(c, s.lat(end), s.lon(end))};
}

}  // namespace

ScaleFactors scale_factors(float lat) {
    // At latitude 0 this gives faclat 110.566 and faclon 111.32; at 60 it gives 111.415 and about
    // 55.80.
    return {111.132f - 0.566f * std::cos(2.0f * lat * kDtr),
            111.415f * std::cos(lat * kDtr) - 0.09455f * std::cos(3.0f * lat * kDtr)};
}

float distance_from(const WindCentre& c, float lat, float lon) {
    const float dx = c.faclon * (lon - c.lon);
    const float dy = c.faclat * (lat - c.lat);
    return std::sqrt(dx * dx + dy * dy);
}

float bearing_from(const WindCentre& c, float lat, float lon) {
    // atan2 gives degrees anticlockwise from east, and 450 - a turns that into compass degrees.
    // Due north gives a = 90, which becomes 360 and then 0; due east gives a = 0, which becomes
    // 450 and then 90.
    const float a = std::atan2(c.faclat * (lat - c.lat), c.faclon * (lon - c.lon)) / kDtr;
    return std::fmod(450.0f - a, 360.0f);
}

float direction_deviation(const SampleSeries& s, int i) {
    // For i = 3 the mean is over samples 1 and 2; for i = 10 it is over samples 5 to 9.
    const int first = std::max(1, i - 5);
    if (i <= first) return 999.9f;
    float sum = 0.0f;
    for (int k = first; k < i; ++k) sum += s.wd(k);
    const float mean = sum / static_cast<float>(i - first);
    return std::abs(s.wd(i) - mean);
}

WindMaximum first_wind_maximum(const SampleSeries& s) {
    WindMaximum m;
    for (int i = 1; i <= s.n_smpl(); ++i) {
        if (beats(s, i, m)) m = maximum_at(s, i);
    }
    return m;
}

WindMaximum second_wind_maximum(const SampleSeries& s, const WindMaximum& first) {
    WindMaximum m;
    for (int i = 1; i <= s.n_smpl(); ++i) {
        // The direction test uses a plain difference, so 350 and 10 count as 340 apart.
        if (beats(s, i, m) && std::abs(s.wd(i) - first.wd) > kMaximaSeparationDeg)
            m = maximum_at(s, i);
    }
    return m;
}

float mean_track(const SampleSeries& s, int from, int to) {
    float sum_sin = 0.0f;
    float sum_cos = 0.0f;
    // Averaging unit vectors handles wrap-around: tracks 350 and 10 average to 0, where a plain
    // mean would give 180. Adding 360 maps atan2's -180..180 onto 0..360.
    for (int i = from; i <= to; ++i) {
        sum_sin += std::sin(s.track(i) * kDtr);
        sum_cos += std::cos(s.track(i) * kDtr);
    }
    const float n = static_cast<float>(to - from + 1);
    const float track = std::atan2(sum_sin / n, sum_cos / n) / kDtr;
    return std::fmod(track + 360.0f, 360.0f);
}

LegEstimate estimate_legs(const SampleSeries& s, const EstimateSettings& settings,
                          std::ostream& out) {
    const bool diag = settings.diagnostics;
    LegEstimate e;
    const int n = s.n_smpl();

    if (diag) list_print(out, "n_smpl = ", n);
    e.max1 = first_wind_maximum(s);
    if (diag) list_print(out, "n_smpl,ws_max,iptr_max = ", n, e.max1.ws, e.max1.index);
    if (!e.max1.found()) {
        out << " no steady wind maximum: no legs found\n";
        throw FatalStop("no steady wind maximum");
    }
    e.max2 = second_wind_maximum(s, e.max1);
    if (diag) list_print(out, "n_smpl,ws_max_2,iptr_max_2 = ", n, e.max2.ws, e.max2.index);
    // The earlier maximum first: the inbound one.
    if (e.max2.found() && e.max1.time > e.max2.time) std::swap(e.max1, e.max2);

    // With two maxima the centre is sought between them; otherwise it is sought over the whole
    // series.
    const int first = e.max2.found() ? e.max1.index : 1;
    const int last = e.max2.found() ? e.max2.index : n;
    if (diag) list_print(out, "i_search_st,i_search_end = ", first, last);
    // With centre_from_first_sample set, this check is skipped and minimum_wind's sample-1
    // fallback stands.
    if (!settings.centre_from_first_sample &&
        !has_centre_candidate(s, first, last, settings.min_search_speed)) {
        fortran::format_print(
            out, "(' no flight-level wind above 0 and below ',f5.1,' m/s: no centre found')",
            {settings.min_search_speed});
        throw FatalStop("no minimum-wind centre");
    }
    e.centre = minimum_wind(s, first, last, settings, out);
    const WindCentre& c = e.centre;
    if (diag) {
        list_print(out, "time_min,iptr_min = ", c.time, c.index);
        out << kMinWindHeading << '\n'
            << time_and_wind_line(c.time, c.ws, c.wd, c.lat, c.lon) << '\n';
        list_print(out, "ihm,imm,ism = ", c.hms.hours, c.hms.minutes, c.hms.seconds);
    }

    e.inbound = leg_end(s, c, -1);
    e.outbound = leg_end(s, c, +1);

    e.bearing_max1 = bearing_from(c, s.lat(e.max1.index), s.lon(e.max1.index));
    const int second = e.max2.found() ? e.max2.index : e.outbound.index;
    e.bearing_second = bearing_from(c, s.lat(second), s.lon(second));

    e.track_in = mean_track(s, e.inbound.index, c.index);
    // The inbound azimuth points back along the track, so a track of 270 gives an azimuth of 90.
    e.aziin = std::fmod(e.track_in + 180.0f, 360.0f);
    e.track_out = mean_track(s, c.index, e.outbound.index);
    e.aziout = e.track_out;
    return e;
}

}  // namespace eyewall::stormfix
