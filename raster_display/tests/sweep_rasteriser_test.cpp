#include "raster_display/sweep_rasteriser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::raster_display {
namespace {

// A sweep held in vectors, with one value per (ray, gate).
struct Fan {
    std::vector<std::array<float, 2>> azel;
    std::vector<float> gates;  // gate fastest
    std::vector<float> ranges;
    int ld2 = 0;
    int gate_count = 0;

    Fan(std::vector<float> azimuths, float elevation, std::vector<float> gate_ranges, int dim)
        : ranges(std::move(gate_ranges)), ld2(dim), gate_count(static_cast<int>(ranges.size())) {
        for (float a : azimuths) azel.push_back({a, elevation});
        gates.assign(static_cast<std::size_t>(ld2) * azel.size(), 0.0f);
    }
    float& at(int ray, int gate) {  // both from 0
        return gates[static_cast<std::size_t>(ray) * static_cast<std::size_t>(ld2) +
                     static_cast<std::size_t>(gate)];
    }
    SweepFan view() const {
        return SweepFan{azel, gates, ld2, gate_count, static_cast<int>(azel.size()), ranges};
    }
};

struct Raster {
    int nx, ny;
    float dx, dy;
    std::vector<std::int16_t> cells;
    Raster(int nx_, int ny_, float d)
        : nx(nx_), ny(ny_), dx(d), dy(d), cells(static_cast<std::size_t>(nx_ * ny_), 1234) {}
    TenthsRaster view() { return TenthsRaster{cells, nx, ny, nx, ny, dx, dy}; }
    std::int16_t at(int i, int j) const {  // from 1
        return cells[static_cast<std::size_t>((j - 1) * nx + (i - 1))];
    }
};

std::vector<float> even_ranges(int count, float first, float spacing) {
    std::vector<float> r;
    for (int g = 0; g < count; ++g) r.push_back(first + spacing * static_cast<float>(g));
    return r;
}

std::int32_t paint(Fan& fan, Raster& raster, const ConvtSettings& s,
                   std::string* messages = nullptr) {
    std::ostringstream msg;
    TenthsRaster view = raster.view();
    const std::int32_t status = solo_convt(s, fan.view(), view, msg);
    if (messages) *messages = msg.str();
    return status;
}

// ---------------------------------------------------------------- get_radii and wedgint

TEST(GetRadii, NearestAndFarthestDistancesByOutcode) {
    struct Case {
        float xr, yr, rmin, rmax;
    };
    // The rectangle 0..10 x 0..4 (nx 10, ny 4, cells of 1 km).
    const Case cases[] = {
        {2, 1, 0, std::hypot(8.0f, 3.0f)},       // inside
        {-3, 1, 3, std::hypot(13.0f, 3.0f)},     // left
        {13, 2, 3, std::hypot(13.0f, 2.0f)},     // right
        {5, -2, 2, std::hypot(5.0f, 6.0f)},      // below
        {1, 7, 3, std::hypot(9.0f, 7.0f)},       // above
        {-3, -4, 5, std::hypot(13.0f, 8.0f)},    // below left
        {14, -3, 5, std::hypot(14.0f, 7.0f)},    // below right
        {-6, 12, 10, std::hypot(16.0f, 12.0f)},  // above left
        {13, 8, 5, std::hypot(13.0f, 8.0f)},     // above right
    };
    for (const Case& c : cases) {
        const RangeBounds b = get_radii(10, 4, c.xr, c.yr, 1.0f, 1.0f);
        EXPECT_NEAR(b.rmin, c.rmin, 1e-5f) << c.xr << "," << c.yr;
        EXPECT_NEAR(b.rmax, c.rmax, 1e-5f) << c.xr << "," << c.yr;
    }
}

constexpr float kRad = 0.017453292f;

TEST(Wedgint, RowsThroughAWedgeAndItsArc) {
    // Radar at (0, 0), R = 10; wedge from 30 to 60 degrees (counter-clockwise from east).
    const float a1 = 30 * kRad, a2 = 60 * kRad;
    // Row y = 3 crosses both rays: x from 3/tan 60 to 3/tan 30.
    RowSpan s = wedgint(3.0f, 10.0f, 0.0f, 0.0f, a1, a2);
    EXPECT_EQ(s.n, 2);
    EXPECT_NEAR(s.xlo, 3.0f / std::tan(60 * kRad), 1e-4f);
    EXPECT_NEAR(s.xhi, 3.0f / std::tan(30 * kRad), 1e-4f);
    // Row y = 7 is above the 30-degree ray's end (y = 5): from the 60-degree ray to the arc.
    s = wedgint(7.0f, 10.0f, 0.0f, 0.0f, a1, a2);
    EXPECT_EQ(s.n, 2);
    EXPECT_NEAR(s.xlo, 7.0f / std::tan(60 * kRad), 1e-4f);
    EXPECT_NEAR(s.xhi, std::sqrt(100.0f - 49.0f), 1e-4f);
    // Row y = 11 misses the range circle.
    EXPECT_EQ(wedgint(11.0f, 10.0f, 0.0f, 0.0f, a1, a2).n, 0);
    // Row y = -1 is on the other side of the radar: no crossing of either ray, and the
    // ends of both rays lie on one side; nothing.
    s = wedgint(-1.0f, 10.0f, 0.0f, 0.0f, a1, a2);
    EXPECT_LE(s.n, 1);
}

TEST(Wedgint, RayLyingOnTheRowGivesItsOwnInterval) {
    // A ray due west (180 degrees: sine exactly 0 only for angle 0 in floats, so use 0).
    const RowSpan s = wedgint(5.0f, 10.0f, 2.0f, 5.0f, 0.0f, 20 * kRad);
    EXPECT_EQ(s.n, 2);
    EXPECT_FLOAT_EQ(s.xlo, 2.0f);
    EXPECT_FLOAT_EQ(s.xhi, 12.0f);
}

TEST(Wedgint, WideWedgeTakesTheWholeChord) {
    // Rays at 10 and 170 degrees; the row y = 9 lies above both ray ends (y = 1.74),
    // inside the wedge: the whole chord of the circle.
    const RowSpan s = wedgint(9.0f, 10.0f, 0.0f, 0.0f, 10 * kRad, 170 * kRad);
    EXPECT_EQ(s.n, 2);
    EXPECT_NEAR(s.xlo, -std::sqrt(19.0f), 1e-4f);
    EXPECT_NEAR(s.xhi, std::sqrt(19.0f), 1e-4f);
}

// ---------------------------------------------------------------- solo_convt on a fan

// What an independent rasterisation expects of a cell: the value of the gate nearest in
// slant range on the ray nearest in angle, -9999 where no gate applies, nullopt where the
// cell lies too near a tie (midway between two rays or gates, the first gate, the range
// limit) for the comparison to be fair.  Also left out: cells whose centre lies within
// 0.15 km of a ray (the rows of a wedge take every cell whose centre is within half a
// cell of it, so near the radar, where wedges are narrower than a cell, several wedges
// paint one cell and the larger magnitude wins), and the bottom and top rows, whose row
// position yr + ((j - 0.5) dy - yr) may round just outside the box of cell centres.
struct Reference {
    const Fan& fan;
    float xr, yr, dx, dy, R, elevation, floor;
    float azimuth0, spacing;  // rays at azimuth0 + k spacing, all around
    float gate0, gate_spacing;
    float rmax;

