/*
 * Tests the ring solvers' data screen, wzero, for both the 24-sum and the 13-sum builds. Each test
 * builds a two-beam sum grid: empty_beams makes it, put writes one beam's sums at one point, and
 * write_pair writes it as the aft and fore sum files in a scratch working directory. run_wzero
 * then reads those files back through mask_settings. The tests check the per-point mask index4 and
 * the per-ring mask index4save, the merged reflectivity, the build's planes, the printed lines,
 * and the exit status when the files cannot be used. The write must come before the run, because
 * wzero takes its input only from the files.
 */
#include "solvers/ring/data_mask.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using analysis_files::SumGrids;
using fortran::list_line;
using storm_files::StormGrid;
using test_support::lines_of;
using test_support::ScratchDir;

// Marks missing reflectivity: empty grids and run_wzero's output array both start with it, and a
// point where neither beam has reflectivity keeps it.
constexpr float kNone = -1e10f;

// The sums of one point of one beam.
struct PointSums {
    // Defaults of a usable point: positive counted sums, a SUM12 inside its limit of 1 and zero
    // offsets, so each screen passes; kGood is this default.
    float SUM3 = 0.2f, SUM5 = 0.5f, SUM8 = 0.01f;
    float SUM10 = 0.3f, SUM11 = -0.2f, SUM12 = 0.1f;
    float radial = 0.0f, azimuthal = 0.0f, vertical = 0.0f;
    float dbz = 20.0f;
};

// The next float toward +infinity, used for the just-above-the-limit cases; for example,
// above(1.0f) is 1 + 2^-23.
float above(float v) {
    return std::nextafter(v, std::numeric_limits<float>::infinity());
}

// Both beams' grids, every point empty (no velocity, no reflectivity).
SumGrids empty_beams(const StormGrid& g, const RingBuild& b) {
    // Two beams (h = 1 aft, h = 2 fore) in the build's word count; every value is 0, so only the
    // reflectivity needs presetting to mark the points empty.
    SumGrids s(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, b.sums.words);
    std::fill(s.SUMDBZ.begin(), s.SUMDBZ.end(), kNone);
    return s;
}

void put(SumGrids& s, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t beam,
         const PointSums& p) {
    // The flat index depends on the beam, so the aft and fore sums of one point stay apart.
    const std::size_t at = s.index(i, j, k, beam);
    s.SUM3[at] = p.SUM3;
    s.SUM5[at] = p.SUM5;
    s.SUM8[at] = p.SUM8;
    s.SUM10[at] = p.SUM10;
    s.SUM11[at] = p.SUM11;
    s.SUM12[at] = p.SUM12;
    s.vels[0][at] = p.radial;
    s.vels[1][at] = p.azimuthal;
    s.vels[2][at] = p.vertical;
    s.SUMDBZ[at] = p.dbz;
    if (s.words == analysis_files::kRingSumValues) s.SUM21[at] = 0.7f;  // carried, not screened
}

// Writes the pair of sum files as the build's first pass does.
void write_pair(const SumGrids& s, const RingBuild& b) {
    std::ostringstream quiet;
    // Beam 1 goes to the aft file and beam 2 to the fore file; the word count selects the writer,
    // writeabcd24 for 24-sum grids and writeabcd for the rest.
    for (std::int32_t beam : {1, 2}) {
        const char* name = beam == 1 ? file_names::kRingAftSumFile : file_names::kRingForeSumFile;
        if (b.sums.words == analysis_files::kRingSumValues) {
            storm_files::writeabcd24(RecordWriter(name), s, beam, quiet);
        } else {
            analysis_files::writeabcd(RecordWriter(name), s, beam, quiet);
        }
    }
}

struct MaskRun {
    DataMask mask;
    std::vector<float> sumdbz;
    std::string out;
};

MaskRun run_wzero(const StormGrid& g, const RingBuild& b) {
    // wzero gets a one-beam grid of the build's word count and a reflectivity array preset to
    // kNone, and its printed text is kept for line checks.
    SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, b.sums.words);
    MaskRun r;
    r.sumdbz.assign(g.points(), kNone);
    std::ostringstream out;
    r.mask = wzero(g, b, mask_settings(g, b), sums, r.sumdbz, out);
    r.out = out.str();
    return r;
}

// 4 radii of 1 km from 2 km, 3 azimuths of 15 degrees, 2 levels of 0.5 km: offset limits
// 1 km radial and 1 km vertical.
StormGrid small_grid() {
    return StormGrid{4, 3, 2, 1.0, 15.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f};
}

