// The ring interpolation on scripted sweeps: one ray's sums against an independent
// computation, the half of a ray, the gates that are never used, the gate classes, the
// azimuth wrap, the time window across midnight, a gate at the storm centre, the 13-sum
// set against the 24-sum set and the "SUMS" listing.
#include "first_pass/ring/abcd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "first_pass/common/sweep_picture.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace ts = test_support;

constexpr int kGates = 120;
constexpr int kRays = 8;
constexpr double kRad = 0.017453292;
constexpr float kCentreLat = 20.0f, kCentreLon = -70.0f;

// 20 radii of 2 km from 2 km, 24 azimuths of 15 degrees from 0, 6 levels of 0.5 km from
// 0.5 km, the ring driver's radii and e-folding distances; the centre fixed (no motion).
AbcdSettings test_settings(SumSet set = SumSet::sums24) {
    AbcdSettings s;
    s.grid = StormGrid{20, 24, 6, 2.0, 15.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f};
    s.influence = RingInfluence{4.0f, 45.0f, 1.0f, 2.0f, 15.0f, 0.5f, 1.0f, 1, 6};
    s.sums = set;
    s.OLAT = kCentreLat;
    s.OLON = kCentreLon;
    s.TSTART = 43000.0f;
    s.TEND = 44000.0f;
    s.TCENTER = 43500.0f;
    s.listing_file = "";
    return s;
}

struct TestRay {
    float time = 43500.0f;
    float azimuth = 0.0f;  // degrees counter-clockwise from east
    float elevation = 0.0f;
    float tilt = -20.0f;  // aft
    float altitude = 2000.0f;
    float lat = kCentreLat;
    float lon = kCentreLon;
    std::vector<std::pair<float, float>> gates;  // velocity, reflectivity of gates 1, 2, ..
};

struct TestSweep {
    std::vector<TestRay> rays;
    float gate_km = 0.5f;  // gate g at g gate_km
};

// Hands out the scripted sweeps, then the end of the data.
class ScriptedSweeps final : public SweepSource {
  public:
    explicit ScriptedSweeps(std::vector<TestSweep> sweeps) : sweeps_(std::move(sweeps)) {}
    void start(const SweepStart&) override {}
    SweepStatus next(SweepView& out) override {
        vr_.fill(-888.8f);
        ref_.fill(-32.0f);
        out = SweepView{};
        out.vrswp = &vr_;
        out.refswp = &ref_;
        out.gates = kGates;
        out.gate_range = ranges_;
        out.rays = &rays_;
        if (next_ >= sweeps_.size()) return SweepStatus::end_of_data;
        const TestSweep& t = sweeps_[next_++];
        for (int g = 0; g < kGates; ++g)
            ranges_[static_cast<std::size_t>(g)] = static_cast<float>(g + 1) * t.gate_km;
        out.nrays = static_cast<std::int32_t>(t.rays.size());
        for (std::size_t r = 0; r < t.rays.size(); ++r) {
            const TestRay& ray = t.rays[r];
            rays_.raytime[r] = ray.time;
            rays_.rayaz[r] = ray.azimuth;
            rays_.rayel[r] = ray.elevation;
            rays_.raytilt[r] = ray.tilt;
            rays_.rayalt[r] = ray.altitude;
            rays_.raylat[r] = ray.lat;
            rays_.raylon[r] = ray.lon;
            auto v = vr_.ray(static_cast<int>(r) + 1);
            auto z = ref_.ray(static_cast<int>(r) + 1);
            for (std::size_t g = 0; g < ray.gates.size(); ++g) {
                v[g] = ray.gates[g].first;
                z[g] = ray.gates[g].second;
            }
        }
        return SweepStatus::sweep;
    }

  private:
    std::vector<TestSweep> sweeps_;
    std::size_t next_ = 0;
    Sweep vr_{kGates, kRays};
    Sweep ref_{kGates, kRays};
    std::vector<float> ranges_ = std::vector<float>(kGates, 0.0f);
    SweepRays rays_;
};

struct RayRun {
    AbcdGrids grids;
    AbcdOutcome outcome;
    std::string out;
};

RayRun run(const AbcdSettings& s, std::vector<TestSweep> sweeps) {
    ScriptedSweeps source(std::move(sweeps));
    NoDisplay display;
    std::ostringstream out;
    RayRun r{AbcdGrids(s.grid, s.sums), {}, {}};
    r.outcome = abcd(s, source, display, r.grids, out);
    r.out = out.str();
    return r;
}

