/*
 * Tests the leg solver's screening step and its post-solve masks. Each test writes the aft and
 * fore sum files with the fixtures in a scratch directory, and runs wzero over both. It then
 * checks the flag of each point, the products summed over the two files, dbzmax, the lines of the
 * "determinant" listing and the printed trace. Failure tests check that a missing file raises
 * IoError naming it, and that a file with fewer levels than asked raises FormatError. The last
 * test checks that setindex4 and flagbottom set masked winds to kGridMissing.
 */
#include "solvers/leg/screening.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/leg/tests/leg_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

using fixtures::Products;
using test_support::lines_of;
using test_support::read_text;
using test_support::ScratchDir;

// Aft first, fore last: the fore file is read last, which is why its values are the ones left in
// the buffer after wzero.
const std::vector<std::string> kNames = {kAftSumFile, kForeSumFile};

// A diagonal beam matrix aa, bb, cc split evenly between the two files (det = aa bb cc).
Products half(float aa, float bb, float cc) {
    Products x;
    x.aa = aa / 2;
    x.bb = bb / 2;
    x.cc = cc / 2;
    return x;
}
// The same diagonal matrix put wholly in one file; paired with whole(0, ...) in the other, one
// file alone sets a sum.
Products whole(float aa, float bb, float cc) {
    Products x;
    x.aa = aa;
    x.bb = bb;
    x.cc = cc;
    return x;
}

// One row is one grid point. The flag is the pointflag expected from wzero, and listed says
// whether the point gets a line in "determinant".
struct ScreeningRow {
    const char* name;
    std::optional<Products> aft, fore;  // none: the file is empty there
    std::int32_t flag;
    bool listed;  // a line in "determinant"
};

TEST(Wzero, DeterminantTable) {
    // Both files at -999 dBZ: the point is still listed, but its flag is 0 and dbzmax keeps -999.
    Products dbz_999 = half(1, 1, 1);
    dbz_999.dbz = -999.0f;
    Products at_limit = half(1, 1, 1);
    at_limit.dr = 0.75f;  // the limits below: 0.75, 7.5, 0.25
    at_limit.darc = -7.5f;
    at_limit.dz = 0.25f;
    Products beyond = at_limit;
    // Just past the dz limit of 0.25 in the fore file only, which is enough to flag the point -1.
    beyond.dz = 0.2500001f;
    Products cap = half(1, 1, 1);
    // Each file holds aa = 1e7, exactly at the cap, and the point still gets flag 1; over_cap puts
    // one file just above it.
    cap.aa = 1e7f;
    Products over_cap = cap;
    over_cap.aa = 1.0000001e7f;
    // Worked case for the third row: aa 0.03 + 0 = 0.03, bb 0.5 + 0.5 = 1, cc 1, so the summed
    // determinant is 0.03 and the flag is 1. The fourth row's 0.0299 falls below the threshold and
    // gets 0. Rows with the fore file empty get -1 when their determinant is at least 0.03, as in
    // the first row.
    const std::vector<ScreeningRow> rows = {
        {"aft only, det >= 0.03", whole(1, 1, 0.5f), std::nullopt, -1, false},
        {"aft only, det < 0.03", whole(1, 1, 0.02f), std::nullopt, 0, false},
        {"both, det exactly 0.03", whole(0.03f, 0.5f, 0.5f), whole(0, 0.5f, 0.5f), 1, true},
        {"both, det 0.0299", whole(0.0299f, 0.5f, 0.5f), whole(0, 0.5f, 0.5f), 0, false},
        {"both, no reflectivity in either", std::nullopt, std::nullopt, 0, false},
        {"both at -999 dBZ (listed, then dropped)", dbz_999, dbz_999, 0, true},
        {"offsets exactly at the limits", at_limit, at_limit, 1, true},
        {"one offset beyond its limit in one file", at_limit, beyond, -1, false},
        {"|SUM5| exactly 1e7", cap, cap, 1, true},
        {"|SUM5| beyond 1e7 in one file", cap, over_cap, -1, false},
        {"sums all zero in one file", half(1, 1, 1), whole(0, 0, 0), -1, false},
    };
    ScratchDir dir;
    // One radius per row, with one azimuth and one level, so row r is point index r.
    const StormGrid g{static_cast<std::int32_t>(rows.size()), 1, 1, 1.5, 15.0, 0.5};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].aft) fixtures::set_point(aft, r, *rows[r].aft);
        if (rows[r].fore) fixtures::set_point(fore, r, *rows[r].fore);
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);

    ScreeningSettings s;
    s.levels = 1;
    s.limits = {0.75f, 7.5f, 0.25f};
    SumGrids buffer(g.IRMAX, g.ITMAX, g.KMAX);
    std::ostringstream out;
    const Screening r = wzero(kNames, s, buffer, out);
    std::vector<std::string> expected_lines;
    for (std::size_t p = 0; p < rows.size(); ++p) {
        EXPECT_EQ(r.pointflag[p], rows[p].flag) << rows[p].name;
        if (!rows[p].listed) continue;
        const ScreeningSums& m = r.summ;
        // The expected value comes from the same determinant function, over the summed products in
        // wzero's argument order, so each listed line must match character for character.
        const float det =
            determinant(m.summ5[p], m.summ3[p], m.summ8[p], m.summ1[p], m.summ6[p], m.summ7[p]);
        expected_lines.push_back(
            fortran::list_line("I,J,K,DETER = ", static_cast<std::int32_t>(p + 1), 1, 1, det));
    }
    EXPECT_EQ(lines_of(read_text("determinant")), expected_lines);
    EXPECT_EQ(r.summ.summ5[2], 0.03f);  // the exact threshold reached through the two files
    EXPECT_EQ(r.dbzmax[5], -999.0f);
    // The row with no reflectivity in either file leaves dbzmax at kGridMissing, unlike the -999
    // row above it.
    EXPECT_EQ(r.dbzmax[4], kGridMissing);
    // The trace shows readabcd entered and left once per file, in kNames order.
    EXPECT_EQ(
        lines_of(out.str()),
        (std::vector<std::string>{
            " i entered wzero", fortran::list_line("kmaxb,jmaxb,imaxb = ", 1, 1, 11),
            fortran::list_line("ntotal = ", 11), " about to enter readabcd",
            " returned from readabcd", " about to enter readabcd", " returned from readabcd"}));
}

