// superob_maker's parts: the minute clock `datetime`, the bin grid, and the direct binning
// against the plain loop over all bins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "tools/superob/bin_grid.hpp"
#include "tools/superob/datetime.hpp"
#include "tools/superob/superob_pass.hpp"

namespace eyewall::tools::superob::testing {
namespace {

TEST(Datetime, CarriesMinutesIntoDaysMonthsAndYears) {
    struct Case {
        MinuteStamp in;
        MinuteStamp out;
    };
    // {year, month, day, hour, minute, second, name hour}
    const Case cases[] = {
        {{2009, 8, 31, 23, 60, 0, 0}, {2009, 9, 1, 0, 0, 0, 24}},
        {{2009, 12, 31, 23, 60, 0, 0}, {2010, 1, 1, 0, 0, 0, 24}},
        {{2004, 2, 28, 23, 60, 0, 0}, {2004, 2, 29, 0, 0, 0, 24}},
        {{2003, 2, 28, 23, 60, 0, 0}, {2003, 3, 1, 0, 0, 0, 24}},
        {{2009, 4, 30, 22, 125, 70, 0}, {2009, 5, 1, 0, 6, 10, 24}},
        {{2009, 8, 23, 11, 59, 0, 0}, {2009, 8, 23, 11, 59, 0, 11}},
        {{2009, 8, 23, 25, 1, 1, 0}, {2009, 8, 24, 1, 1, 1, 25}},
        {{2009, 3, 1, 0, -1, 0, 0}, {2009, 2, 28, 23, 59, 0, -1}},
        {{2010, 1, 1, 0, 0, -1, 0}, {2009, 12, 31, 23, 59, 59, -1}},
        {{2009, 8, 23, 12, 60 * 24 * 40, 0, 0}, {2009, 10, 2, 12, 0, 0, 972}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.month << "/" << c.in.day << " " << c.in.hour
                                          << ":" << c.in.minute << ":" << c.in.second);
        EXPECT_EQ(normalised(c.in), c.out);
    }
}

SuperobSettings settings(float mindis, float maxdis, float ddis, float dazm, float threshold_a) {
    SuperobSettings s;
    s.mindis = mindis;
    s.maxdis = maxdis;
    s.ddis = ddis;
    s.dazm = dazm;
    s.threshold_a = threshold_a;
    return s;
}

TEST(BinGrid, SectorsRingsAndTheHeightCut) {
    // Sectors wider than 89 degrees are 89: four of them.
    const BinGrid wide(settings(0.0f, 4.0f, 10.0f, 120.0f, 120.0f), nullptr);
    ASSERT_EQ(wide.size(), 4);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(wide.bin(b).angle, 89.0f * static_cast<float>(b));
        EXPECT_EQ(wide.bin(b).half_angle, 44.5f);
        EXPECT_EQ(wide.bin(b).range, 5.0f);
    }
    // A single ring takes the innermost width.
    const BinGrid single(settings(2.0f, 2.0f, 4.0f, 5.0f, 30.0f), nullptr);
    ASSERT_EQ(single.size(), 12);
    EXPECT_EQ(single.bin(11).angle, 330.0f);
    EXPECT_EQ(single.bin(0).range, 4.0f);
    EXPECT_EQ(single.bin(0).half_range, 2.0f);
    // Two rings of 30 km: the outer one (centre 45 km) keeps only the sectors whose centre
    // lies between 10 km below and 25 km above the aircraft.
    std::ostringstream out;
    const BinGrid cut(settings(0.0f, 30.0f, 30.0f, 30.0f, 90.0f), &out);
    std::vector<float> outer;
    for (const SuperobBin& b : cut.bins()) {
        if (b.range == 45.0f) outer.push_back(b.angle);
    }
    EXPECT_EQ(outer, (std::vector<float>{60.0f, 90.0f, 270.0f, 300.0f}));
    EXPECT_NE(out.str().find(" alpha after,j,nr =    30.0000000               2           2\n"),
              std::string::npos);
}

// The plain loop over all bins, as the program has always binned.
std::vector<std::vector<std::int32_t>> all_bins_loop(const BinGrid& grid,
                                                     const std::vector<ObservationRow>& rows,
                                                     const std::vector<float>& rtrack) {
    std::vector<std::vector<std::int32_t>> members(static_cast<std::size_t>(grid.size()));
    for (int b = 0; b < grid.size(); ++b) {
        for (std::size_t p = 0; p < rows.size(); ++p) {
            if (members[static_cast<std::size_t>(b)].size() >= kMostPerBin) break;
            const float da = rows[p][kAngle] - grid.bin(b).angle;
            const float dr = rtrack[p] - grid.bin(b).range;
            if (std::fabs(da) <= grid.bin(b).half_angle && std::fabs(dr) <= grid.bin(b).half_range)
                members[static_cast<std::size_t>(b)].push_back(static_cast<std::int32_t>(p));
        }
    }
    return members;
}

TEST(BinObservations, TheSameBinsInTheSameOrderAsTheLoopOverAllBins) {
    const BinGrid grid(settings(1.0f, 41.0f, 2.0f, 2.0f, 15.0f), nullptr);
    ASSERT_GT(grid.size(), 500);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-10.0f, 370.0f);
    std::uniform_real_distribution<float> range(-1.0f, 45.0f);
    std::uniform_int_distribution<int> pick(0, grid.size() - 1);
    std::vector<ObservationRow> rows;
    std::vector<float> rtrack;
    for (int p = 0; p < 5000; ++p) {
        ObservationRow row{};
        float r = range(random);
        row[kAngle] = angle(random);
        if (p % 5 == 0) {  // on the borders of a bin: in two rings or two sectors
            const SuperobBin& b = grid.bin(pick(random));
            row[kAngle] = b.angle + (p % 2 == 0 ? b.half_angle : -b.half_angle);
            r = b.range + (p % 3 == 0 ? b.half_range : 0.0f);
        }
        rows.push_back(row);
        rtrack.push_back(r);
    }
    // A crowded bin reaches the cap.
    for (int p = 0; p < 4000; ++p) {
        ObservationRow row{};
        row[kAngle] = grid.bin(7).angle;
        rows.push_back(row);
        rtrack.push_back(grid.bin(7).range);
    }
    RawObservations obs;
    obs.rows = rows;
    obs.rtrack = rtrack;
    std::vector<BinState> bins;
    bin_observations(grid, obs, bins);
    std::vector<std::vector<std::int32_t>> direct;
    for (const BinState& b : bins) direct.push_back(b.members);
    const auto plain = all_bins_loop(grid, rows, rtrack);
    EXPECT_EQ(direct, plain);
    EXPECT_EQ(direct[7].size(), static_cast<std::size_t>(kMostPerBin));
    // Observations on borders lie in two bins (or four at a corner).
    std::vector<int> bins_of(rows.size(), 0);
    for (const auto& m : direct) {
        for (std::int32_t p : m) ++bins_of[static_cast<std::size_t>(p)];
    }
    EXPECT_GT(std::count(bins_of.begin(), bins_of.end(), 2), 100);
}

}  // namespace
}  // namespace eyewall::tools::superob::testing