// A ray whose gates first .. last (from 1) hold v and dbz.
TestRay ray_with(int first, int last, float v, float dbz) {
    TestRay r;
    r.gates.assign(kGates, {-888.8f, -32.0f});
    for (int g = first; g <= last; ++g) r.gates[static_cast<std::size_t>(g - 1)] = {v, dbz};
    return r;
}

// ---- one ray against an independent computation -----------------------------------

// Where a gate lies, worked out in double precision from the aircraft's position and the
// beam (straight beam over a sphere of 6366 km), the centre fixed.
struct Located {
    double x, y, z;
};
Located locate(const TestRay& ray, double range) {
    const double h = 6366.0 + ray.altitude / 1000.0;
    const double e = ray.elevation * kRad;
    const double hx = range * std::cos(e), hz = h + range * std::sin(e);
    const double rr = std::sqrt(hx * hx + hz * hz);
    const double arc = (rr + h) / 2.0 * std::atan(hx / hz);
    const double beta = (90.0 - ray.azimuth) * kRad;
    const double x = std::sin(beta) * arc + std::cos((ray.lat + kCentreLat) / 2.0 * kRad) *
                                                (ray.lon - kCentreLon) * kRad * 6366.0;
    const double y = std::cos(beta) * arc + (ray.lat - kCentreLat) * kRad * 6366.0;
    return {x, y, rr - 6366.0};
}

TEST(RingAbcd, OneRaySumsMatchAnIndependentComputation) {
    const AbcdSettings s = test_settings();
    // The aircraft 10 km south of the centre, the beam towards the east-north-east, gates
    // 2 .. 40 with a velocity growing along the ray and 30 dBZ.
    TestRay ray = ray_with(2, 40, 0.0f, 30.0f);
    ray.lat = kCentreLat - static_cast<float>(10.0 / (kRad * 6366.0));
    ray.azimuth = 20.0f;
    ray.elevation = 3.0f;
    for (int g = 2; g <= 40; ++g) ray.gates[static_cast<std::size_t>(g - 1)].first = 0.25f * g;
    const RayRun r = run(s, {TestSweep{{ray}}});
    EXPECT_EQ(r.outcome.rays_summed, 1);

    const double bearing = (90.0 - ray.azimuth) * kRad, e = ray.elevation * kRad;
    const double sb = std::sin(bearing), mb = std::cos(bearing);
    const double bx = sb * std::cos(e), by = mb * std::cos(e), c = std::sin(e);
    const StormGrid& g = s.grid;
    const analysis_files::SumGrids& sums = r.grids.sums;
    int points = 0;
    for (int k = 1; k <= g.KMAX; ++k) {
        for (int j = 1; j <= g.ITMAX; ++j) {
            for (int i = 1; i <= g.IRMAX; ++i) {
                // sum of w and of w times each quantity over the gates in reach
                double w = 0, wd = 0, wa = 0, wb = 0, wab = 0, wsd = 0, wmb = 0, wdr = 0, wdt = 0;
                for (int gate = 2; gate <= 40; ++gate) {
                    const Located p = locate(ray, 0.5 * gate);
                    const double rad = std::hypot(p.x, p.y);
                    double az = std::atan2(p.y, p.x) / kRad;
                    if (az < 0) az += 360.0;
                    const double dr = rad - (2.0 + 2.0 * (i - 1));
                    double dt = std::remainder(az - 15.0 * (j - 1), 360.0);
                    const double dz = p.z - (0.5 + 0.5 * (k - 1));
                    if (std::fabs(dr) > 4.0 || std::fabs(dt) > 45.0 || std::fabs(dz) > 1.0) continue;
                    const double wt =
                        std::exp(-(dr * dr / 4.0 + dt * dt / 225.0 + dz * dz / 0.25));
                    const double d = std::exp(-0.10437052 * (0.5 + 0.5 * (k - 1))) * 0.25 * gate;
                    const double a = (bx * p.x + by * p.y) / rad, b = (by * p.x - bx * p.y) / rad;
                    w += wt;
                    wd += wt * d;
                    wa += wt * a;
                    wb += wt * b;
                    wab += wt * a * b;
                    wsd += wt * sb * d;
                    wmb += wt * mb * b;
                    wdr += wt * dr;
                    wdt += wt * dt;
                }
                const std::size_t n = sums.index(i, j, k, 1);
                if (w < 1e-3) continue;  // too little weight to compare in single precision
                ++points;
                // The single-precision heights (a difference of two radii of about 6368 km)
                // carry about half a metre: a few parts in a thousand of a weight.
                EXPECT_NEAR(r.grids.SUMWTSAVE[n], w, 5e-3 * w + 1e-6) << i << " " << j << " " << k;
                EXPECT_NEAR(sums.SUM13[n], wd / w, 1e-3);
                EXPECT_NEAR(sums.SUM10[n], wa / w, 1e-4);
                EXPECT_NEAR(sums.SUM11[n], wb / w, 1e-4);
                EXPECT_NEAR(sums.SUM1[n], wab / w, 1e-4);
                EXPECT_NEAR(sums.SUM12[n], c, 1e-5);
                EXPECT_NEAR(sums.SUM23[n], wsd / w, 1e-3);
                EXPECT_NEAR(sums.SUM20[n], wmb / w, 1e-4);
                EXPECT_NEAR(sums.SUM15[n], sb * sb, 1e-5);
                EXPECT_NEAR(sums.vels[0][n], wdr / w, 1e-3);
                EXPECT_NEAR(sums.vels[1][n], wdt / w, 1e-2);
                EXPECT_NEAR(sums.SUMDBZ[n], 30.0, 1e-3);
                // Nothing reached the fore half.
                EXPECT_EQ(r.grids.SUMWTSAVE[sums.index(i, j, k, 2)], 0.0f);
            }
        }
    }
    EXPECT_GT(points, 50);
}

