#include "solvers/xyz/sum_screening.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "solvers/xyz/tests/xyz_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::SumGrids;
using fixtures::set_empty_point;
using fixtures::set_sum_point;
using fixtures::write_sum_file;
using test_support::lines_of;
using test_support::ScratchDir;

int count_lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines_of(text)) n += l.find(line) != std::string::npos;
    return n;
}

// Field values linear in i, j, k with exact binary steps, so that the mean of a pair of
// neighbours about a point is the point's own value.
float linear(int v, int i, int j, int k) {
    return 1.0f + 0.125f * static_cast<float>(v) + 0.25f * static_cast<float>(i) +
           0.5f * static_cast<float>(j) + 2.0f * static_cast<float>(k);
}

TEST(SolverReadabcd, FillsEmptyPointsFromTwoOrThreePairs) {
    ScratchDir dir;
    SumGrids s(5, 5, 5);
    auto f = s.fields();
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 5; ++j)
            for (int i = 1; i <= 5; ++i)
                for (int v = 0; v < 17; ++v) (*f[v])[s.index(i, j, k)] = linear(v, i, j, k);
    // Three pairs about (3,3,3); only the i pair about (3,2,4), whose neighbours (3,1,4)
    // (no j pair at j = 1: vertical and i pairs) and (3,2,5) (level KMAX: j and i pairs)
    // are filled themselves; at level 1, (2,2,1) has only its i pair, since (2,1,1) is
    // empty and the vertical pair is not used there.
    for (auto [i, j, k] : std::vector<std::array<int, 3>>{
             {3, 3, 3}, {3, 2, 4}, {3, 1, 4}, {3, 2, 5}, {2, 2, 1}, {2, 1, 1}})
        set_empty_point(s, s.index(i, j, k), 33.0f);
    write_sum_file("SUMFILE_aft_helped", s);

    SumGrids r(5, 5, 5);
    std::ostringstream out;
    EXPECT_EQ(xyz_solver::readabcd(RecordReader("SUMFILE_aft_helped"), r, 5, out), 3);
    EXPECT_EQ(out.str(),
              " entered readabcd\n number of points filled is            3\n"
              " leaving readabcd\n");
    auto g = r.fields();
    for (auto [i, j, k] : std::vector<std::array<int, 3>>{{3, 3, 3}, {3, 1, 4}, {3, 2, 5}}) {
        for (int v = 0; v < 17; ++v) {
            if (v == 13) continue;
            EXPECT_EQ((*g[v])[r.index(i, j, k)], linear(v, i, j, k)) << i << j << k << " v" << v;
        }
        EXPECT_EQ(r.SUMDBZ[r.index(i, j, k)], 0.0f);
    }
    for (auto [i, j, k] : std::vector<std::array<int, 3>>{{3, 2, 4}, {2, 2, 1}, {2, 1, 1}}) {
        EXPECT_EQ(r.SUM5[r.index(i, j, k)], 0.0f);
        EXPECT_EQ(r.SUMDBZ[r.index(i, j, k)], 33.0f);
        EXPECT_EQ(r.vels[2][r.index(i, j, k)], 1000.0f);
    }
}

std::vector<std::uint8_t> header_only(std::int32_t i, std::int32_t j, std::int32_t k) {
    ByteWriter w;
    w.i32le(i);
    w.i32le(j);
    w.i32le(k);
    std::vector<std::uint8_t> out;
    append_record(out, w.data());
    return out;
}

TEST(SolverReadabcd, SizeLimitsAndMismatches) {
    ScratchDir dir;
    {
        // 150 x 150 x 20 against a job of 19 levels: the lines twice, 19 levels read.
        SumGrids s(150, 150, 20);
        s.SUM5[s.index(7, 9, 19)] = 0.5f;
        s.SUM5[s.index(7, 9, 20)] = 0.75f;
        write_sum_file("big", s);
        SumGrids r(150, 150, 19);
        std::ostringstream out;
        xyz_solver::readabcd(RecordReader("big"), r, 19, out);
        EXPECT_EQ(count_lines(out.str(), "SUMFILE ERROR"), 2);
        EXPECT_EQ(count_lines(out.str(), "IMAXTEST,JMAXTEST,KMAXTEST"), 2);
        EXPECT_EQ(r.SUM5[r.index(7, 9, 19)], 0.5f);
    }
    struct Case {
        std::array<std::int32_t, 3> file, job;
        const char* first_line;
        bool entered;
    };
    const std::vector<Case> stops = {
        {{151, 150, 19}, {150, 150, 19}, " entered readabcd", true},
        {{201, 150, 19}, {201, 150, 19}, " ITEST FAILED", false},
        {{150, 150, 81}, {150, 150, 19}, " ITEST FAILED", false},
        {{150, 150, 19}, {150, 201, 19}, " ITEST FAILED", false},
    };
    for (const Case& c : stops) {
        test_support::write_bytes("head", header_only(c.file[0], c.file[1], c.file[2]));
        SumGrids r(c.job[0], c.job[1], c.job[2]);
        std::ostringstream out;
        EXPECT_THROW(xyz_solver::readabcd(RecordReader("head"), r, c.job[2], out), FatalStop);
        const auto lines = lines_of(out.str());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.first_line);
        EXPECT_EQ(count_lines(out.str(), "entered readabcd"), c.entered ? 1 : 0);
    }
    // 200 x 200 x 80 passes the limits (and then stops on the job's other grid).
    test_support::write_bytes("head", header_only(200, 200, 80));
    SumGrids r(5, 5, 5);
    std::ostringstream out;
    EXPECT_THROW(xyz_solver::readabcd(RecordReader("head"), r, 5, out), FatalStop);
    EXPECT_EQ(lines_of(out.str())[0], " entered readabcd");
}

