// The storm-centred interpolation over scripted sweeps: a ray against the literal gate
// step, the gates that are and are not used, the time window (across midnight too), the
// end of the data, the display and the input files.
#include "first_pass/leg/abcd.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "first_pass/leg/tests/abcd_fixture.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::ScratchDir;
using ::testing::HasSubstr;
using namespace abcd_fixture;

// The interpolation's outcome together with everything it printed, so tests can check both the
// counts and the text.
struct AbcdRun {
    AbcdOutcome outcome;
    std::string out;
};

// Runs abcd with its printout captured in a string stream; a null display is replaced by a local
// NoDisplay, so callers pass a display only when they record what is shown.
AbcdRun run_abcd(const AbcdSettings& s, SweepSource& source, AbcdGrids& grids,
                 SweepDisplay* display = nullptr) {
    NoDisplay none;
    std::ostringstream out;
    AbcdRun r;
    r.outcome = abcd(s, source, display ? *display : none, grids, out);
    r.out = out.str();
    return r;
}

// A ray with a velocity and a reflectivity at every one of its 400 gates.
TestRay full_ray(float time, float azimuth, float elevation, float tilt) {
    // Gate g gets velocity 10 + 0.01 g and reflectivity 20 + 0.05 g, so each gate is told apart by
    // its value; gate 21, for instance, carries 10.21 m/s and 21.05 dBZ.
    TestRay r;
    r.time = time;
    r.azimuth = azimuth;
    r.elevation = elevation;
    r.tilt = tilt;
    for (int g = 1; g <= kTestGates; ++g)
        r.gates.emplace_back(10.0f + 0.01f * g, 20.0f + 0.05f * g);
    return r;
}

// Number of points of a beam with velocity means, and with reflectivity.
struct Filled {
    int velocity = 0;
    int reflectivity = 0;
};
// Counts over the block of points of one beam: beam 1 is indices 0 .. points-1 and beam 2 the next
// points entries. A point counts for velocity when SUM3 + SUM5 + SUM8 is positive, and for
// reflectivity when SUMDBZ is above -1e9, since an empty point holds -1e10.
Filled filled(const AbcdGrids& grids, int beam) {
    Filled f;
    const analysis_files::SumGrids& s = grids.sums;
    for (std::size_t n = s.points() * static_cast<std::size_t>(beam - 1);
         n < s.points() * static_cast<std::size_t>(beam); ++n) {
        f.velocity += s.SUM3[n] + s.SUM5[n] + s.SUM8[n] > 0.0f;
        f.reflectivity += s.SUMDBZ[n] > -1e9f;
    }
    return f;
}