// ---- which rays and gates are used ------------------------------------------------

// Points of a half with velocity weight, and the total weight.
std::pair<int, double> weight_of(const RayRun& r, int half) {
    const analysis_files::SumGrids& s = r.grids.sums;
    int n = 0;
    double total = 0;
    for (std::size_t p = 0; p < s.points(); ++p) {
        const float w = r.grids.SUMWTSAVE[p + (half - 1) * s.points()];
        n += w > 0.0f;
        total += w;
    }
    return {n, total};
}

TEST(RingAbcd, TiltZeroIsAftAndAboveZeroFore) {
    const AbcdSettings s = test_settings();
    TestRay level = ray_with(2, 40, 5.0f, 20.0f);
    level.tilt = 0.0f;
    RayRun r = run(s, {TestSweep{{level}}});
    EXPECT_GT(weight_of(r, 1).first, 0);
    EXPECT_EQ(weight_of(r, 2).first, 0);
    EXPECT_EQ(r.outcome.last_beam, 1);
    TestRay fore = level;
    fore.tilt = 0.5f;
    r = run(s, {TestSweep{{fore}}});
    EXPECT_EQ(weight_of(r, 1).first, 0);
    EXPECT_GT(weight_of(r, 2).first, 0);
}

TEST(RingAbcd, GateOneAndRangesOutsideTheBandAreNotUsed) {
    AbcdSettings s = test_settings();
    // Out to 198 km and 6 km up (the beam rises by about 3 km over 200 km).
    s.grid = StormGrid{100, 24, 12, 2.0, 15.0, 0.5, 0.0f, 0.0f, 0.5f, 0.0f};
    s.influence.level_max = 12;
    struct Case {
        const char* what;
        float gate_km;
        int gate;
        bool used;
    };
    for (const Case& c : {Case{"gate 1", 2.0f, 1, false}, Case{"gate 2", 2.0f, 2, true},
                          Case{"0.1 km", 0.05f, 2, false}, Case{"0.15 km", 0.05f, 3, true},
                          Case{"200 km", 2.0f, 100, false}, Case{"198 km", 2.0f, 99, true}}) {
        TestSweep sweep{{ray_with(c.gate, c.gate, 5.0f, 20.0f)}, c.gate_km};
        const RayRun r = run(s, {sweep});
        EXPECT_EQ(weight_of(r, 1).first > 0, c.used) << c.what;
        EXPECT_EQ(r.outcome.gates_summed, c.used ? 1 : 0) << c.what;
    }
}

