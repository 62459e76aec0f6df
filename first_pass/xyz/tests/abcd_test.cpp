#include "first_pass/xyz/abcd.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "first_pass/xyz/tests/abcd_fixture.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz {
namespace {

using test_support::ScratchDir;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace abcd_fixture;

constexpr double kDeg = M_PI / 180.0;

struct AbcdRun {
    AbcdOutcome outcome;
    std::string out;
};

AbcdRun run_abcd(const AbcdSettings& s, ScriptedSweeps& source, AbcdGrids& grids,
                 SweepDisplay* display = nullptr) {
    NoDisplay none;
    std::ostringstream out;
    AbcdRun r;
    r.outcome = abcd(s, source, display ? *display : none, grids, out);
    r.out = out.str();
    return r;
}

// Where a gate of range r lies for an aircraft at the origin, worked out in double from
// the spherical earth of radius 6366 km: x, y east and north, z height, km.
struct Place {
    double x, y, z;
};
Place gate_place(double bearing, double elevation, double altitude_m, double r) {
    const double R = 6366.0 + altitude_m / 1000.0;
    const double H = R + r * std::sin(elevation * kDeg);
    const double h = r * std::cos(elevation * kDeg);
    const double D = std::hypot(H, h);
    const double s = std::atan(h / H) * (D + R) / 2.0;
    return {std::sin(bearing * kDeg) * s, std::cos(bearing * kDeg) * s, D - 6366.0};
}

struct OneRayCase {
    const char* name;
    float rot;
    float tilt;
    int half;  // the half that receives the ray
};

class OneRay : public ::testing::TestWithParam<OneRayCase> {};

// A single gate of 12 m/s and 25 dBZ: at the grid point nearest to it every mean is the
// product of the beam's direction cosines and d = v rho(k) of that point's level, and the
// displacements are those of the point from the gate.
TEST_P(OneRay, GivesTheBeamProductsAtTheReceivingPoint) {
    const OneRayCase& c = GetParam();
    ScratchDir dir;
    AbcdSettings s = test_settings(c.rot);
    write_test_guess(s);
    const float bearing = 60.0f, elevation = 10.0f, range = 4.0f, v = 12.0f, dbz = 25.0f;
    TestRay ray;
    ray.bearing = bearing;
    ray.elevation = elevation;
    ray.tilt = c.tilt;
    ray.gates = {{v, dbz}};
    TestRay late = ray;
    late.time = 44001.0f;  // ends the summation
    ScriptedSweeps source({TestSweep{{ray, late}, {range}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_EQ(r.outcome.rays_summed, 1);
    EXPECT_FALSE(r.outcome.data_ended);

    // Independent: the gate in the grid frame, its nearest point and the beam products.
    const Place p = gate_place(bearing, elevation, 2000.0, range);
    const double rot = c.rot * kDeg;
    const double xg = std::cos(rot) * p.x - std::sin(rot) * p.y;
    const double yg = std::cos(rot) * p.y + std::sin(rot) * p.x;
    const int i = static_cast<int>(std::lround(xg + 11.0));
    const int j = static_cast<int>(std::lround(yg + 11.0));
    const int k = static_cast<int>(std::lround(p.z / 0.5));
    const double a = std::sin(bearing * kDeg - rot) * std::cos(elevation * kDeg);
    const double b = std::cos(bearing * kDeg - rot) * std::cos(elevation * kDeg);
    const double cz = std::sin(elevation * kDeg);
    const double d = v * std::exp(-0.10437052 * 0.5 * k);
    const analysis_files::SumGrids& g = grids.sums;
    const std::size_t n = g.index(i, j, k, c.half);
    const double expected[13] = {a * b,   b * d,  b * b, a * d, a * a, a * cz, b * cz,
                                 cz * cz, cz * d, a,     b,     cz,    d};
    const auto fields = g.fields();
    for (int f = 0; f < 13; ++f)
        EXPECT_NEAR((*fields[f])[n], expected[f], 2e-5 * (1.0 + std::fabs(expected[f])))
            << "SUM" << f + 1;
    EXPECT_NEAR(g.SUMDBZ[n], dbz, 1e-4);
    EXPECT_NEAR(g.vels[0][n], (i - 11) - xg, 1e-3);
    EXPECT_NEAR(g.vels[1][n], (j - 11) - yg, 1e-3);
    EXPECT_NEAR(g.vels[2][n], p.z - 0.5 * k, 1e-3);
    EXPECT_GT(grids.SUMWTSAVE[n], 0.0f);
    // Nothing in the other half.
    const std::size_t other = g.index(i, j, k, 3 - c.half);
    EXPECT_EQ(g.SUM5[other], 0.0f);
    EXPECT_EQ(g.vels[0][other], 1000.0f);
    EXPECT_EQ(g.SUMDBZ[other], analysis_files::kGridMissing);
}

INSTANTIATE_TEST_SUITE_P(Abcd, OneRay,
                         ::testing::Values(OneRayCase{"aft", 0.0f, -20.0f, 1},
                                           OneRayCase{"tilt_zero_is_aft", 0.0f, 0.0f, 1},
                                           OneRayCase{"fore", 0.0f, 0.5f, 2},
                                           OneRayCase{"turned_grid", 30.0f, 20.0f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Window 23:50:00 to 00:10:00: TSTART 85800, TEND 87000.
AbcdSettings midnight_settings() {
    AbcdSettings s = test_settings();
    s.TSTART = 85800.0f;
    s.TEND = 87000.0f;
    s.TCENTER = 86400.0f;
    return s;
}

TestRay ray_at(float time, float elevation = 0.0f) {
    TestRay r;
    r.time = time;
    r.elevation = elevation;
    r.gates = {{5.0f, 20.0f}, {6.0f, 21.0f}};
    return r;
}

TEST(Abcd, RaysAfterMidnightCountOnTheFirstDayUntilTheWindowEnds) {
    ScratchDir dir;
    const AbcdSettings s = midnight_settings();
    write_test_guess(s);
    ScriptedSweeps source({
        TestSweep{{ray_at(85500.0f), ray_at(86100.0f)}, {2.0f, 3.0f}},  // 23:45 before, 23:55 used
        TestSweep{{ray_at(300.0f), ray_at(601.0f), ray_at(700.0f)}, {2.0f, 3.0f}},  // 86700 used
        TestSweep{{ray_at(800.0f)}, {2.0f, 3.0f}},  // never asked for
    });
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_EQ(r.outcome.rays_summed, 2);
    EXPECT_EQ(r.outcome.gates_summed, 4);
    EXPECT_EQ(r.outcome.sweeps, 2);
    EXPECT_FLOAT_EQ(r.outcome.last_time, 87001.0f);
    EXPECT_FALSE(r.outcome.data_ended);
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(source.started, 1);
    EXPECT_TRUE(source.guess_given);
    EXPECT_THAT(r.out, HasSubstr("JUST FINISHED VR SUMMATION"));
}

// Rays that all precede TSTART do not enter the window, so a ray at 00:05 after them is
// not taken onto the first day: it precedes TSTART too, and the data end.
TEST(Abcd, ASweepBeforeTheWindowDoesNotArmTheMidnightCorrection) {
    ScratchDir dir;
    const AbcdSettings s = midnight_settings();
    write_test_guess(s);
    ScriptedSweeps source(
        {TestSweep{{ray_at(84000.0f)}, {2.0f}}, TestSweep{{ray_at(300.0f)}, {2.0f}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_EQ(r.outcome.rays_summed, 0);
    EXPECT_TRUE(r.outcome.data_ended);
    for (float v : grids.sums.SUMDBZ) ASSERT_EQ(v, analysis_files::kGridMissing);
    for (float v : grids.sums.vels[2]) ASSERT_EQ(v, 1000.0f);
}

// Three sweeps of six rays one second apart, each in the order of its antenna rotation
// (the fourth ray the earliest), as the sweep reader hands them out, then a ray past every
// window below; the window's start is the row's.
struct WindowStartCase {
    const char* name;
    float first;       // time of the first sweep's earliest ray (the second's 10 s later, ...)
    float start;       // TSTART
    float end;         // TEND
    int rays_summed;   // the rays of the sweeps the window covers
};

class WindowStart : public ::testing::TestWithParam<WindowStartCase> {};

TEST_P(WindowStart, SumsEveryRayOfTheSweepsItCovers) {
    const WindowStartCase& c = GetParam();
    ScratchDir dir;
    AbcdSettings s = test_settings();
    s.TSTART = c.start;
    s.TEND = c.end;
    s.TCENTER = c.start;
    write_test_guess(s);
    auto rotated = [](float t0) {
        // The reader's ray times after midnight may come back on the day's own scale.
        auto at = [](float t) { return ray_at(t >= 86400.0f ? t - 86400.0f : t); };
        return TestSweep{{at(t0 + 3), at(t0 + 4), at(t0 + 5), at(t0), at(t0 + 1), at(t0 + 2)},
                         {2.0f}};
    };
    ScriptedSweeps source({rotated(c.first), rotated(c.first + 10), rotated(c.first + 20),
                           TestSweep{{ray_at(c.end + 100.0f)}, {2.0f}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_EQ(r.outcome.rays_summed, c.rays_summed);
    EXPECT_FALSE(r.outcome.data_ended);
}

INSTANTIATE_TEST_SUITE_P(
    Abcd, WindowStart,
    ::testing::Values(WindowStartCase{"on_a_sweep_start", 43100.0f, 43110.0f, 43150.0f, 12},
                      WindowStartCase{"inside_a_sweep", 43100.0f, 43102.0f, 43150.0f, 16},
                      WindowStartCase{"between_two_sweeps", 43100.0f, 43107.0f, 43150.0f, 12},
                      WindowStartCase{"across_midnight", 86380.0f, 86390.0f, 86430.0f, 12},
                      WindowStartCase{"across_midnight_inside_a_sweep", 86380.0f, 86382.0f,
                                      86430.0f, 16},
                      WindowStartCase{"inside_a_sweep_over_midnight", 86395.0f, 86397.0f,
                                      86460.0f, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A ray that may not be used while the held elevation lies between -5 and -1 degrees is
// passed over without being examined: even beyond TEND it does not end the summation.
TEST(Abcd, AnUnusableRayAfterALowBeamIsPassedOverUnexamined) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_guess(s);
    TestRay low = ray_at(43500.0f, -3.0f);
    TestRay skipped = ray_at(44100.0f);
    skipped.iuse = 0;
    TestRay unusable = ray_at(43600.0f);  // examined (held elevation 0 now)
    unusable.iuse = 0;
    TestRay used = ray_at(43700.0f);
    ScriptedSweeps source(
        {TestSweep{{low, skipped, used, unusable}, {2.0f}}, TestSweep{{ray_at(44200.0f)}, {2.0f}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_EQ(r.outcome.rays_summed, 2);
    EXPECT_FLOAT_EQ(r.outcome.last_time, 44200.0f);
}

TEST(Abcd, ARunWhoseDataEndEarlyStillNormalisesAndLists) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_guess(s);
    TestRay ray = ray_at(43500.0f, 5.0f);
    ScriptedSweeps source({TestSweep{},  // no rays: asked again
                           TestSweep{{ray}, {2.0f, 3.0f}, true}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    EXPECT_TRUE(r.outcome.data_ended);
    EXPECT_EQ(r.outcome.rays_summed, 1);
    EXPECT_EQ(source.calls, 2);  // the data end with the sweep that has the ray
    int filled = 0;
    for (std::size_t n = 0; n < grids.sums.SUM3.size(); ++n)
        filled += grids.sums.SUM3[n] + grids.sums.SUM5[n] + grids.sums.SUM8[n] > 0.0f;
    EXPECT_GT(filled, 10);
    const std::string listing = test_support::read_text(dir / "SUMS");
    EXPECT_THAT(listing, HasSubstr(" L2,KK,JJ =            2           6          21\n"));
}

TEST(Abcd, PrintsTheSettingsAndTheDiagnosticPointWhereItExists) {
    ScratchDir dir;
    AbcdSettings s = test_settings();
    write_test_guess(s);
    ScriptedSweeps source({TestSweep{{ray_at(43500.0f), ray_at(44500.0f)}, {2.0f}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun r = run_abcd(s, source, grids);
    const auto lines = test_support::lines_of(r.out);
    const std::vector<std::string> expected_start = {
        " ZLOW,ZHIGH,HB2,DPB2 =    99.0000000       100.000000       5.50000000       "
        "2.00000000    ",
        " opening first_guess_fourier_xy file"};
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected_start[0]);
    EXPECT_EQ(lines[1], expected_start[1]);
    for (const char* text :
         {" VUDB\n", " MDIM = IMAXB*JMAXB*KMAXB =         2646\n", " A\n B\n ONE\n entered abcd\n",
          " IMAXB,JMAXB,KMAXB,SXB,SYB,SZB,ROTB\n", " Entered ABCD\n",
          " EHMAX,EZMAX,RXMAX,RYMAX,RZMAX\n", " XACC =    50.0000000    \n",
          " ISCANMAX =            1\n",
          " JUST FINISHED VR SUMMATION\n IN ABCD\n SUM1,SUM2,SUM3 = "}) {
        EXPECT_THAT(r.out, HasSubstr(text));
    }

    // A grid without point (20, 20, 4) has no diagnostic line.
    s.grid.KMAX = 3;
    s.level_max = 3;
    write_test_guess(s);
    ScriptedSweeps again({TestSweep{{ray_at(43500.0f), ray_at(44500.0f)}, {2.0f}}});
    AbcdGrids small(s.grid.dims());
    EXPECT_THAT(run_abcd(s, again, small).out, Not(HasSubstr("SUM1,SUM2,SUM3")));
}

TEST(Abcd, AGuessOfAnotherGridIsRefusedWithBothSizes) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_guess(s, {}, 5);
    ScriptedSweeps source({});
    AbcdGrids grids(s.grid.dims());
    std::ostringstream out;
    NoDisplay none;
    EXPECT_THROW(abcd(s, source, none, grids, out), GuessGridMismatch);
    EXPECT_THAT(out.str(), HasSubstr(" IMXG,IMAXB =           21          21\n"
                                     " JMXG,JMAXB =           21          21\n"
                                     " KMXG,KMAXB =            5           6\n"
                                     " SINCE MASKING IS DONE WITH GUESS FIELD\n"
                                     " AND FIELDS DONT MATCH I AM SUSPENDING\n"));
    EXPECT_EQ(source.started, 0);
}

struct EntryCase {
    const char* name;
    float v, dbz, z, range;
    bool summed;
};

TEST(Abcd, GateEntryTests) {
    const EntryCase cases[] = {
        {"velocity_and_echo", 5.0f, 20.0f, 1.0f, 10.0f, true},
        {"echo_only", -888.8f, 20.0f, 1.0f, 10.0f, true},
        {"velocity_only", 5.0f, -32.0f, 1.0f, 10.0f, true},
        {"velocity_850_enters", 850.0f, -32.0f, 1.0f, 10.0f, true},
        {"neither", -800.0f, -31.99f, 1.0f, 10.0f, false},
        {"height_0_075", 5.0f, 20.0f, 0.075f, 10.0f, false},
        {"height_above", 5.0f, 20.0f, 0.0751f, 10.0f, true},
        {"range_0_1", 5.0f, 20.0f, 1.0f, 0.1f, false},
        {"range_300", 5.0f, 20.0f, 1.0f, 300.0f, false},
        {"range_capped", 5.0f, 20.0f, 1.0f, 300.01f, false},
        {"range_just_inside", 5.0f, 20.0f, 1.0f, 299.99f, true},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(gate_is_summed(c.v, c.dbz, c.z, c.range), c.summed) << c.name;
}

// Three gates exactly on a grid point each weigh 1 there.  Where the guess has no u the
// velocity sums are cleared; reflectivity survives with a weight above 2.0 only.
TEST(Abcd, PointsWithoutAGuessKeepOnlyAWellSeenReflectivity) {
    ScratchDir dir;
    AbcdSettings s = test_settings();
    s.listing_file.clear();
    const analysis_files::GridSpec& g = s.grid;
    GuessFields guess;
    guess.imax = g.IMAX;
    guess.jmax = g.JMAX;
    guess.kmax = g.KMAX;
    guess.u.assign(g.points(), 0.0f);
    guess.u[g.index(5, 5, 2)] = analysis_files::kGridMissing;
    guess.u[g.index(15, 15, 2)] = analysis_files::kGridMissing;
    GaussianSums sums(g, s.influence);
    GateBatch batch;
    batch.beams.push_back({grid_cosines(0.0f, 0.0f, 0.0f), 1});
    for (int n = 0; n < 3; ++n)
        batch.gates.push_back({g.x_of(5), g.y_of(5), g.z_of(2), 5.0f, 30.0f, 0});
    for (int n = 0; n < 2; ++n)
        batch.gates.push_back({g.x_of(15), g.y_of(15), g.z_of(2), 5.0f, 30.0f, 0});
    sums.add(batch);
    EXPECT_EQ(sums.point(5, 5, 2, 1)[kSlotEchoWeight], 3.0f);
    AbcdGrids grids(g.dims());
    std::ostringstream out;
    normalise_sums(s, sums, guess, grids, out);
    const analysis_files::SumGrids& r = grids.sums;
    const std::size_t three = r.index(5, 5, 2, 1), two = r.index(15, 15, 2, 1);
    EXPECT_FLOAT_EQ(r.SUMDBZ[three], 30.0f);
    EXPECT_EQ(r.SUMDBZ[two], analysis_files::kGridMissing);
    for (std::size_t n : {three, two}) {
        EXPECT_EQ(r.SUM3[n], 0.0f);
        EXPECT_EQ(r.SUM13[n], 0.0f);
        EXPECT_EQ(r.vels[1][n], 1000.0f);
        EXPECT_EQ(grids.SUMWTSAVE[n], 0.0f);
    }
    // A neighbour with its guess keeps the means of the same gates.
    const std::size_t kept = r.index(6, 5, 2, 1);
    EXPECT_GT(grids.SUMWTSAVE[kept], 0.0f);
    EXPECT_NEAR(r.SUM3[kept], 1.0f, 1e-6f);
    EXPECT_NEAR(r.SUMDBZ[kept], 30.0f, 1e-4f);
}

// Records the pictures it is shown.
class RecordingDisplay final : public SweepDisplay {
  public:
    bool active() const override { return true; }
    void open() override { ++opened; }
    void show(const SweepPicture& p) override {
        labels.push_back(p.begin_label + "-" + p.end_label + p.beam_label);
        gates.push_back(p.gates_to_draw);
        ring_velocity.push_back(p.velocity(1, 1));
    }
    int opened = 0;
    std::vector<std::string> labels;
    std::vector<int> gates;
    std::vector<float> ring_velocity;
};

TEST(Abcd, ShowsEverySweepWhenTheDisplayIsOn) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_guess(s);
    TestRay fore = ray_at(43500.0f);
    fore.tilt = 20.0f;
    ScriptedSweeps source({TestSweep{{ray_at(43201.0f), ray_at(43262.0f)}, {0.5f, 2.0f}},
                           TestSweep{{fore, ray_at(44100.0f)}, {2.0f}}});
    AbcdGrids grids(s.grid.dims());
    RecordingDisplay display;
    run_abcd(s, source, grids, &display);
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.labels,
              (std::vector<std::string>{"120001-120102  AFT", "120500-121500 FORE"}));
    EXPECT_EQ(display.gates, (std::vector<int>{2, 1}));
    EXPECT_EQ(display.ring_velocity[0], kVelocityRingValue);  // gate at 0.5 km is on the first ring
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