TEST(Wzero, ReflectivityCapFirstKeptRadiusAndDeterminantGrouping) {
    ScratchDir dir;
    const StormGrid g{4, 2, 2, 1.5, 15.0, 0.5};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < g.points(); ++p) {
        Products a = half(1, 1, 1), f = half(1, 1, 1);
        a.dbz = 80.0f;
        f.dbz = 60.0f;
        fixtures::set_point(aft, p, a);
        fixtures::set_point(fore, p, f);
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    ScreeningSettings s;
    s.levels = 2;
    s.limits = {0.75f, 7.5f, 0.25f};
    // Radii 1 and 2 lie below the first kept radius, so they end with flag 0 while radii 3 and 4
    // get 1.
    s.first_kept_radius = 3;
    SumGrids buffer(g.IRMAX, g.ITMAX, g.KMAX);
    std::ostringstream out;
    const Screening r = wzero(kNames, s, buffer, out);
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t j = 1; j <= 2; ++j)
            for (std::int32_t i = 1; i <= 4; ++i) {
                const std::size_t p = g.index(i, j, k);
                EXPECT_EQ(r.pointflag[p], i < 3 ? 0 : 1) << i << "," << j << "," << k;
                // The reflectivities are 80 (aft) and 60 (fore), yet every point's dbzmax is 75.
                EXPECT_EQ(r.dbzmax[p], 75.0f);
            }
    // Points below the first kept radius are decided, and listed, before they are dropped.
    EXPECT_EQ(lines_of(read_text("determinant")).size(), 16u);
    EXPECT_EQ(buffer.SUMDBZ[0], 60.0f);  // the fore file's values stay in the buffer

    // The grouping (bb cc - bc bc) aa - ab (ab cc - bc ac) + ac (bc ab - bb ac), real32.
    EXPECT_EQ(determinant(2, 3, 5, 0, 0, 0), 30.0f);
    // Worked value: (1·1 − 0.25)·1 − 0.5·(0.5 − 0.25) + 0.5·(0.25 − 0.5) = 0.75 − 0.125 − 0.125 =
    // 0.5.
    EXPECT_EQ(determinant(1, 1, 1, 0.5f, 0.5f, 0.5f), 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in any product carries through to the determinant.
    EXPECT_TRUE(std::isnan(determinant(nan, 1, 1, 0, 0, 0)));
}

TEST(Wzero, MissingSumFileIsAnIoErrorNamingIt) {
    ScratchDir dir;
    const StormGrid g{2, 2, 1};
    // Only the aft file exists; wzero must fail on the fore file before it writes "determinant".
    fixtures::write_sums(kAftSumFile, fixtures::empty_sums(g));
    ScreeningSettings s;
    s.levels = 1;
    SumGrids buffer(2, 2, 1);
    std::ostringstream out;
    try {
        (void)wzero(kNames, s, buffer, out);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(kForeSumFile), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(kForeSumFile));
    EXPECT_FALSE(std::filesystem::exists("determinant"));
}

TEST(Wzero, FileWithFewerLevelsThanTheGridIsRefusedNamingIt) {
    // A fore file of one level read on a grid of two: never a partial read, whose upper
    // level would be empty or, worse, keep the aft file's values.
    ScratchDir dir;
    const StormGrid g{1, 1, 2};
    SumGrids aft = fixtures::empty_sums(g);
    fixtures::set_point(aft, 0, half(1, 1, 1));
    fixtures::set_point(aft, 1, half(1, 1, 1));
    fixtures::write_sums(kAftSumFile, aft);
    SumGrids fore = fixtures::empty_sums(StormGrid{1, 1, 1});
    fixtures::set_point(fore, 0, half(1, 1, 1));
    fixtures::write_sums(kForeSumFile, fore);
    ScreeningSettings s;
    s.levels = 2;
    s.limits = {1, 1, 1};
    SumGrids buffer(1, 1, 2);
    std::ostringstream out;
    try {
        (void)wzero(kNames, s, buffer, out);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.file(), kForeSumFile);
        EXPECT_NE(std::string(e.what()).find("2 levels asked for, the file holds 1"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PostSolveMasks, Setindex4AndFlagbottom) {
    std::vector<float> u = {1, 2, 3, kGridMissing}, v = u, w = u;
    // Flags 0 and -1 both blank a point, and flag 1 keeps its value. The fourth value stays
    // kGridMissing, because it was missing already.
    setindex4(u, v, w, std::vector<std::int32_t>{1, 0, -1, 1});
    EXPECT_EQ(u, (std::vector<float>{1, kGridMissing, kGridMissing, kGridMissing}));
    EXPECT_EQ(w, u);
    std::vector<float> a = {1, 2, 3, 4, 5, 6}, b = a, c = a;
    flagbottom(a, b, c, 4);
    EXPECT_EQ(b,
              (std::vector<float>{kGridMissing, kGridMissing, kGridMissing, kGridMissing, 5, 6}));
    // A bottom count of 7 is beyond the 6 values, so flagbottom refuses it.
    EXPECT_THROW(flagbottom(a, b, c, 7), InputError);
}

}  // namespace
}  // namespace eyewall::leg_solver