// Gate classes: a reflectivity alone adds to the reflectivity mean only; a velocity whose
// reflectivity is missing leaves SUM1 .. SUM24 at 0, SUMDBZ missing and the offsets as
// their undivided weighted sums; a weak echo of -32 dBZ still counts as reflectivity.
TEST(RingAbcd, GateClasses) {
    const AbcdSettings s = test_settings();
    const StormGrid& g = s.grid;
    const std::size_t n = g.index(3, 1, 4);  // 6 km east, 2 km up: on the ray

    RayRun r = run(s, {TestSweep{{ray_with(2, 40, -888.8f, 25.0f)}}});
    const analysis_files::SumGrids& a = r.grids.sums;
    EXPECT_EQ(r.grids.SUMWTSAVE[n], 0.0f);
    EXPECT_NEAR(a.SUMDBZ[n], 25.0f, 1e-4f);
    EXPECT_EQ(a.SUM13[n], 0.0f);
    EXPECT_EQ(a.vels[0][n], 0.0f);

    r = run(s, {TestSweep{{ray_with(2, 40, 10.0f, -999.9f)}}});
    const analysis_files::SumGrids& b = r.grids.sums;
    EXPECT_GT(r.grids.SUMWTSAVE[n], 0.0f);
    EXPECT_EQ(b.SUMDBZ[n], -1e10f);
    for (const std::vector<float>* f : b.file_fields()) {
        if (f == &b.SUMDBZ || f == &b.vels[0] || f == &b.vels[1] || f == &b.vels[2]) continue;
        EXPECT_EQ((*f)[n], 0.0f);
    }
    // The undivided offsets: the radial one is the weighted sum, larger than any offset
    // within the radius of influence once the weights add past 1.
    EXPECT_NE(b.vels[0][n], 0.0f);
    EXPECT_GT(r.grids.SUMWTSAVE[n], 1.0f);
    EXPECT_NE(b.vels[2][n], 0.0f);

    r = run(s, {TestSweep{{ray_with(2, 40, 10.0f, -32.0f)}}});
    EXPECT_NEAR(r.grids.sums.SUMDBZ[n], -32.0f, 1e-3f);
    EXPECT_NEAR(r.grids.sums.SUM13[n] / ring_level_density(g, 4), 10.0f, 1e-4f);
}

// A gate at A = 359 degrees on a grid of 36 azimuths of 10 degrees with an azimuthal
// radius of 30 degrees: columns 34, 35, 36, 1, 2, 3 with offsets 29, 19, 9, -1, -11, -21;
// 33 (39) and the wrapped 4 and 5 (-31, -41) are beyond the radius.
TEST(RingAbcd, AzimuthWrapReachesAcrossTheFirstColumn) {
    StormGrid grid{20, 36, 6, 2.0, 10.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f};
    const RingInfluence in{4.0f, 30.0f, 1.0f, 2.0f, 10.0f, 0.5f, 1.0f, 1, 6};
    RingSums sums(grid, in, SumSet::sums24);
    const float r = 10.0f, az = 359.0f;
    const float x = r * std::cos(az * 0.017453292f), y = r * std::sin(az * 0.017453292f);
    RingGate gate;
    ASSERT_TRUE(sums.place({x, y, 2.0f, r, az, 5.0f, 20.0f}, ring_beam(45.0f, 0.0f, 0.0f), 1, gate));
    EXPECT_EQ(gate.jlo, 33);
    EXPECT_EQ(gate.jhi, 41);
    sums.add(std::vector<RingGate>{gate});
    analysis_files::SumGrids grids(grid.IRMAX, grid.ITMAX, grid.KMAX, 2, 0.0f,
                                   analysis_files::kRingSumValues);
    std::vector<float> weights;
    sums.normalise(grids, weights);
    const std::vector<std::pair<int, float>> reached{{34, 29.0f}, {35, 19.0f}, {36, 9.0f},
                                                     {1, -1.0f},  {2, -11.0f}, {3, -21.0f}};
    for (int j = 1; j <= 36; ++j) {
        const std::size_t n = grids.index(5, j, 4);  // r 10 km, z 2 km
        float offset = 0;
        bool expected = false;
        for (const auto& [jj, d] : reached) {
            if (jj == j) {
                expected = true;
                offset = d;
            }
        }
        EXPECT_EQ(weights[n] > 0.0f, expected) << j;
        if (expected) {
            EXPECT_NEAR(grids.vels[1][n], offset, 1e-3f) << j;
        }
    }
}

