// The track reader under damaged input: lines of a small seed corpus cut, with characters
// changed, and with absurd numbers put in their fields.  Every damaged file either reads
// as points whose radius and azimuth are finite numbers the layout holds, or is refused
// with an InputError naming the file and the line; nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/leg/profiles.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

const std::vector<std::string> kSeeds = {
    "0   40.00   10.00 213000", "1   30.00   45.00 213500", "1    6.20  179.10 2135 0",
    "2    0.50  225.00 214500", "2   29.50  225.00 2145 5", "0   40.00  300.00 215500",
};

const std::vector<std::string> kAbsurd = {"nan", "-nan", "inf", "1e30", "9+1002", "-1e9",
                                          "1.5.2", "  ", "+", "1d400"};

std::string damage(std::string line, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::size_t> at(0, line.size() - 1);
    switch (kind(rng)) {
        case 0:  // cut
            return line.substr(0, at(rng));
        case 1: {  // one character changed
            const char chars[] = " 0123456789.-+eEdDnaix\t";
            std::uniform_int_distribution<std::size_t> c(0, sizeof chars - 2);
            line[at(rng)] = chars[c(rng)];
            return line;
        }
        case 2: {  // an absurd number in the radius or azimuth field
            std::uniform_int_distribution<std::size_t> which(0, kAbsurd.size() - 1);
            std::string v = kAbsurd[which(rng)];
            v = std::string(8 - std::min<std::size_t>(8, v.size()), ' ') + v.substr(0, 8);
            line.replace(std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 1 : 9, 8, v);
            return line;
        }
        default:  // a field blanked
            line.replace(std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 1 : 9, 8,
                         std::string(8, ' '));
            return line;
    }
}

TEST(TrackFuzz, DamagedTracksReadAsSoundPointsOrAreRefusedNamingTheLine) {
    test_support::ScratchDir dir;
    std::mt19937 rng(2026);
    int refused = 0, read = 0;
    for (int trial = 0; trial < 600; ++trial) {
        std::vector<std::string> lines = kSeeds;
        const std::size_t victim = std::uniform_int_distribution<std::size_t>(0, 5)(rng);
        lines[victim] = damage(lines[victim], rng);
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        test_support::write_text("track.txt", text);
        try {
            const std::vector<TrackPoint> points = read_track("track.txt");
            ++read;
            ASSERT_EQ(points.size(), lines.size()) << text;
            for (const TrackPoint& p : points) {
                ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.az)) << text;
                ASSERT_LE(std::fabs(p.r), 99999.99f) << text;
                ASSERT_LE(std::fabs(p.az), 99999.99f) << text;
            }
        } catch (const InputError& e) {
            ++refused;
            ASSERT_NE(std::string(e.what()).find("track.txt, line " + std::to_string(victim + 1)),
                      std::string::npos)
                << e.what() << "\n" << text;
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(read, 20);
}

}  // namespace
}  // namespace eyewall::leg_solver