// Seven points in a row: beam directions 10, 15.1, 20 and 170 degrees apart, an aft file
// whose displacement equals XACC, reflectivities 80 / 60 and -1e10 / -5.
struct ScreeningFiles {
    SumGrids aft{7, 1, 1}, fore{7, 1, 1};
    ScreeningFiles() {
        const float deg = 3.14159265f / 180.0f;
        const float angles[] = {10.0f, 15.1f, 20.0f, 170.0f};
        for (int p = 0; p < 4; ++p) {
            set_sum_point(aft, p, 1.0f, 0.0f, 0.0f, 5.0f, 20.0f);
            set_sum_point(fore, p, std::cos(angles[p] * deg), std::sin(angles[p] * deg), 0.0f, 5.0f,
                          20.0f);
        }
        set_sum_point(aft, 4, 1.0f, 0.0f, 0.0f, 5.0f, 20.0f, 4.0f);  // |disp| = XACC
        set_sum_point(fore, 4, 0.0f, 1.0f, 0.0f, 5.0f, 20.0f);
        fore.SUM5[4] = 0.25f;  // aa, bb, cc: T = 1, c mean 0.5, spread 0.5
        fore.SUM3[4] = 0.25f;
        fore.SUM8[4] = 0.5f;
        fore.SUM12[4] = 0.5f;
        set_sum_point(aft, 5, 1.0f, 0.0f, 0.0f, 5.0f, 80.0f);
        set_sum_point(fore, 5, 0.0f, 1.0f, 0.0f, 5.0f, 60.0f);
        set_empty_point(aft, 6, -1e10f);
        set_empty_point(fore, 6, -5.0f);
        write_sum_file("SUMFILE_aft_helped", aft);
        write_sum_file("SUMFILE_fore_helped", fore);
    }
};

ScreeningSettings settings() {
    ScreeningSettings s;
    s.XACC = 4.0f;
    s.YACC = 4.0f;
    s.ZACC = 1.0f;
    s.levels = 1;
    return s;
}

TEST(Wzero, BeamSeparationDisplacementLimitsAndReflectivity) {
    ScratchDir dir;
    ScreeningFiles files;
    SumGrids work(7, 1, 1);
    std::ostringstream out;
    const Screening r = wzero({"SUMFILE_aft_helped", "SUMFILE_fore_helped"}, settings(), work, out);
    EXPECT_EQ(r.pointflag, (std::vector<std::int32_t>{0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(r.dbzmax[5], 75.0f);
    EXPECT_EQ(r.dbzmax[6], -5.0f);
    EXPECT_EQ(r.dbzmax[0], 20.0f);
    // The aft file fails its displacement test at point 4: the fore file's statistics.
    EXPECT_EQ(r.aa[4], 0.25f);
    EXPECT_EQ(r.cspread[4], 0.5f);
    EXPECT_EQ(r.cmean[4], 0.5f);
    EXPECT_EQ(r.csum[4], 0.5f);
    // Both files qualify at point 2: two unit beams of no vertical component.
    EXPECT_FLOAT_EQ(r.aa[2] + r.bb[2], 2.0f);
    EXPECT_EQ(r.cspread[2], 0.0f);
    EXPECT_EQ(work.SUMDBZ[5], 60.0f);  // the fore file as the reader left it
    const auto lines = lines_of(out.str());
    EXPECT_EQ(lines.front(), " entered wzero");
    EXPECT_EQ(lines.back(), " leaving wzero");
}

TEST(Wzero, MissingSumFileIsAnErrorThatNamesItAndCreatesNothing) {
    ScratchDir dir;
    ScreeningFiles files;
    std::filesystem::remove("SUMFILE_fore_helped");
    SumGrids work(7, 1, 1);
    std::ostringstream out;
    try {
        wzero({"SUMFILE_aft_helped", "SUMFILE_fore_helped"}, settings(), work, out);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("SUMFILE_fore_helped"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists("SUMFILE_fore_helped"));
}

TEST(Wzero, LevelsAboveKmax2KeepTheirStartingValues) {
    ScratchDir dir;
    SumGrids s(5, 5, 6);
    for (std::size_t p = 0; p < s.points(); ++p) set_sum_point(s, p, 1.0f, 0.0f, 0.0f, 1.0f, 10.0f);
    write_sum_file("a", s);
    for (std::size_t p = 0; p < s.points(); ++p) set_sum_point(s, p, 0.0f, 1.0f, 0.0f, 1.0f, 10.0f);
    write_sum_file("b", s);
    SumGrids work(5, 5, 6);
    ScreeningSettings st = settings();
    st.levels = 4;
    std::ostringstream out;
    const Screening r = wzero({"a", "b"}, st, work, out);
    EXPECT_EQ(r.pointflag[work.index(3, 3, 4)], 1);
    EXPECT_EQ(r.pointflag[work.index(3, 3, 5)], 0);
    EXPECT_EQ(r.dbzmax[work.index(3, 3, 5)], -1e10f);
}

}  // namespace
}  // namespace eyewall::xyz_solver