// One gate's velocity weight at each point is the formula's float bit for bit,
//   exp(-((dr^2 / Er^2 + da^2 / Et^2) + dz^2 / Ez^2)),
// each term its own quotient, with squared e-folding distances that are powers of two and
// ones that are not; points beyond a radius of influence take nothing.
TEST(RingAbcd, OneGatesWeightsAreTheFormulasFloats) {
    struct Efolding {
        float er, et, ez;  // km, degrees, km
    };
    const AbcdSettings s = test_settings();
    const StormGrid& grid = s.grid;
    for (const Efolding e : {Efolding{2.0f, 15.0f, 0.5f}, Efolding{1.5f, 16.0f, 0.3f},
                             Efolding{0.7f, 11.0f, 1.0f}}) {
        RingInfluence in = s.influence;
        in.radial_efold = e.er;
        in.azimuthal_efold = e.et;
        in.vertical_efold = e.ez;
        for (const float az : {47.3f, 356.1f}) {
            RingSums sums(grid, in, SumSet::sums24, 1);
            const float r = 9.37f, h = 1.73f;
            const float rad = az * 0.0174533f;
            RingGate gate;
            ASSERT_TRUE(sums.place({r * std::cos(rad), r * std::sin(rad), h, r, az, 3.0f, 20.0f},
                                   ring_beam(30.0f, 0.0f, 0.0f), 1, gate));
            sums.add(std::vector<RingGate>{gate});
            std::size_t reached = 0;
            for (std::int32_t k = 1; k <= grid.KMAX; ++k) {
                for (std::int32_t j = gate.jlo; j <= gate.jhi; ++j) {
                    const std::int32_t jj = j < 1 ? j + grid.ITMAX : (j > grid.ITMAX ? j - grid.ITMAX : j);
                    for (std::int32_t i = 1; i <= grid.IRMAX; ++i) {
                        const float dr = gate.radius - grid.r_of(i);
                        float da = gate.azimuth - (grid.azmin + static_cast<float>(j - 1) *
                                                                    grid.azimuth_step());
                        if (da > 180.0f) da -= 360.0f;
                        if (da < -180.0f) da += 360.0f;
                        const float dz = gate.height - grid.z_of(k);
                        const bool inside = std::fabs(dr) <= in.radial_radius &&
                                            std::fabs(da) <= in.azimuthal_radius &&
                                            std::fabs(dz) <= in.vertical_radius;
                        const float expected =
                            inside ? std::exp(-((dr * dr / (e.er * e.er) + da * da / (e.et * e.et)) +
                                                dz * dz / (e.ez * e.ez)))
                                   : 0.0f;
                        const float weight = sums.point(i, jj, k, 1)[kSlotWeight];
                        EXPECT_EQ(std::memcmp(&weight, &expected, sizeof weight), 0)
                            << weight << " " << expected << " at " << i << " " << jj << " " << k
                            << ", e-folding " << e.er << " " << e.et << " " << e.ez;
                        reached += inside ? 1 : 0;
                    }
                }
            }
            EXPECT_GT(reached, 40u);
        }
    }
}

// A gate at the storm centre has no radial direction: it is not placed.
TEST(RingAbcd, GateAtTheCentreIsSkipped) {
    const AbcdSettings s = test_settings();
    RingSums sums(s.grid, s.influence, SumSet::sums24);
    RingGate gate;
    EXPECT_FALSE(sums.place({0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 5.0f, 20.0f},
                            ring_beam(90.0f, 0.0f, 0.0f), 1, gate));
    EXPECT_TRUE(sums.place({0.5f, 0.0f, 2.0f, 0.5f, 0.0f, 5.0f, 20.0f},
                           ring_beam(90.0f, 0.0f, 0.0f), 1, gate));
}

// The window across midnight, 233000 to 001500: a ray at 00:10 is summed as 600 + 86400 s
// even as the first ray of the run; a ray later than the end ends the summation at once,
// even with rays inside the window after it in the same sweep; a ray before the window
// (23:20) is passed over.
TEST(RingAbcd, WindowAcrossMidnight) {
    AbcdSettings s = test_settings();
    s.TSTART = 84600.0f;
    s.TEND = 87300.0f;
    s.TCENTER = 86700.0f;
    TestRay after = ray_with(2, 40, 5.0f, 20.0f);
    after.time = 600.0f;
    RayRun r = run(s, {TestSweep{{after}}});
    EXPECT_EQ(r.outcome.rays_summed, 1);
    EXPECT_GT(weight_of(r, 1).first, 0);

    TestRay late = after;
    late.time = 1000.0f;  // 00:16:40
    r = run(s, {TestSweep{{late, after}}});
    EXPECT_EQ(r.outcome.rays_summed, 0);
    EXPECT_FALSE(r.outcome.data_ended);
    EXPECT_EQ(weight_of(r, 1).first, 0);

    TestRay before = after;
    before.time = 84000.0f;  // 23:20, before the window
    r = run(s, {TestSweep{{before, after}}});
    EXPECT_EQ(r.outcome.rays_summed, 1);
}