// The grids are sized from s, while the run uses `moving`; the two share one grid, so the literal
// sums index the same points. The ray time of 39900 s is 3600 s before TCENTER, and that is where
// the 3.6 and 7.2 km come from.
TEST(LegAbcd, OneRayAgreesWithTheLiteralGateStep) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    const LegAzimuthTable table = uniform_table(10.0f);
    write_test_inputs(s, table);
    // Aft ray 10 degrees north of east, 3 degrees down, an hour before the centre time
    // (the storm has moved 3.6 and 7.2 km since).
    AbcdSettings moving = s;
    moving.ustorm = 1.0f;
    moving.vstorm = 2.0f;
    moving.TSTART = 39000.0f;
    const TestRay ray = full_ray(39900.0f, 10.0f, -3.0f, -20.0f);
    ScriptedSweeps source({TestSweep{{ray}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun run = run_abcd(moving, source, grids);
    EXPECT_EQ(run.outcome.rays_summed, 1);
    EXPECT_TRUE(run.outcome.data_ended);

    // The literal step over gates 2 .. 300, placed by the storm-centred gate location.
    const std::vector<LiteralGate> gates = literal_ray_gates(moving, ray);
    const LiteralSums literal = literal_sums(moving, table, gates);
    const StormGrid& g = s.grid;
    const analysis_files::SumGrids& r = grids.sums;
    auto fields = r.fields();
    int compared = 0;
    // Every point of beam 1 is checked with exact float equality, so the literal step must add the
    // terms in the interpolation's own order.
    for (int k = 1; k <= g.KMAX; ++k)
        for (int j = 1; j <= g.ITMAX; ++j)
            for (int i = 1; i <= g.IRMAX; ++i) {
                const float* q = &literal.slots[literal.at(g, i, j, k, 1) * kSlotCount];
                const std::size_t n = r.index(i, j, k, 1);
                ASSERT_EQ(grids.SUMWTSAVE[n], q[kSlotWeight]);
                ASSERT_EQ(grids.SUMDBZWT[n], q[kSlotEchoWeight]);
                // A point no gate weighed for velocity must be left with zero means.
                if (q[kSlotWeight] <= 0.0f) {
                    EXPECT_EQ(r.SUM13[n], 0.0f);
                    continue;
                }
                ++compared;
                // The thirteen sums are compared as means, each slot divided by the velocity
                // weight, followed by the three mean offsets from fields 14 .. 16.
                for (int v = 0; v < 13; ++v)
                    EXPECT_EQ((*fields[v])[n], q[kSlotSum1 + v] / q[kSlotWeight]) << v;
                for (int v = 0; v < 3; ++v)
                    EXPECT_EQ((*fields[14 + v])[n], q[kSlotVelsX + v] / q[kSlotWeight]);
                // Reflectivity is averaged in powers of ten and turned back into dBZ by 10 log10
                // of the sum over the echo weight.
                EXPECT_EQ(r.SUMDBZ[n], 10.0f * std::log10(q[kSlotDbz] / q[kSlotEchoWeight]));
            }
    // Requiring more than 20 weighed points keeps the comparison from passing trivially on a ray
    // that misses the grid.
    EXPECT_GT(compared, 20);
    // The aft tilt of -20 puts the ray in beam 1, so beam 2 must receive no reflectivity.
    EXPECT_EQ(filled(grids, 2).reflectivity, 0);
}

// The fore ray has data only at gate 1 (0.5 km) and at gates 301 and 351. Beam 2 staying empty
// shows that none of them is used, even though the ray still counts among the two rays summed. The
// second ray, with tilt 0, fills beam 1 and sets last_beam to 1.
TEST(LegAbcd, GateOneAndGatesBeyond300AreNeverUsedAndTilt0IsAft) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_inputs(s, uniform_table(0.0f));
    TestRay edges;
    edges.tilt = 10.0f;  // fore
    edges.gates.assign(kTestGates, {kVelocityFill, kNoEcho});
    edges.gates[0] = {10.0f, 30.0f};    // gate 1 at 0.5 km
    edges.gates[300] = {10.0f, 30.0f};  // gate 301 at 150.5 km
    edges.gates[350] = {10.0f, 30.0f};
    TestRay level = full_ray(43501.0f, 0.0f, 0.0f, 0.0f);
    ScriptedSweeps source({TestSweep{{edges}}, TestSweep{{level}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun run = run_abcd(s, source, grids);
    EXPECT_EQ(filled(grids, 2).velocity, 0);
    EXPECT_EQ(filled(grids, 2).reflectivity, 0);
    EXPECT_GT(filled(grids, 1).velocity, 0);
    EXPECT_EQ(run.outcome.last_beam, 1);
    EXPECT_EQ(run.outcome.rays_summed, 2);
}

// The echo ray's -888.8 velocities are flagged, so it gives reflectivity without velocity. The
// velocity ray's -999.9 reflectivities give velocity weight with no means. The `nothing` ray's -32
// reflectivity must add no fore reflectivity at all.
TEST(LegAbcd, ReflectivityOnlyAndVelocityOnlyGates) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_inputs(s, uniform_table(0.0f));
    TestRay echo = full_ray(43500.0f, 0.0f, 0.0f, -20.0f);
    for (auto& gate : echo.gates) gate = {-888.8f, 25.0f};
    TestRay velocity = full_ray(43500.0f, 0.0f, 0.0f, 20.0f);
    for (auto& gate : velocity.gates) gate = {10.0f, -999.9f};
    TestRay nothing = full_ray(43500.0f, 0.0f, 0.0f, 20.0f);
    for (auto& gate : nothing.gates) gate = {-888.8f, -32.0f};
    ScriptedSweeps source({TestSweep{{echo, nothing}}, TestSweep{{velocity}}});
    AbcdGrids grids(s.grid.dims());
    (void)run_abcd(s, source, grids);
    const Filled aft = filled(grids, 1), fore = filled(grids, 2);
    EXPECT_EQ(aft.velocity, 0);
    EXPECT_GT(aft.reflectivity, 10);
    EXPECT_EQ(fore.velocity, 0);  // velocities without reflectivity give no means ...
    EXPECT_EQ(fore.reflectivity, 0);
    int weighted = 0;  // ... though they are weighed
    for (std::size_t n = grids.sums.points(); n < 2 * grids.sums.points(); ++n)
        weighted += grids.SUMWTSAVE[n] > 0.0f;
    EXPECT_GT(weighted, 10);
    // Every aft gate has 25 dBZ, so the average of equal values in linear units must give 25 back
    // at each filled point.
    for (std::size_t n = 0; n < grids.sums.points(); ++n) {
        if (grids.sums.SUMDBZ[n] > -1e9f) {
            EXPECT_NEAR(grids.sums.SUMDBZ[n], 25.0f, 1e-4f);
        }
    }
}

// The window runs from 85800 to 87000 s, which is 86400 + 600.
TEST(LegAbcd, AWindowAcrossMidnightSumsTheRaysAfterIt) {
    ScratchDir dir;
    AbcdSettings s = test_settings();
    s.TSTART = 85800.0f;         // 23:50:00
    s.TEND = 600.0f + 86400.0f;  // 00:10:00
    s.TCENTER = 86400.0f;
    write_test_inputs(s, uniform_table(0.0f));
    {
        // Data from 23:55; the rays after midnight count as the next day's.
        ScriptedSweeps source(
            {TestSweep{{full_ray(86100.0f, 0.0f, 0.0f, -20.0f)}},
             TestSweep{{full_ray(30.0f, 0.0f, 0.0f, 20.0f), full_ray(60.0f, 0.0f, 0.0f, -20.0f)}},
             TestSweep{
                 {full_ray(700.0f, 0.0f, 0.0f, 20.0f), full_ray(710.0f, 0.0f, 0.0f, -20.0f)}}});
        AbcdGrids grids(s.grid.dims());
        const AbcdRun run = run_abcd(s, source, grids);
        // Times after midnight are shifted by 86400 s. The rays at 30 and 60 s become 86430 and
        // 86460 and, with 86100, make three rays summed. The ray at 700 s becomes 87100, which is
        // past TEND, so it is not summed but is reported as last_time with its fore beam.
        EXPECT_EQ(run.outcome.rays_summed, 3);
        EXPECT_EQ(run.outcome.last_time, 700.0f + 86400.0f);
        EXPECT_EQ(run.outcome.last_beam, 2);  // the ray beyond the window
        EXPECT_FALSE(run.outcome.data_ended);
        // The third sweep is read and the run stops inside it, so the source is called no more
        // than three times and data_ended stays false.
        EXPECT_EQ(source.calls, 3);  // nothing read after the window
        EXPECT_GT(filled(grids, 2).velocity, 0);
    }
    {
        // Data that start after midnight: nothing was summed before, so they lie before
        // the window's begin.
        ScriptedSweeps source({TestSweep{{full_ray(30.0f, 0.0f, 0.0f, 20.0f)}}});
        // With no earlier ray, the ray at 30 s keeps its time and so lies before 85800. Nothing is
        // summed, and the next call then ends the data.
        AbcdGrids grids(s.grid.dims());
        const AbcdRun run = run_abcd(s, source, grids);
        EXPECT_EQ(run.outcome.rays_summed, 0);
        EXPECT_TRUE(run.outcome.data_ended);
        EXPECT_EQ(filled(grids, 2).reflectivity, 0);
    }
}

// Three sweeps of six rays one second apart, each in the order of its antenna rotation
// (the fourth ray the earliest), then a ray past the window; the window's start is the
// row's.
struct WindowStartCase {
    // One row of the parametrised window-start test; the names give each case in the listing.
    const char* name;
    float first;      // time of the first sweep's earliest ray (the second's 10 s later, ...)
    float start;      // TSTART
    float end;        // TEND
    int rays_summed;  // the rays of the sweeps the window covers
};

class LegWindowStart : public ::testing::TestWithParam<WindowStartCase> {};

// Each sweep's rays come in the order t0+3, t0+4, t0+5, t0, t0+1, t0+2. A window that starts
// inside a sweep therefore takes the rays at or after its start, including the one at start that
// arrives after earlier rays. For instance, inside_a_sweep_over_midnight gives 86398, 86399, 86400
// (handed out as 0) and 86397, which is 4 rays, plus the 12 of the next two sweeps, 16 in all.
TEST_P(LegWindowStart, SumsEveryRayOfTheSweepsItCovers) {
    const WindowStartCase& c = GetParam();
    ScratchDir dir;
    AbcdSettings s = test_settings();
    s.TSTART = c.start;
    s.TEND = c.end;
    s.TCENTER = c.start;
    write_test_inputs(s, uniform_table(0.0f));
    auto rotated = [](float t0) {
        // Times of a day or more are handed out reduced by 86400 s, as a tape crossing midnight
        // would give them.
        auto at = [](float t) {
            return full_ray(t >= 86400.0f ? t - 86400.0f : t, 0.0f, 0.0f, -20.0f);
        };
        return TestSweep{{at(t0 + 3), at(t0 + 4), at(t0 + 5), at(t0), at(t0 + 1), at(t0 + 2)}};
    };
    // The last sweep lies 100 s past TEND, so the run stops on it with data_ended false.
    ScriptedSweeps source({rotated(c.first), rotated(c.first + 10), rotated(c.first + 20),
                           TestSweep{{full_ray(c.end + 100.0f, 0.0f, 0.0f, -20.0f)}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun run = run_abcd(s, source, grids);
    EXPECT_EQ(run.outcome.rays_summed, c.rays_summed);
    EXPECT_FALSE(run.outcome.data_ended);
}

INSTANTIATE_TEST_SUITE_P(
    LegAbcd, LegWindowStart,
    ::testing::Values(WindowStartCase{"on_a_sweep_start", 43100.0f, 43110.0f, 43150.0f, 12},
                      WindowStartCase{"inside_a_sweep", 43100.0f, 43102.0f, 43150.0f, 16},
                      WindowStartCase{"between_two_sweeps", 43100.0f, 43107.0f, 43150.0f, 12},
                      WindowStartCase{"across_midnight", 86380.0f, 86390.0f, 86430.0f, 12},
                      WindowStartCase{"across_midnight_inside_a_sweep", 86380.0f, 86382.0f,
                                      86430.0f, 16},
                      WindowStartCase{"inside_a_sweep_over_midnight", 86395.0f, 86397.0f,
                                      86460.0f, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// One ray lies before TSTART (43000) and one after TEND (44000), with an empty sweep between them,
// so no point receives anything.
TEST(LegAbcd, NoRayInTheWindowLeavesEveryPointEmpty) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_inputs(s, uniform_table(0.0f));
    ScriptedSweeps source({TestSweep{{full_ray(42000.0f, 0.0f, 0.0f, 20.0f)}}, TestSweep{},
                           TestSweep{{full_ray(44001.0f, 0.0f, 0.0f, 20.0f)}}});
    AbcdGrids grids(s.grid.dims());
    const AbcdRun run = run_abcd(s, source, grids);
    EXPECT_EQ(run.outcome.rays_summed, 0);
    EXPECT_FALSE(run.outcome.data_ended);
    EXPECT_EQ(run.outcome.sweeps, 2);
    const analysis_files::SumGrids& r = grids.sums;
    auto fields = r.fields();
    // Empty points keep zero means and the -1e10 reflectivity, and the printed summary line shows
    // the same values.
    for (std::size_t n = 0; n < r.SUM1.size(); ++n) {
        for (int v = 0; v < 13; ++v) ASSERT_EQ((*fields[v])[n], 0.0f);
        ASSERT_EQ(r.SUMDBZ[n], -1e10f);
    }
    EXPECT_THAT(run.out, HasSubstr(" SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE =    0.00000000       "
                                   "0.00000000       0.00000000      -1.00000000E+10   "
                                   "0.00000000    \n"));
}

// With end_with_last set, the second call returns its sweep together with the end of the data.
// That sweep is still summed, and no third call is made.
TEST(LegAbcd, DataThatEndInsideTheWindowAreSummedToTheirLastRay) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_inputs(s, uniform_table(0.0f));
    ScriptedSweeps source({TestSweep{{full_ray(43500.0f, 0.0f, 0.0f, 20.0f)}},
                           TestSweep{{full_ray(43501.0f, 0.0f, 0.0f, -20.0f)}}},
                          /*end_with_last=*/true);
    AbcdGrids grids(s.grid.dims());
    const AbcdRun run = run_abcd(s, source, grids);
    EXPECT_TRUE(run.outcome.data_ended);
    EXPECT_EQ(run.outcome.rays_summed, 2);
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(source.started, 1);
    // write_test_inputs writes the guess as 3 x 3 x 2 points, so 18 points are seen by start().
    EXPECT_EQ(source.guess_points, 18u);  // the guess on its own grid of 3 x 3 x 2
    EXPECT_EQ(source.started_motion.reference_time, s.TCENTER);
    EXPECT_GT(filled(grids, 1).velocity, 0);
    EXPECT_GT(filled(grids, 2).velocity, 0);
    // MDIM is 20 x 24 x 6 = 2880 points, XACC is the first of the fall-speed limits, and NBINMAX
    // is one less than the 400 gates of a ray.
    for (const char* line : {" IMAXB,JMAXB,KMAXB =           20          24           6\n",
                             " MDIM = IMAXB*JMAXB*KMAXB =         2880\n", " entered abcd\n",
                             " XACC =    99.0000000    \n", " NBINMAX =          399\n",
                             " JUST FINISHED VR SUMMATION\n IN ABCD\n SUM1,SUM2,SUM3 = "}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
}

// Records what the interpolation asks of the display.
class RecordingDisplay final : public SweepDisplay {
  public:
    bool active() const override { return true; }
    void open() override { ++opened; }
    void show(const SweepPicture& p) override {
        ++shown;
        labels.push_back(p.beam_label);
        gates = p.gates_to_draw;
        max_range = p.max_range;
        ring = p.velocity(20, 1);  // 10 km
        plain = p.velocity(21, 1);
    }
    int opened = 0;
    int shown = 0;
    std::vector<std::string> labels;
    int gates = 0;
    float max_range = 0.0f;
    float ring = 0.0f;
    float plain = 0.0f;
};

// The tilt-0 sweep is labelled AFT. The empty sweep is not shown, while the one at 44500 s, past
// the window, is. The drawing extent is 300 gates, which at 0.5 km makes 150 km. The 10 km gate is
// drawn with the ring value, and gate 21 keeps 10 + 0.01 x 21 = 10.21.
TEST(LegAbcd, ShowsEverySweepBeforeSummingIt) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    write_test_inputs(s, uniform_table(0.0f));
    ScriptedSweeps source({TestSweep{{full_ray(43500.0f, 0.0f, 0.0f, 0.0f)}}, TestSweep{},
                           TestSweep{{full_ray(43501.0f, 0.0f, 0.0f, 20.0f)}},
                           TestSweep{{full_ray(44500.0f, 0.0f, 0.0f, 20.0f)}}});
    RecordingDisplay display;
    AbcdGrids grids(s.grid.dims());
    (void)run_abcd(s, source, grids, &display);
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.shown, 3);  // the sweep beyond the window as well; not the empty one
    EXPECT_EQ(display.labels, (std::vector<std::string>{" AFT ", " FORE", " FORE"}));
    EXPECT_EQ(display.gates, 300);
    EXPECT_EQ(display.max_range, 150.0f);
    EXPECT_EQ(display.ring, kVelocityRingValue);
    EXPECT_EQ(display.plain, 10.21f);
}

// With no scripted sweeps, the source reports the end of the data on every call, so the same
// source serves all four runs.
TEST(LegAbcd, InputFiles) {
    ScratchDir dir;
    const AbcdSettings s = test_settings();
    AbcdGrids grids(s.grid.dims());
    ScriptedSweeps source({});
    try {
        (void)run_abcd(s, source, grids);
        ADD_FAILURE() << "no error without the leg azimuth table";
    } catch (const IoError& e) {
        EXPECT_THAT(e.what(), HasSubstr("aziradinout"));
    }
    write_test_inputs(s, uniform_table(0.0f));
    std::filesystem::remove(s.guess_file);
    try {
        (void)run_abcd(s, source, grids);
        ADD_FAILURE() << "no error without the first guess";
    } catch (const IoError& e) {
        EXPECT_THAT(e.what(), HasSubstr("first_guess_fourier_xy.w"));
    }
    // Neither failed run leaves a summings file behind. A run that sums nothing creates it empty,
    // and when the file already exists, such a run leaves its content untouched.
    EXPECT_FALSE(std::filesystem::exists(kSummingsFile));
    write_test_inputs(s, uniform_table(0.0f));
    (void)run_abcd(s, source, grids);
    EXPECT_EQ(std::filesystem::file_size(kSummingsFile), 0u);
    test_support::write_text(kSummingsFile, "kept\n");
    (void)run_abcd(s, source, grids);
    EXPECT_EQ(test_support::read_text(kSummingsFile), "kept\n");
}

}  // namespace
}  // namespace eyewall::first_pass::leg
