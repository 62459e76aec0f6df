// What the legs map's tests share: a working directory with "buoys_file", a buoy list and a
// prologue template; flight-level series flown along given headings about a centre; the
// map's own transform worked out by the map layer; and the page cut into its sections.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "stormfix/flight_series.hpp"
#include "stormfix/legs_map.hpp"
#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/legs_map/tests/map_fixture.hpp"
#include "stormfix/legs_map/tests/page_reader.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix::testing {

inline constexpr float kCentreLat = 20.0f;
inline constexpr float kCentreLon = -60.0f;
inline constexpr float kKmPerDegLat = 110.7f;
inline constexpr float kKmPerDegLon = 104.6f;  // at 20 N

// Two buoys near the centre, written in the buoy list's layout after its two header lines.
inline const std::vector<std::string> kTwoBuoys = {"BUOY1 20.30  -60.20", "BUOY2 19.70  -59.80"};

inline std::string buoy_list_text(const std::vector<std::string>& buoys) {
    std::string text = "Buoys of the test\nname   lat     lon\n";
    for (const std::string& b : buoys) text += b + "\n";
    return text;
}

// "buoys_file" naming "buoys.txt" and the prologue, the prologue and the buoy list.
inline void write_map_inputs(const std::vector<std::string>& buoys = kTwoBuoys) {
    pen_plot::testing::write_prologue();
    test_support::write_text("buoys.txt", buoy_list_text(buoys));
}

// A flown stretch: `seconds` samples one a second, each `km_per_sample` along the compass
// heading, with a constant wind.
struct Stretch {
    int seconds = 0;
    float heading = 90.0f;
    float km_per_sample = 0.13f;
    float wd = 0.0f;
    float ws = 20.0f;
};

// Samples from (east_km, north_km) of the centre at start_time (seconds of day), stretch
// after stretch; the first sample is the starting point itself.
inline SampleSeries flown(float start_time, float east_km, float north_km,
                          const std::vector<Stretch>& stretches) {
    SampleSeries s;
    float t = start_time;
    float x = east_km;
    float y = north_km;
    auto add = [&](const Stretch& st) {
        (void)s.add({t, kCentreLat + y / kKmPerDegLat, kCentreLon + x / kKmPerDegLon, st.wd, st.ws,
                     st.heading});
    };
    add(stretches.front());
    for (const Stretch& st : stretches) {
        const float a = st.heading * 0.017453292f;
        for (int k = 0; k < st.seconds; ++k) {
            t += 1.0f;
            x += st.km_per_sample * std::sin(a);
            y += st.km_per_sample * std::cos(a);
            add(st);
        }
    }
    return s;
}

// A request about the test's centre: the centre sample, maxima and leg ends as given.
struct Indices {
    int centre = 1;
    int max1 = 1;
    int max2 = -1;
    int in = 1;
    int out = 1;
};
inline LegsMapRequest map_request(const SampleSeries& s, const Indices& i, bool fitted = true) {
    LegsMapRequest r;
    r.centre_lat = kCentreLat;
    r.centre_lon = kCentreLon;
    r.series = &s;
    r.i_centre = i.centre;
    r.i_max1 = i.max1;
    r.i_max2 = i.max2;
    r.i_in = i.in;
    r.i_out = i.out;
    if (fitted) {
        r.fit_lat = kCentreLat + 0.05f;
        r.fit_lon = kCentreLon - 0.05f;
    }
    return r;
}

// The map's transform as the map layer works it out for a 450 km map about the centre.
inline legs_map::MapTransform map_transform(float clat = kCentreLat, float clon = kCentreLon) {
    test_support::CapturedIo quiet;
    pen_plot::PenPlot pen(quiet.io);
    return legs_map::lamcon_map_sub(pen, legs_map::testing::legs_map_request(clat, clon)).value();
}

// The page's lines after each section comment (" % <text>"), up to the next comment or
// the end of the drawing; the comments in order of appearance.
struct PageSections {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> lines;
    legs_map::testing::PageDrawing drawing(const std::string& name) const {
        const auto it = lines.find(name);
        return legs_map::testing::read_drawing(it == lines.end() ? std::vector<std::string>{}
                                                                 : it->second);
    }
};

inline PageSections sections_of(const std::vector<std::string>& page) {
    PageSections p;
    std::string current;
    for (const std::string& line : page) {
        if (line.rfind(" % ", 0) == 0) {
            current = line.substr(3);
            p.order.push_back(current);
            p.lines[current];
        } else if (!current.empty() && line != " showpage") {
            p.lines[current].push_back(line);
        }
    }
    return p;
}

inline bool near_point(float x, float y, legs_map::ConePoint p, float tol = 0.002f) {
    return std::fabs(x - p.x) <= tol && std::fabs(y - p.y) <= tol;
}

}  // namespace eyewall::stormfix::testing