// Returns a copy of p with one member, chosen by pointer to member, set to v; the caller's value
// is left unchanged.
PointSums with(PointSums p, float PointSums::* field, float v) {
    p.*field = v;
    return p;
}

// A missing beam (nullopt) leaves that beam of point (2,2,1) empty; usable24 and usable13 give the
// index4 value each build must set there.
struct ScreenCase {
    const char* name;
    std::optional<PointSums> aft, fore;
    std::int32_t usable24, usable13;
};
// Lets gtest print a failing parameter by its name.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

const PointSums kGood{};
// Counted sums, offsets and SUM12 are all zero and only reflectivity is present, so the point must
// never count.
const PointSums kNoVelocity{0, 0, 0, 0, 0, 0, 0, 0, 0, 20.0f};

class WzeroScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(WzeroScreen, UsablePointOfBothBuilds) {
    const ScreenCase c = GetParam();
    const StormGrid g = small_grid();
    for (const RingBuild* b : {&kRingSolver24, &kRingSolver13}) {
        // Each build gets its own scratch directory, so one build's files cannot be read by the
        // other.
        ScratchDir dir;
        SumGrids s = empty_beams(g, *b);
        if (c.aft) put(s, 2, 2, 1, 1, *c.aft);
        if (c.fore) put(s, 2, 2, 1, 2, *c.fore);
        write_pair(s, *b);
        const MaskRun r = run_wzero(g, *b);
        const std::int32_t want = b == &kRingSolver24 ? c.usable24 : c.usable13;
        EXPECT_EQ(r.mask.index4[g.index(2, 2, 1)], want) << b->program;
        // Every other point is empty; a usable point marks its whole ring.
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::int32_t j = 1; j <= g.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    const std::size_t p = g.index(i, j, k);
                    // index4 may be set only at the point under test, while index4save carries it
                    // to every azimuth of that ring: both (2,1,1) and (2,3,1) get the same value.
                    if (i != 2 || j != 2 || k != 1) {
                        EXPECT_EQ(r.mask.index4[p], 0);
                    }
                    EXPECT_EQ(r.mask.index4save[p], (i == 2 && k == 1) ? want : 0)
                        << b->program << " " << i << "," << j << "," << k;
                }
    }
}

