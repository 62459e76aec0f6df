#include "analysis_files/storm/sum_file.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::storm_files {
namespace {

using fortran::list_line;
using test_support::lines_of;
using test_support::ScratchDir;

// Aft and fore halves of random sums, with one empty point (all zero) in the fore half.
SumGrids leg_gridder_sums(std::int32_t imax, std::int32_t jmax, std::int32_t kmax) {
    SumGrids s(imax, jmax, kmax, 2);
    std::mt19937 gen(25);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    for (std::vector<float>* f : s.fields()) {
        for (float& v : *f) v = value(gen);
    }
    for (std::vector<float>* f : s.fields()) (*f)[s.index(2, 1, 1, 2)] = 0.0f;
    return s;
}

void write_half(const char* name, const SumGrids& s, std::int32_t half) {
    std::ostringstream quiet;
    analysis_files::writeabcd(RecordWriter(name), s, half, quiet);
}

TEST(StormReadabcd, ReadsTheForeFileOfTheGridderAsStoredWithOneLinePerRow) {
    ScratchDir dir;
    const SumGrids written = leg_gridder_sums(4, 3, 3);
    write_half("SUMFILE_fore_rt_auto_guess_profile", written, 2);

    // Levels 1 and 2 of 3; level 3 keeps the caller's 7.
    SumGrids got(4, 3, 3, 1, 7.0f);
    std::ostringstream out;
    storm_files::readabcd(RecordReader("SUMFILE_fore_rt_auto_guess_profile"), got, 2, out);

    const auto fw = written.fields();
    const auto fg = got.fields();
    for (int v = 0; v < analysis_files::kSumValues; ++v) {
        for (std::int32_t k = 1; k <= 3; ++k)
            for (std::int32_t j = 1; j <= 3; ++j)
                for (std::int32_t i = 1; i <= 4; ++i) {
                    const float want = k <= 2 ? (*fw[v])[written.index(i, j, k, 2)] : 7.0f;
                    ASSERT_EQ((*fg[v])[got.index(i, j, k)], want)
                        << "value " << v + 1 << " at " << i << "," << j << "," << k;
                }
    }
    // The empty point is not filled from its neighbours.
    EXPECT_EQ(got.SUM3[got.index(2, 1, 1)], 0.0f);
    EXPECT_EQ(got.vels[0][got.index(2, 1, 1)], 0.0f);

    std::vector<std::string> want;
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t j = 1; j <= 3; ++j)
            want.push_back(list_line("j,k,imax,jmax,kmax2 = ", j, k, 4, 3, 2));
    EXPECT_EQ(lines_of(out.str()), want);
}

TEST(StormReadabcd, SizeMismatches) {
    ScratchDir dir;
    write_half("sums", leg_gridder_sums(2, 2, 2), 1);
    const std::vector<std::string> lines_kmax = {" SUMFILE ERROR",
                                                 list_line("IMAX,JMAX,KMAX = ", 2, 2, 3),
                                                 list_line("IMAXTEST,JMAXTEST,KMAXTEST ", 2, 2, 2)};
    {
        // KMAX alone: the three lines twice, then the rows of the levels asked for.
        SumGrids s(2, 2, 3);
        std::ostringstream out;
        storm_files::readabcd(RecordReader("sums"), s, 2, out);
        auto want = lines_kmax;
        want.insert(want.end(), lines_kmax.begin(), lines_kmax.end());
        for (std::int32_t k = 1; k <= 2; ++k)
            for (std::int32_t j = 1; j <= 2; ++j)
                want.push_back(list_line("j,k,imax,jmax,kmax2 = ", j, k, 2, 2, 2));
        EXPECT_EQ(lines_of(out.str()), want);
    }
    {
        // IMAX: the three lines once and a fatal stop with a non-zero status.
        SumGrids s(3, 2, 2);
        test_support::CapturedIo cap;
        const int status = guarded_run("test", cap.io, [&] {
            storm_files::readabcd(RecordReader("sums"), s, 2, cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, kExitFatal);
        EXPECT_EQ(
            lines_of(cap.out.str()),
            (std::vector<std::string>{" SUMFILE ERROR", list_line("IMAX,JMAX,KMAX = ", 3, 2, 2),
                                      list_line("IMAXTEST,JMAXTEST,KMAXTEST ", 2, 2, 2)}));
    }
}

}  // namespace
}  // namespace eyewall::storm_files
