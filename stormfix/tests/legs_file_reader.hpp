// "radar_legs.dat" read back as the job-file editor reads it, for the centre finders' tests:
// the centre time (line 5, hhmmss), then the first two values of lines 6 to 10.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/fortran_read.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix::testing {

struct Legs {
    int centre_seconds = 0;
    float lat = 0, lon = 0, aziin = 0, aziout = 0, u = 0, v = 0, wc_lat = 0, wc_lon = 0;
};

inline Legs read_legs(const std::filesystem::path& file) {
    const std::vector<std::string> l = test_support::lines_of(test_support::read_text(file));
    EXPECT_EQ(l.size(), 10u);
    Legs g;
    if (l.size() != 10u) return g;
    std::int32_t h = 0, m = 0, s = 0;
    float track = 0;
    EXPECT_TRUE(fortran::read_formatted(l[4], "(3i2)", {&h, &m, &s}));
    g.centre_seconds = 3600 * h + 60 * m + s;
    EXPECT_TRUE(fortran::read_list(l[5], {&g.lat, &g.lon}));
    EXPECT_TRUE(fortran::read_list(l[6], {&track, &g.aziin}));
    EXPECT_TRUE(fortran::read_list(l[7], {&track, &g.aziout}));
    EXPECT_TRUE(fortran::read_list(l[8], {&g.u, &g.v}));
    EXPECT_TRUE(fortran::read_list(l[9], {&g.wc_lat, &g.wc_lon}));
    return g;
}

}  // namespace eyewall::stormfix::testing