// The limits are inclusive and offsets are compared by size, so -1 passes and -above(1) fails.
// Both beams are needed. Only the azimuthal limit differs, 99 for the 24-sum build and 200 for the
// 13-sum build, so an offset between them passes only the 13-sum build. A negative sum passes the
// screen but does not count, and NaN never passes.
INSTANTIATE_TEST_SUITE_P(
    Table, WzeroScreen,
    ::testing::Values(
        ScreenCase{"BothBeams", kGood, kGood, 1, 1},
        ScreenCase{"AftBeamOnly", kGood, std::nullopt, 0, 0},
        ScreenCase{"ForeBeamOnly", std::nullopt, kGood, 0, 0},
        ScreenCase{"Sum12AtItsLimit", with(kGood, &PointSums::SUM12, 1.0f),
                   with(kGood, &PointSums::SUM12, -1.0f), 1, 1},
        ScreenCase{"Sum12JustAbove", with(kGood, &PointSums::SUM12, above(1.0f)), kGood, 0, 0},
        ScreenCase{"RadialOffsetAtItsLimit", with(kGood, &PointSums::radial, -1.0f),
                   with(kGood, &PointSums::radial, 1.0f), 1, 1},
        ScreenCase{"RadialOffsetJustAbove", kGood, with(kGood, &PointSums::radial, above(1.0f)),
                   0, 0},
        ScreenCase{"VerticalOffsetAtItsLimit", with(kGood, &PointSums::vertical, 1.0f), kGood, 1,
                   1},
        ScreenCase{"VerticalOffsetJustAbove", with(kGood, &PointSums::vertical, -above(1.0f)),
                   kGood, 0, 0},
        ScreenCase{"AzimuthalOffsetAt99", with(kGood, &PointSums::azimuthal, 99.0f), kGood, 1, 1},
        ScreenCase{"AzimuthalOffsetJustAbove99", with(kGood, &PointSums::azimuthal, above(99.0f)),
                   kGood, 0, 1},
        ScreenCase{"AzimuthalOffsetAt200", kGood, with(kGood, &PointSums::azimuthal, -200.0f), 0,
                   1},
        ScreenCase{"AzimuthalOffsetJustAbove200", kGood,
                   with(kGood, &PointSums::azimuthal, above(200.0f)), 0, 0},
        ScreenCase{"NoBeamSumsNeverCount", kNoVelocity, kNoVelocity, 0, 0},
        ScreenCase{"OneBeamSumIsEnough", PointSums{0, 0, 0.3f}, PointSums{0.1f, 0, 0}, 1, 1},
        ScreenCase{"NegativeSumsPassButAreNotCounted", PointSums{-0.1f, 0, 0}, kGood, 0, 0},
        ScreenCase{"NaNOffsetNeverPasses",
                   with(kGood, &PointSums::radial, std::numeric_limits<float>::quiet_NaN()),
                   kGood, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wzero, ReflectivityIsTheLargerOfTheBeamsAndAtMost75) {
    struct Case {
        float aft, fore, want;
    };
    const StormGrid g = small_grid();
    ScratchDir dir;
    SumGrids s = empty_beams(g, kRingSolver24);
    // Each case is the larger beam, capped at 75: 80 and 30 give 75, 20 and 35 give 35, 75.5 alone
    // gives 75, -12 alone stays -12, and two empty beams stay kNone.
    const std::vector<Case> cases = {{80.0f, 30.0f, 75.0f},
                                     {kNone, kNone, kNone},
                                     {20.0f, 35.0f, 35.0f},
                                     {75.5f, kNone, 75.0f},
                                     {-12.0f, kNone, -12.0f}};
    // One case per radius of level 2; the points carry reflectivity only or full sums.
    for (std::size_t n = 0; n < cases.size() && n < 4; ++n) {
        const auto i = static_cast<std::int32_t>(n + 1);
        put(s, i, 1, 2, 1, with(n % 2 == 0 ? kNoVelocity : kGood, &PointSums::dbz, cases[n].aft));
        put(s, i, 1, 2, 2, with(kGood, &PointSums::dbz, cases[n].fore));
    }
    put(s, 1, 3, 1, 1, with(kNoVelocity, &PointSums::dbz, cases[4].aft));
    put(s, 1, 3, 1, 2, with(kNoVelocity, &PointSums::dbz, cases[4].fore));
    write_pair(s, kRingSolver24);
    const MaskRun r = run_wzero(g, kRingSolver24);
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(r.sumdbz[g.index(static_cast<std::int32_t>(n + 1), 1, 2)], cases[n].want) << n;
    }
    EXPECT_EQ(r.sumdbz[g.index(1, 3, 1)], cases[4].want);
    // A point no case touches keeps kNone.
    EXPECT_EQ(r.sumdbz[g.index(2, 2, 2)], kNone);
    // Here only level 2 has points with velocity sums in both beams; the next test, with no usable
    // point, expects 0.
    EXPECT_EQ(r.mask.KTMAX, 2);
    EXPECT_NE(r.out.find(list_line("KTMAX = ", 2)), std::string::npos);
}

// In the 13-sum build, negative sums are not counted, but they are stored in the planes: SUM5 goes
// to uxyz, SUM3 to vxyz, SUM8 to wxyz, and SUM10 to SUM12 to vels[0] to vels[2]. The values come
// out undoubled even though both files hold them.
TEST(Wzero, NegativeSumsOfTheFirstFileGoToThePlanes) {
    const StormGrid g = small_grid();
    ScratchDir dir;
    SumGrids s = empty_beams(g, kRingSolver13);
    PointSums negative{-0.25f, 0.0f, 0.0f, 0.5f, -0.5f, 0.25f};
    negative.SUM5 = -0.125f;
    put(s, 3, 1, 1, 1, negative);
    put(s, 3, 1, 1, 2, negative);  // the second file adds nothing
    write_pair(s, kRingSolver13);
    const MaskRun r = run_wzero(g, kRingSolver13);
    const std::size_t p = g.index(3, 1, 1);
    EXPECT_EQ(r.mask.index4[p], 0);
    EXPECT_EQ(r.mask.uxyz[p], -0.125f);
    EXPECT_EQ(r.mask.vxyz[p], -0.25f);
    EXPECT_EQ(r.mask.wxyz[p], 0.0f);
    EXPECT_EQ(r.mask.vels[0][p], 0.5f);
    EXPECT_EQ(r.mask.vels[1][p], -0.5f);
    EXPECT_EQ(r.mask.vels[2][p], 0.25f);
    EXPECT_EQ(r.mask.KTMAX, 0);
    EXPECT_EQ(r.mask.sumwtsave, std::vector<float>(g.points(), 0.0f));
}

// Rings with data at radii 3 and 13 of level 1 (10 apart) and 3 and 14 of level 2.
TEST(Wzero, TwentyFourSumBuildFillsGapsOfAtMostTenRadiiAndThirteenSumNone) {
    // 16 radii of 2 km, 2 azimuths, 3 levels. At level 1 the data rings 3 and 13 are 10 apart, so
    // rings 4 to 12 are filled. At level 2, 3 and 14 are 11 apart, so none are filled, and level 3
    // has no data.
    const StormGrid g{16, 2, 3, 2.0, 180.0, 1.0, 0.0f, 0.0f, 0.5f, 0.0f};
    for (const RingBuild* b : {&kRingSolver24, &kRingSolver13}) {
        ScratchDir dir;
        SumGrids s = empty_beams(g, *b);
        for (auto [i, k] : {std::pair{3, 1}, {13, 1}, {3, 2}, {14, 2}})
            for (std::int32_t beam : {1, 2}) put(s, i, 2, k, beam, kGood);
        write_pair(s, *b);
        const MaskRun r = run_wzero(g, *b);
        const bool fills = b == &kRingSolver24;
        for (std::int32_t k = 1; k <= 3; ++k)
            for (std::int32_t i = 1; i <= 16; ++i) {
                const bool data = (k == 1 && (i == 3 || i == 13)) || (k == 2 && (i == 3 || i == 14));
                const bool filled = fills && k == 1 && i > 3 && i < 13;
                for (std::int32_t j = 1; j <= 2; ++j)
                    EXPECT_EQ(r.mask.index4save[g.index(i, j, k)], (data || filled) ? 1 : 0)
                        << b->program << " ring " << i << " level " << k;
            }
        const auto lines = lines_of(r.out);
        auto has = [&](const std::string& l) {
            return std::find(lines.begin(), lines.end(), l) != lines.end();
        };
        const char* fill_line = "I,J,K,ILOW,ITESTLOW,IHIGH,ITESTHIGH = ";
        const char* look_line = "0,I,J,K,ILOW,ITESTLOW,IHIGH,ITESTHIGH = ";
        // Ring 4 of level 1 finds ring 3 inward and ring 13 outward, both flagged 1, and is
        // filled. At level 2 the same search finds 3 and 14 but prints the look line instead.
        EXPECT_EQ(has(list_line(fill_line, 4, 3, 1, 3, 1, 13, 1)), fills);
        EXPECT_EQ(has(list_line(fill_line, 12, 3, 1, 11, 1, 13, 1)), fills);
        EXPECT_EQ(has(list_line(look_line, 4, 3, 2, 3, 1, 14, 1)), fills);
        // Beyond the outermost data ring the outward search finds nothing, and the radius
        // printed beside its 0 flag is the one an earlier search left.
        EXPECT_EQ(has(list_line(look_line, 14, 3, 1, 13, 1, 13, 0)), fills);
        const auto filled_lines =
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(std::string(" ") + fill_line); });
        // Nine fill lines, one for each of rings 4 to 12.
        EXPECT_EQ(filled_lines, fills ? 9 : 0);
    }
}

