// The leg reader locates a ray's gates only as far as anything reads them: its measured
// gates, the most gates seen on any ray, the near-aircraft gates.  A sweep whose later rays
// carry more gates than its first makes the edits reach beyond what the first rays were
// located to; those columns are located in full before the edits read them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "first_pass/leg/sweepin_state.hpp"

namespace eyewall::first_pass::leg {
namespace {

// A 21 x 21 x 3 guess grid, 2 km apart, with a uniform wind.
FirstGuess uniform_guess() {
    FirstGuess g;
    g.grid = analysis_files::GridSpec{21, 21, 3, 2.0f, 2.0f, 1.0f, 21.0f, 21.0f, 0.5f, 0.0f};
    g.OLAT = 20.0f;
    g.OLON = -70.0f;
    g.fields.imax = 21;
    g.fields.jmax = 21;
    g.fields.kmax = 3;
    const std::size_t n = g.grid.points();
    g.fields.u.assign(n, 12.0f);
    g.fields.v.assign(n, -4.0f);
    g.fields.w.assign(n, 0.0f);
    return g;
}

struct Reader {
    FirstGuess guess = uniform_guess();
    FirstPassRecords records;
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    std::unique_ptr<ReaderState> s;
    std::unique_ptr<SweepBuffers> b = std::make_unique<SweepBuffers>();

    Reader() {
        SweepinSettings settings;
        settings.guess = &guess;
        settings.ustorm = 3.0f;
        settings.vstorm = 2.0f;
        settings.center_time = 3600.0f;
        s = std::make_unique<ReaderState>(settings, records, io);
        s->arrays = std::make_unique<ReaderState::SweepArrays>();
        s->rays = std::make_unique<radar_input::RayRecords>();
        for (std::size_t g = 0; g < s->rdtaiin.size(); ++g) {
            s->rdtaiin[g] = 0.5f + 0.15f * static_cast<float>(g);  // km
        }
    }
    // Locates a ray of `gates` gates read, velocities on the first `measured`, into `column`.
    void locate(int column, const RayPosition& where, int gates, int measured) {
        std::vector<float> velocity(kMaxBins, kVelocityFill);
        for (int g = 0; g < measured; ++g) velocity[static_cast<std::size_t>(g)] = 5.0f;
        s->rays->tape.nbins = gates;
        locate_ray(*s, *b, column, where, velocity);
    }
    // Gates 1..gates of column `column` of zrsweep against a location of the whole ray.
    bool heights_are_a_full_location(int column, const RayPosition& where, int gates) {
        locate_gates(*s, where, kMaxBins);
        return std::memcmp(s->arrays->zrsweep.ray(column).data(), s->gz.data(),
                           static_cast<std::size_t>(gates) * sizeof(float)) == 0;
    }
};

TEST(LegSweepinHeights, AnEditReachingPastTheLocatedGatesSeesAFullLocation) {
    Reader r;
    const RayPosition first{3590.0f, 20.05f, -70.3f, 3000.0f, -18.0f, 95.0f};
    const RayPosition second{3591.0f, 20.05f, -70.29f, 3010.0f, 22.0f, 275.0f};
    // Ray 1 reads 150 gates with velocities on 120: located to the 200 near-aircraft gates.
    r.locate(1, first, 150, 120);
    EXPECT_EQ(r.s->arrays->located[0], kNearAircraftGates);
    // Ray 2 reads 900 gates, velocities on 700: located to 900.
    r.locate(2, second, 900, 700);
    EXPECT_EQ(r.s->arrays->located[1], 900);
    EXPECT_TRUE(r.heights_are_a_full_location(1, first, kNearAircraftGates));

    // An edit reaching 150 gates is within both: nothing is located again.
    reach_heights(*r.s, 2, 150);
    EXPECT_EQ(r.s->arrays->located[0], kNearAircraftGates);
    // One reaching 900 gates takes ray 1 beyond its located gates: its column is located in
    // full; ray 2 already reaches 900.
    reach_heights(*r.s, 2, 900);
    EXPECT_EQ(r.s->arrays->located[0], kMaxBins);
    EXPECT_EQ(r.s->arrays->located[1], 900);
    EXPECT_TRUE(r.heights_are_a_full_location(1, first, kMaxBins));
    EXPECT_TRUE(r.heights_are_a_full_location(2, second, 900));
    // The heights are those of a ray looking down and up: a partial location would leave
    // 0 km beyond gate 200 of ray 1.
    EXPECT_LT(r.s->arrays->zrsweep(800, 1), 0.0f);
    EXPECT_GT(r.s->arrays->zrsweep(800, 2), 3.0f);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