// Three sweeps of six rays one second apart, each in the order of its antenna rotation
// (the fourth ray the earliest), then a ray past the window; the window's start is the
// row's (as the Cartesian and leg interpolations' cases).
struct WindowStartCase {
    const char* name;
    float first;      // time of the first sweep's earliest ray (the second's 10 s later, ...)
    float start;      // TSTART
    float end;        // TEND
    int rays_summed;  // the rays of the sweeps the window covers
};

class RingWindowStart : public ::testing::TestWithParam<WindowStartCase> {};

TEST_P(RingWindowStart, SumsEveryRayOfTheSweepsItCovers) {
    const WindowStartCase& c = GetParam();
    AbcdSettings s = test_settings();
    s.TSTART = c.start;
    s.TEND = c.end;
    s.TCENTER = c.start;
    auto rotated = [](float t0) {
        // The reader's ray times after midnight may come back on the day's own scale.
        auto at = [](float t) {
            TestRay r = ray_with(2, 40, 5.0f, 20.0f);
            r.time = t >= 86400.0f ? t - 86400.0f : t;
            return r;
        };
        return TestSweep{{at(t0 + 3), at(t0 + 4), at(t0 + 5), at(t0), at(t0 + 1), at(t0 + 2)}};
    };
    TestRay past = ray_with(2, 40, 5.0f, 20.0f);
    past.time = c.end + 100.0f;
    const RayRun r =
        run(s, {rotated(c.first), rotated(c.first + 10), rotated(c.first + 20), TestSweep{{past}}});
    EXPECT_EQ(r.outcome.rays_summed, c.rays_summed);
    EXPECT_FALSE(r.outcome.data_ended);
}