TEST(Wzero, ThirteenSumBuildPrintsCountedPointsBeyondRadius42) {
    // 44 radii of 1 km with data on rings 42 and 43 in both beams. Only ring 43 lies beyond 42, so
    // the 13-sum build prints it once per file (NF 1 and 2) with its three counted sums.
    const StormGrid g{44, 1, 1, 1.0, 360.0, 1.0, 0.0f, 0.0f, 0.5f, 0.0f};
    ScratchDir dir;
    for (const RingBuild* b : {&kRingSolver13, &kRingSolver24}) {
        SumGrids s = empty_beams(g, *b);
        for (std::int32_t beam : {1, 2}) {
            put(s, 42, 1, 1, beam, kGood);
            put(s, 43, 1, 1, beam, kGood);
        }
        write_pair(s, *b);
        const MaskRun r = run_wzero(g, *b);
        std::vector<std::string> counted;
        for (const std::string& l : lines_of(r.out))
            if (l.starts_with(" NF,I,J,K,INDEX1,SUMS = ")) counted.push_back(l);
        if (b == &kRingSolver13) {
            EXPECT_EQ(counted, (std::vector<std::string>{
                                   list_line("NF,I,J,K,INDEX1,SUMS = ", 43, 1, 1, 1, kGood.SUM3,
                                             kGood.SUM5, kGood.SUM8),
                                   list_line("NF,I,J,K,INDEX1,SUMS = ", 43, 1, 1, 2, kGood.SUM3,
                                             kGood.SUM5, kGood.SUM8)}));
        } else {
            EXPECT_TRUE(counted.empty());
        }
        const auto lines = lines_of(r.out);
        ASSERT_GE(lines.size(), 2u);
        // Both builds open their output with the kmax2 line and the question about the radial
        // point to zero.
        EXPECT_EQ(lines[0], list_line("kmax2 = ", 1));
        EXPECT_EQ(lines[1], " Out to what radial grid point should you set to zero?");
    }
}

