#include "solvers/leg/profiles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

using test_support::lines_of;
using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

// 6 radii of 1.5 km from 0, 24 azimuths of 15 degrees (the whole circle), 4 levels of
// 0.5 km from the surface.
const StormGrid kGrid{6, 24, 4, 1.5, 15.0, 0.5, 0.0f, 0.0f, 0.0f};

float rho(std::int32_t k) {
    return std::exp(-0.10437052f * (kGrid.z0 + static_cast<float>(k - 1) * 0.5f));
}

// Solved fields whose u is the radius index, v the azimuth index and w the level (physical
// values times the density), reflectivity 10 j.
struct Fields {
    std::vector<float> u, v, w, dbz;
    Fields() {
        const std::size_t n = kGrid.points();
        u.resize(n);
        v.resize(n);
        w.resize(n);
        dbz.resize(n);
        for (std::int32_t k = 1; k <= kGrid.KMAX; ++k)
            for (std::int32_t j = 1; j <= kGrid.ITMAX; ++j)
                for (std::int32_t i = 1; i <= kGrid.IRMAX; ++i) {
                    const std::size_t p = kGrid.index(i, j, k);
                    u[p] = rho(k) * static_cast<float>(i);
                    v[p] = rho(k) * static_cast<float>(j);
                    w[p] = rho(k) * static_cast<float>(k);
                    dbz[p] = 10.0f * static_cast<float>(j);
                }
    }
};

ProfileSettings settings(std::int32_t selector) {
    ProfileSettings s;
    s.flight_id = "030611H1";
    s.atcf_number = 9;
    s.window = {{21, 30, 0}, {22, 15, 30}};
    s.centre = {21, 52, 45};
    s.OLAT = 25.5f;
    s.OLON = -80.25f;
    s.aziin = 120.0f;
    s.aziout = 300.0f;
    s.selector = selector;
    return s;
}

std::size_t at(std::int32_t i, std::int32_t leg, std::int32_t k) {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(kGrid.IRMAX) *
               (static_cast<std::size_t>(leg - 1) + 2 * static_cast<std::size_t>(k - 1));
}

TEST(Inorout, WeightsOfTheWorkedTrackPointsAndTheWrap) {
    ScratchDir dir;
    // r = 4.0: nodes 3 (3.0 km, weight 1) and 4 (4.5 km, weight 2); az = 352: azimuths 24
    // (345, weight 1/7) and 1 (360, weight 1/8).  Outbound: r = 3.0 exactly (node 3 weight
    // 100) at az = 30 exactly (azimuth 3, weight 100).  Flags 0 and 3 are skipped.
    write_text("inoutradazi.txt",
               "1    4.00  352.00 21 3000\n"
               "2    3.00   30.00 21 3100\n"
               "0    1.00   10.00 21 3200\n"
               "3    1.00   10.00 21 3300\n");
    Fields f;
    std::ostringstream out;
    const LegProfiles p = inorout(kGrid, f.u, f.v, f.w, f.dbz, settings(3), out);
    const float wa1 = 1.0f / 7.0f, wa2 = 1.0f / 8.0f;
    const float v_in = (wa1 * 24.0f + wa2 * 1.0f) / (wa1 + wa2);
    for (std::int32_t k = 1; k <= 4; ++k) {
        for (std::int32_t node : {3, 4}) {
            // Density weighted in the wind-file profiles; each node its own radius index.
            EXPECT_NEAR(p.u3[at(node, 1, k)], rho(k) * node, 1e-5);
            EXPECT_NEAR(p.v3[at(node, 1, k)], rho(k) * v_in, 1e-4);
            EXPECT_NEAR(p.w3[at(node, 1, k)], rho(k) * k, 1e-5);
            EXPECT_NEAR(p.dbz3[at(node, 1, k)], 10.0f * v_in, 1e-3);
        }
        EXPECT_EQ(p.u3[at(2, 1, k)], kGridMissing);
        EXPECT_EQ(p.dbz3[at(5, 1, k)], kGridMissing);
        // Outbound: node 3 carries azimuth 3 with weight 100 x 100 and azimuth 4 with
        // 100 x 1/15; node 4 the same azimuths with the weight 1/1.5.
        const float v_out = (100.0f * 3.0f + (1.0f / 15.0f) * 4.0f) / (100.0f + 1.0f / 15.0f);
        EXPECT_NEAR(p.v3[at(3, 2, k)], rho(k) * v_out, 1e-4);
        EXPECT_NEAR(p.v3[at(4, 2, k)], rho(k) * v_out, 1e-4);
        EXPECT_EQ(p.u3[at(1, 2, k)], kGridMissing);  // flags 0 and 3 add nothing
    }
    const std::string listing = read_text("fort.96");
    EXPECT_NE(listing.find(" Inbound leg tangential velocity m/s"), std::string::npos);
    EXPECT_NE(listing.find(" Outbound leg reflectivity dBZ"), std::string::npos);
}