INSTANTIATE_TEST_SUITE_P(
    RingAbcd, RingWindowStart,
    ::testing::Values(WindowStartCase{"on_a_sweep_start", 43100.0f, 43110.0f, 43150.0f, 12},
                      WindowStartCase{"inside_a_sweep", 43100.0f, 43102.0f, 43150.0f, 16},
                      WindowStartCase{"between_two_sweeps", 43100.0f, 43107.0f, 43150.0f, 12},
                      WindowStartCase{"across_midnight", 86380.0f, 86390.0f, 86430.0f, 12},
                      WindowStartCase{"across_midnight_inside_a_sweep", 86380.0f, 86382.0f,
                                      86430.0f, 16},
                      WindowStartCase{"inside_a_sweep_over_midnight", 86395.0f, 86397.0f,
                                      86460.0f, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The 13-sum set forms the first 13 sums exactly as the 24-sum set does.
TEST(RingAbcd, ThirteenSumsEqualTheFirstThirteenOfTwentyFour) {
    TestRay a = ray_with(2, 60, 7.5f, 33.0f), b = ray_with(5, 80, -3.0f, 12.0f);
    a.azimuth = 40.0f;
    b.azimuth = 200.0f;
    b.tilt = 20.0f;
    b.lat = 20.05f;
    const RayRun r24 = run(test_settings(SumSet::sums24), {TestSweep{{a, b}}});
    const RayRun r13 = run(test_settings(SumSet::sums13), {TestSweep{{a, b}}});
    const auto f24 = r24.grids.sums.file_fields();
    const auto f13 = r13.grids.sums.file_fields();
    ASSERT_EQ(f24.size(), 28u);
    ASSERT_EQ(f13.size(), 17u);
    for (std::size_t w = 0; w < 17; ++w) {
        const std::size_t w24 = w < 13 ? w : w + 11;
        EXPECT_EQ(*f13[w], *f24[w24]) << "word " << w + 1;
    }
    EXPECT_EQ(r13.grids.SUMWTSAVE, r24.grids.SUMWTSAVE);
}

// The threads share out the levels: the sums do not depend on their number, over several
// batches summed by the same threads.
TEST(RingAbcd, SumsDoNotDependOnTheThreads) {
    const AbcdSettings s = test_settings();
    std::vector<RingGate> gates;
    RingSums one(s.grid, s.influence, SumSet::sums24, 1);
    for (int n = 0; n < 400; ++n) {
        const float r = 3.0f + 0.07f * n, az = std::fmod(13.0f * n, 360.0f);
        RingGate g;
        if (one.place({r * std::cos(az * 0.0174533f), r * std::sin(az * 0.0174533f),
                       0.5f + 0.007f * n, r, az, 0.1f * n - 20.0f, 10.0f + 0.05f * n},
                      ring_beam(0.9f * n, 0.5f, 0.0f), 1 + n % 2, g))
            gates.push_back(g);
    }
    ASSERT_GT(gates.size(), 100u);
    const std::span<const RingGate> all(gates);
    auto sum_in_batches = [&](RingSums& sums) {
        sums.add(all.first(100));
        sums.add(all.subspan(100));
        analysis_files::SumGrids grids(20, 24, 6, 2, 0.0f, 28);
        std::vector<float> weights;
        sums.normalise(grids, weights);
        std::vector<float> words = weights;
        for (const auto* field : grids.file_fields())
            words.insert(words.end(), field->begin(), field->end());
        return words;
    };
    const std::vector<float> reference = sum_in_batches(one);
    for (unsigned threads : {2u, 5u}) {
        RingSums shared(s.grid, s.influence, SumSet::sums24, threads, 1);
        const std::vector<float> words = sum_in_batches(shared);
        ASSERT_EQ(words.size(), reference.size());
        EXPECT_EQ(std::memcmp(words.data(), reference.data(), words.size() * sizeof(float)), 0)
            << threads << " threads";
    }
}

// Every point of both beams holds the same bytes in a as in b (the first that differs
// named).
::testing::AssertionResult same_points(const RingSums& a, const RingSums& b,
                                       const StormGrid& grid) {
    for (std::int32_t beam = 1; beam <= 2; ++beam)
        for (std::int32_t k = 1; k <= grid.KMAX; ++k)
            for (std::int32_t j = 1; j <= grid.ITMAX; ++j)
                for (std::int32_t i = 1; i <= grid.IRMAX; ++i) {
                    const auto pa = a.point(i, j, k, beam);
                    const auto pb = b.point(i, j, k, beam);
                    if (std::memcmp(pa.data(), pb.data(), pa.size_bytes()) != 0)
                        return ::testing::AssertionFailure()
                               << "point " << i << " " << j << " " << k << " beam " << beam;
                }
    return ::testing::AssertionSuccess();
}

// The additions eight slots a vector (where the processor has AVX) and sixteen (where it has
// AVX-512F) give the same sums bit for bit as four at a time, in both sets, gates without a
// velocity or a reflectivity among them (the 13-sum set's last four slots go four at a time
// in every form), with rows of several columns and rows of one or two (a narrow azimuthal
// radius), and boxes cut short at the grid's edges.
TEST(RingAbcd, WideRowsGiveTheSameSumsAsFourSlotRows) {
    using RowForm = RingSums::RowForm;
    const AbcdSettings s = test_settings();
    RingInfluence narrow_rows = s.influence;
    narrow_rows.azimuthal_radius = 10.0f;
    narrow_rows.radial_radius = 1.5f;
    for (const RingInfluence& influence : {s.influence, narrow_rows}) {
        for (const SumSet set : {SumSet::sums24, SumSet::sums13}) {
            RingSums four(s.grid, influence, set, 1);
            four.use_rows(RowForm::four);
            ASSERT_EQ(four.rows(), RowForm::four);
            std::vector<RingGate> gates;
            for (int n = 0; n < 300; ++n) {
                const float r = 3.0f + 0.13f * n, az = std::fmod(17.0f * n, 360.0f);
                const float v = n % 7 == 0 ? -900.0f : 0.13f * n - 20.0f;
                const float dbz = n % 5 == 0 ? -200.0f : 10.0f + 0.05f * n;
                RingGate g;
                if (four.place({r * std::cos(az * 0.0174533f), r * std::sin(az * 0.0174533f),
                                0.4f + 0.009f * n, r, az, v, dbz},
                               ring_beam(1.3f * n, 0.7f, 0.0f), 1 + n % 2, g))
                    gates.push_back(g);
            }
            ASSERT_GT(gates.size(), 100u);
            four.add(gates);
            for (const RowForm form : {RowForm::eight, RowForm::sixteen}) {
                RingSums wide(s.grid, influence, set, 1);
                wide.use_rows(form);
                if (wide.rows() != form) {
                    std::cout << "the processor lacks row form " << static_cast<int>(form)
                              << ": not compared\n";
                    continue;
                }
                wide.add(gates);
                ASSERT_TRUE(same_points(four, wide, s.grid))
                    << "form " << static_cast<int>(form);
            }
        }
    }
}

// Neighbouring gates along a ray mostly keep the same box, and sixteen slots a vector adds
// two such gates together: the sums stay those of the gates added one by one (four slots a
// vector), bit for bit, in both sets, with runs of gates of one box broken by a change of
// beam, a gate whose box holds nothing of a thread's levels, and gates without a velocity
// or a reflectivity; by one thread and by three sharing the levels.
TEST(RingAbcd, NeighbouringGatesOfOneBoxGiveTheSameSumsAsOneByOne) {
    using RowForm = RingSums::RowForm;
    const AbcdSettings s = test_settings();
    for (const SumSet set : {SumSet::sums24, SumSet::sums13}) {
        RingSums one_by_one(s.grid, s.influence, set, 1);
        one_by_one.use_rows(RowForm::four);
        std::vector<RingGate> gates;
        for (int ray = 0; ray < 12; ++ray) {
            const float az = 20.0f + 29.0f * static_cast<float>(ray);
            const float elevation = ray % 3 == 0 ? 0.0f : 4.0f * static_cast<float>(ray % 3);
            const RingBeam beam = ring_beam(az + 90.0f, elevation, 0.0f);
            for (int n = 0; n < 180; ++n) {
                const float r = 2.5f + 0.15f * static_cast<float>(n);
                const float h = 0.6f + r * elevation * 0.017f;
                const float v = n % 11 == 5 ? -900.0f : 0.07f * static_cast<float>(n) - 6.0f;
                const float dbz = n % 13 == 7 ? -200.0f : 5.0f + 0.1f * static_cast<float>(n);
                // Every fifth gate of the later rays in the other beam.
                const std::int32_t half = (ray > 6 && n % 5 == 0) ? 3 - (1 + ray % 2) : 1 + ray % 2;
                // The azimuth about the centre drifts along the beam.
                const float a = az + 0.02f * static_cast<float>(n);
                RingGate g;
                const float rad = a * 0.0174533f;
                if (one_by_one.place({r * std::cos(rad), r * std::sin(rad), h, r, a, v, dbz},
                                     beam, half, g))
                    gates.push_back(g);
            }
        }
        ASSERT_GT(gates.size(), 1000u);
        one_by_one.add(gates);
        for (const unsigned threads : {1u, 3u}) {
            RingSums together(s.grid, s.influence, set, threads, 1);
            together.use_rows(RowForm::sixteen);
            if (together.rows() != RowForm::sixteen) {
                std::cout << "the processor lacks AVX-512F: not compared\n";
                return;
            }
            together.add(gates);
            EXPECT_EQ(together.pairs(), one_by_one.pairs());
            ASSERT_TRUE(same_points(one_by_one, together, s.grid)) << threads << " threads";
        }
    }
}

// "SUMS": four blocks per row of each half and level, the values as (10F8.2); a weight of
// 100000 or more does not fit its field.
TEST(RingAbcd, SumsListing) {
    ts::ScratchDir dir;
    AbcdGrids grids(StormGrid{12, 5, 2, 2.0, 72.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f}, SumSet::sums13);
    const analysis_files::SumGrids& g = grids.sums;
    grids.SUMWTSAVE[g.index(1, 1, 1, 1)] = 99999.994f;
    grids.SUMWTSAVE[g.index(2, 1, 1, 1)] = 100000.0f;
    grids.SUMWTSAVE[g.index(12, 5, 2, 2)] = 12.345f;
    grids.sums.SUM5[g.index(3, 1, 1, 1)] = -0.5f;
    write_sums_listing(kSumsListingFile, grids);
    const std::vector<std::string> lines = ts::lines_of(ts::read_text(kSumsListingFile));
    // 4 blocks of a label and 2 lines (10 and 2 values), for 2 halves, 2 levels, 5 azimuths.
    ASSERT_EQ(lines.size(), 2u * 2u * 5u * 4u * 3u);
    EXPECT_EQ(lines[0], " SUMWTSAVE,L,K,J =            1           1           1");
    EXPECT_EQ(lines[1], "99999.99********    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00");
    EXPECT_EQ(lines[2], "    0.00    0.00");
    EXPECT_EQ(lines[3], " SUM5,L,K,J =            1           1           1");
    EXPECT_EQ(lines[4].substr(0, 24), "    0.00    0.00   -0.50");
    EXPECT_EQ(lines[6], " SUM3,L,K,J =            1           1           1");
    EXPECT_EQ(lines[9], " SUM8,L,K,J =            1           1           1");
    EXPECT_EQ(lines[lines.size() - 12], " SUMWTSAVE,L,K,J =            2           2           5");
    EXPECT_EQ(lines[lines.size() - 10], "    0.00   12.35");
    ts::ScratchDir other;
    write_sums_listing("", grids);
    EXPECT_FALSE(std::filesystem::exists(kSumsListingFile));
}

}  // namespace
}  // namespace eyewall::first_pass::ring