TEST(Wzero, FilesThatCannotBeReadStopTheRun) {
    const StormGrid g = small_grid();
    struct Case {
        const char* name;
        std::function<void()> make_files;
        int status;
        const char* err_part;
    };
    // A missing fore file and a file of the wrong word count or level count stop the run with
    // kExitInput and name the file. A file for a grid with other radii ends it with kExitFatal;
    // its empty err_part matches any message, so only the status is checked.
    const std::vector<Case> cases = {
        {"NoForeFile",
         [&] {
             std::ostringstream quiet;
             storm_files::writeabcd24(RecordWriter(file_names::kRingAftSumFile),
                                      empty_beams(g, kRingSolver24), 1, quiet);
         },
         kExitInput, "SUMFILE_fore_rt_auto_first"},
        {"OtherGrid",
         [&] { write_pair(empty_beams(StormGrid{5, 3, 2, 1.0, 15.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f}, kRingSolver24), kRingSolver24); },
         kExitFatal, ""},
        {"SeventeenWordFiles", [&] { write_pair(empty_beams(g, kRingSolver13), kRingSolver13); },
         kExitInput, "SUMFILE_aft_rt_auto_first: the header's grid"},
        {"FewerLevels",
         [&] { write_pair(empty_beams(StormGrid{4, 3, 1, 1.0, 15.0, 0.5, 2.0f, 0.0f, 0.5f, 0.0f}, kRingSolver24), kRingSolver24); },
         kExitInput, "SUMFILE_aft_rt_auto_first: 2 levels asked for, the file holds 1"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        c.make_files();
        test_support::CapturedIo cap;
        // guarded_run turns what wzero throws into an exit status and an error message, which the
        // test compares.
        const int status = guarded_run("ring_solver24", cap.io, [&] {
            SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, analysis_files::kRingSumValues);
            std::vector<float> sumdbz(g.points(), kNone);
            (void)wzero(g, kRingSolver24, mask_settings(g, kRingSolver24), sums, sumdbz,
                        cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_NE(cap.err.str().find(c.err_part), std::string::npos) << c.name << cap.err.str();
    }
    // Grids that do not fit the job grid are the caller's fault.
    SumGrids wrong(4, 3, 2);
    std::vector<float> sumdbz(g.points(), kNone);
    std::ostringstream out;
    EXPECT_THROW(wzero(g, kRingSolver24, mask_settings(g, kRingSolver24), wrong, sumdbz, out),
                 InputError);
}

TEST(Wzero, DriverSettingsOfEachBuild) {
    // The radial limit equals the 2.5 km radial spacing and the vertical limit is twice the 0.25
    // km level spacing. This is how small_grid's 1 km limits follow from its 1 km and 0.5 km
    // spacings.
    const StormGrid g{4, 3, 7, 2.5, 15.0, 0.25, 2.0f, 0.0f, 0.5f, 0.0f};
    const MaskSettings s24 = mask_settings(g, kRingSolver24);
    EXPECT_EQ(s24.kmax2, 7);
    EXPECT_EQ(s24.files, (std::vector<std::string>{"SUMFILE_aft_rt_auto_first",
                                                   "SUMFILE_fore_rt_auto_first"}));
    EXPECT_EQ(s24.limits.radial, 2.5f);
    EXPECT_EQ(s24.limits.azimuthal, 99.0f);
    EXPECT_EQ(s24.limits.vertical, 0.5f);
    EXPECT_EQ(s24.min_files, 2);
    EXPECT_EQ(s24.sum12_limit, 1.0f);
    EXPECT_EQ(mask_settings(g, kRingSolver13).limits.azimuthal, 200.0f);
}

}  // namespace
}  // namespace eyewall::ring_solver