    std::optional<std::int16_t> expect(int i, int j, int ny) const {
        if (j == 1 || j == ny) return std::nullopt;
        const double x = (i - 0.5) * dx - xr;
        const double y = (j - 0.5) * dy - yr;
        const double r = std::hypot(x, y) / std::cos(elevation * 0.017453292);
        if (std::fabs(r - R) < 0.02) return std::nullopt;
        if (r > R) return kRasterMissing;
        // The range table reaches the raster's farthest corner in horizontal distance; a
        // slant range beyond it finds no gate.
        if (std::fabs(r - rmax) < 0.12) return std::nullopt;
        if (r > rmax) return kRasterMissing;
        const double step = std::min(dx, dy);
        if (r < gate0 - step - 0.02) return kRasterMissing;
        if (r < gate0 + step + 0.02) return std::nullopt;
        // Nearest gate (the table never reaches past the second-to-last one).
        const double gpos = (r - gate0) / gate_spacing;
        if (std::fabs(gpos - std::floor(gpos) - 0.5) < 0.02) return std::nullopt;
        const int gate = std::min(static_cast<int>(std::lround(gpos)), fan.gate_count - 2);
        // Nearest ray: compass bearing of the cell.
        double bearing = std::fmod(90.0 - std::atan2(y, x) / 0.017453292 + 720.0, 360.0);
        const double rpos = (bearing - azimuth0) / spacing;
        const double frac = rpos - std::floor(rpos);
        if (std::fabs(frac - 0.5) < 0.02) return std::nullopt;
        const double to_ray = std::min(frac, 1.0 - frac) * spacing * 0.017453292;
        if (std::hypot(x, y) * std::sin(to_ray) < 0.15) return std::nullopt;
        const int rays = static_cast<int>(fan.azel.size());
        const int ray = ((static_cast<int>(std::lround(rpos)) % rays) + rays) % rays;
        const float v = fan.gates[static_cast<std::size_t>(ray * fan.ld2 + gate)];
        if (!(v > floor)) return kRasterMissing;
        return static_cast<std::int16_t>(std::trunc(v * 10.0f));
    }
};

struct FanCase {
    const char* name;
    float elevation;
    float azimuth0;
};

class SoloConvtFan : public ::testing::TestWithParam<FanCase> {};

TEST_P(SoloConvtFan, MatchesAnIndependentRasterisation) {
    const FanCase& c = GetParam();
    const int rays = 72;
    const float spacing = 5.0f;
    std::vector<float> az;
    for (int k = 0; k < rays; ++k) az.push_back(std::fmod(c.azimuth0 + spacing * k, 360.0f));
    Fan fan(az, c.elevation, even_ranges(100, 0.5f, 0.5f), 128);
    for (int k = 0; k < rays; ++k)
        for (int g = 0; g < fan.gate_count; ++g)
            fan.at(k, g) = (static_cast<float>(k * 100 + g) + 0.5f) / 10.0f;
    // Removed velocities (below the floor) and the last gate, which must never show.
    for (int g = 10; g <= 20; ++g) fan.at(5, g) = -999.9f;
    for (int g = 30; g <= 35; ++g) fan.at(40, g) = -888.88f;
    for (int k = 0; k < rays; ++k) fan.at(k, fan.gate_count - 1) = 3000.05f;

    Raster raster(200, 100, 0.2f);
    const ConvtSettings s{2, 20.0f, 5.0f, fan.ranges.back(), 0, -888.8f};
    std::string messages;
    ASSERT_EQ(paint(fan, raster, s, &messages), 0);
    EXPECT_EQ(messages, " Began convt.\n");

    const Reference ref{
        fan,     20.0f,      5.0f,    0.2f, 0.2f, fan.ranges.back(),       c.elevation,
        -888.8f, c.azimuth0, spacing, 0.5f, 0.5f, std::hypot(20.0f, 15.0f)};
    int compared = 0;
    int painted = 0;
    for (int j = 1; j <= raster.ny; ++j)
        for (int i = 1; i <= raster.nx; ++i) {
            const std::int16_t got = raster.at(i, j);
            ASSERT_NE(got, 30000) << "the last gate was painted at " << i << "," << j;
            if (got != kRasterMissing) ++painted;
            const auto want = ref.expect(i, j, raster.ny);
            if (!want) continue;
            ++compared;
            ASSERT_EQ(got, *want) << "cell " << i << "," << j;
        }
    EXPECT_GT(compared, raster.nx * raster.ny / 2);
    EXPECT_GT(painted, raster.nx * raster.ny / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoloConvtFan,
                         ::testing::Values(FanCase{"level", 0.0f, 2.5f},
                                           FanCase{"tilted_30", 30.0f, 1.0f},
                                           FanCase{"rays_on_the_axes", 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small sweep for the edge cases: radar in the middle of a 20 x 20 km raster of cells
// fine enough (50 m) that a cell's centre lies within 0.35 degrees of any bearing asked
// for at 6 km.
struct Small {
    Fan fan;
    Raster raster{400, 400, 0.05f};
    ConvtSettings settings;
    explicit Small(std::vector<float> az, int mode = 2, float floor = -888.8f)
        : fan(std::move(az), 0.0f, even_ranges(40, 0.25f, 0.25f), 64) {
        settings = ConvtSettings{mode, 10.0f, 10.0f, fan.ranges.back(), 0, floor};
    }
    void fill_ray(int ray, float v) {
        for (int g = 0; g < fan.gate_count; ++g) fan.at(ray, g) = v;
    }
    // The cell at compass bearing b (degrees) and horizontal range r (km) from the radar.
    std::int16_t at_bearing(float b, float r) const {
        const float x = 10.0f + r * std::sin(b * kRad);
        const float y = 10.0f + r * std::cos(b * kRad);
        return raster.at(static_cast<int>(x / 0.05f) + 1, static_cast<int>(y / 0.05f) + 1);
    }
    int painted() const {
        int n = 0;
        for (std::int16_t c : raster.cells) n += c != kRasterMissing;
        return n;
    }
};

TEST(SoloConvt, RaysMoreThanTenDegreesApartPaintNothing) {
    Small s({0.0f, 20.0f, 40.0f, 100.0f});
    for (int k = 0; k < 4; ++k) s.fill_ray(k, 12.0f);
    std::string messages;
    EXPECT_EQ(paint(s.fan, s.raster, s.settings, &messages), 0);
    EXPECT_EQ(s.painted(), 0);
    EXPECT_EQ(messages, " Began convt.\n");
}

TEST(SoloConvt, RaysAcrossNorthFormAWedge) {
    Small s({359.5f, 0.5f});
    s.fill_ray(0, 11.0f);
    s.fill_ray(1, -22.0f);
    ASSERT_EQ(paint(s.fan, s.raster, s.settings), 0);
    EXPECT_EQ(s.at_bearing(359.7f, 9.0f), 110);
    EXPECT_EQ(s.at_bearing(0.3f, 9.0f), -220);
    EXPECT_EQ(s.at_bearing(90.0f, 5.0f), kRasterMissing);
    EXPECT_EQ(s.at_bearing(180.0f, 5.0f), kRasterMissing);
}

TEST(SoloConvt, OneRayOrRaysWithinAThousandthOfARadianPaintNothing) {
    Small one({45.0f});
    one.fill_ray(0, 5.0f);
    EXPECT_EQ(paint(one.fan, one.raster, one.settings), 0);
    EXPECT_EQ(one.painted(), 0);

    // 30 and 30.04 degrees are 0.0007 rad apart: no wedge, and the second ray becomes the
    // previous one, so the wedge to 33 degrees starts at 30.04 and takes its values.
    Small close({30.0f, 30.04f, 33.0f});
    close.fill_ray(0, 7.0f);
    close.fill_ray(1, 8.0f);
    close.fill_ray(2, 9.0f);
    ASSERT_EQ(paint(close.fan, close.raster, close.settings), 0);
    EXPECT_EQ(close.at_bearing(31.0f, 6.0f), 80);
    EXPECT_EQ(close.at_bearing(32.5f, 6.0f), 90);
}

TEST(SoloConvt, OverlappingWedgesKeepTheLargerMagnitudeOrReflectivity) {
    // Rays at 10, 14, 12 degrees: the wedges 10-14 and 14-12 overlap between 12 and 14.
    // At 12.5 degrees the first wedge gives the 14-degree ray, the second the 12-degree one.
    for (int mode : {2, 1}) {
        Small s({10.0f, 14.0f, 12.0f}, mode, mode == 1 ? -100.0f : -888.8f);
        s.fill_ray(0, 20.0f);
        s.fill_ray(1, mode == 1 ? 35.7f : -30.0f);
        s.fill_ray(2, mode == 1 ? 50.2f : 20.0f);
        ASSERT_EQ(paint(s.fan, s.raster, s.settings), 0);
        EXPECT_EQ(s.at_bearing(12.5f, 6.0f), mode == 1 ? 500 : -300) << "mode " << mode;
    }
    // Reflectivity of 0 dBZ or less clears a cell an earlier wedge painted, and a value
    // below the floor is raised to it (and so clears as well).
    for (float low : {0.0f, -150.0f}) {
        Small s({10.0f, 14.0f, 12.0f}, 1, -100.0f);
        s.fill_ray(0, 20.0f);
        s.fill_ray(1, 35.7f);
        s.fill_ray(2, low);
        ASSERT_EQ(paint(s.fan, s.raster, s.settings), 0);
        EXPECT_EQ(s.at_bearing(12.5f, 6.0f), kRasterMissing) << low;
        EXPECT_EQ(s.at_bearing(13.8f, 6.0f), 350) << low;  // only the 14-degree ray near
    }
}

TEST(SoloConvt, GatesWithoutRangeAreNeverTheInnerGate) {
    Small s({0.0f, 5.0f});
    // Gates every 0.25 km; gate 20 (5.0 km) has no range.
    s.fan.ranges[19] = 999.9f;
    for (int k = 0; k < 2; ++k)
        for (int g = 0; g < s.fan.gate_count; ++g)
            s.fan.at(k, g) = g == 19 ? 77.7f : static_cast<float>(g + 1);
    ASSERT_EQ(paint(s.fan, s.raster, s.settings), 0);
    for (std::int16_t c : s.raster.cells) ASSERT_NE(c, 777);
    EXPECT_EQ(s.at_bearing(2.5f, 5.05f), kRasterMissing);
    EXPECT_EQ(s.at_bearing(2.5f, 3.0f), 120);  // gate 12 at 3.0 km
    EXPECT_EQ(s.at_bearing(2.5f, 6.0f), 240);  // gate 24 at 6.0 km
}

TEST(SoloConvt, CellsBeyondTheMaximumRangeStayEmpty) {
    Small s({0.0f, 5.0f});
    s.fill_ray(0, 3.0f);
    s.fill_ray(1, 3.0f);
    s.settings.max_range = 4.0f;
    ASSERT_EQ(paint(s.fan, s.raster, s.settings), 0);
    EXPECT_EQ(s.at_bearing(2.5f, 3.8f), 30);
    EXPECT_EQ(s.at_bearing(2.5f, 4.3f), kRasterMissing);
}

TEST(SoloConvt, RefusesSpansSmallerThanTheirExtents) {
    Small s({0.0f, 5.0f});
    std::ostringstream msg;
    SweepFan fan = s.fan.view();
    TenthsRaster r = s.raster.view();
    fan.gate_count = 961;
    EXPECT_THROW(solo_convt(s.settings, fan, r, msg), InputError);
    fan = s.fan.view();
    fan.ray_count = 3;
    EXPECT_THROW(solo_convt(s.settings, fan, r, msg), InputError);
    fan = s.fan.view();
    r.ny = 401;
    EXPECT_THROW(solo_convt(s.settings, fan, r, msg), InputError);
}

}  // namespace
}  // namespace eyewall::raster_display