TEST(Inorout, TextLayoutAndSelector) {
    for (std::int32_t selector : {1, 2, 3}) {
        ScratchDir dir;
        write_text("inoutradazi.txt", "1    4.00  352.00 21 3000\n");
        Fields f;
        std::ostringstream out;
        (void)inorout(kGrid, f.u, f.v, f.w, f.dbz, settings(selector), out);
        const std::string in = "AL09_200306112130_inbound_profile.txt";
        const std::string ob = "AL09_200306112130_outbound_profile.txt";
        EXPECT_EQ(std::filesystem::exists(in), selector != 2);
        EXPECT_EQ(std::filesystem::exists(ob), selector != 1);
        EXPECT_TRUE(std::filesystem::exists("fort.96"));
        if (selector != 3) continue;
        const std::vector<std::string> text = lines_of(read_text(in));
        // 13 head lines, the knot range, ceil(6 radii x 3 levels / 10) = 2 data lines.
        ASSERT_EQ(text.size(), 16u);
        const std::vector<std::string> head(text.begin(), text.begin() + 13);
        EXPECT_EQ(head, (std::vector<std::string>{
                            "AL092003", "2003 06 11 2130 BEGIN TIME",
                            "2003 06 11 2152 COMPOSITE TIME", "2003 06 11 2215 END TIME",
                            "INBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS",
                            " 120.0 AVERAGE AZIMUTH FROM STORM CENTER",
                            " 25.500  -80.250 LATITUDE AND LONGITUDE OF STORM CENTER",
                            "0.8100 RADIAL RESOLUTION IN NM", "1640.8 VERTICAL RESOLUTION IN FT",
                            "0.0000 STARTING RADIUS IN NM", "1640.8 STARTING HEIGHT IN FT",
                            "   6   3 IMAX,KMAX WHERE FILE IS READ AS "
                            "((WINDSPEED(I,K),K=1,KMAX),I=1,IMAX)",
                            "IMAX AND KMAX ARE RADIAL AND VERTICAL DIMENSIONS, RESPECTIVELY"}));
        // Radii 1, 2, 5, 6 have no value; 3 and 4 the speed in knots of levels 2 to 4.
        std::vector<float> speeds;
        float top = -999.0f, bottom = 999.0f;
        for (std::int32_t i = 1; i <= 6; ++i)
            for (std::int32_t k = 1; k <= 4; ++k) {
                float s = -9999.0f;
                if (i == 3 || i == 4) {
                    const float v = (24.0f / 7.0f + 1.0f / 8.0f) / (1.0f / 7.0f + 1.0f / 8.0f);
                    s = std::sqrt(static_cast<float>(i * i) + v * v) * 1.944f;
                    top = std::max(top, s);
                    bottom = std::min(bottom, s);
                }
                if (k >= 2) speeds.push_back(s);
            }
        EXPECT_EQ(text[13].substr(16), " MAX,MIN,WINDSPEED IN KNOTS");
        EXPECT_NEAR(std::stof(text[13].substr(0, 8)), top, 0.01);
        EXPECT_NEAR(std::stof(text[13].substr(8, 8)), bottom, 0.01);
        std::vector<float> written;
        for (std::size_t l = 14; l < text.size(); ++l) {
            std::istringstream in(text[l]);
            for (float x; in >> x;) written.push_back(x);
        }
        ASSERT_EQ(written.size(), speeds.size());
        for (std::size_t l = 0; l < speeds.size(); ++l) EXPECT_NEAR(written[l], speeds[l], 0.051);
        EXPECT_EQ(text[14].size(), 70u);  // ten values of F7.1
        // The outbound leg has no track point: the range is printed as -999 and 999 and
        // every value is missing.
        const std::vector<std::string> outbound = lines_of(read_text(ob));
        EXPECT_EQ(outbound[4], "OUTBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS");
        EXPECT_EQ(outbound[5], " 300.0 AVERAGE AZIMUTH FROM STORM CENTER");
        EXPECT_EQ(outbound[13], " -999.00  999.00 MAX,MIN,WINDSPEED IN KNOTS");
        std::string ten, eight;
        for (int l = 0; l < 10; ++l) ten += "-9999.0";
        for (int l = 0; l < 8; ++l) eight += "-9999.0";
        EXPECT_EQ(std::vector<std::string>(outbound.begin() + 14, outbound.end()),
                  (std::vector<std::string>{ten, eight}));
    }
}

TEST(Inorout, KfirstAzimuthsOutsideTheGridAndTrackErrors) {
    // z0 = 0.5 km: every level in the texts; a grid of azimuths 0 .. 90 that does not
    // close the circle skips a track point at 200 degrees.
    StormGrid g{3, 7, 2, 1.0, 15.0, 0.5, 1.0f, 0.0f, 0.5f};
    ScratchDir dir;
    write_text("inoutradazi.txt", "1    2.00  200.00 213000\n");
    std::vector<float> one(g.points(), 1.0f);
    std::ostringstream out;
    const LegProfiles p = inorout(g, one, one, one, one, settings(1), out);
    for (float x : p.u3) EXPECT_EQ(x, kGridMissing);
    const std::vector<std::string> text =
        lines_of(read_text("AL09_200306112130_inbound_profile.txt"));
    EXPECT_EQ(text[10], "1640.8 STARTING HEIGHT IN FT");
    EXPECT_EQ(text[11].substr(0, 8), "   3   2");
    EXPECT_EQ(text.size(), 13u + 1u + 1u);  // 3 radii x 2 levels: one data line

    // A missing track file and a line that does not read are errors that name the file.
    std::filesystem::remove("inoutradazi.txt");
    EXPECT_THROW((void)inorout(g, one, one, one, one, settings(1), out), IoError);
    write_text("inoutradazi.txt", "1    2.00  200.00 213000\nx 1 2\n");
    try {
        (void)inorout(g, one, one, one, one, settings(1), out);
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("inoutradazi.txt, line 2"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace eyewall::leg_solver
