#include "solvers/ring/ring_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/ring/tests/ring_case.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

void ring_case(const fs::path&) {
    testing::write_ring_case();
}

// The job file of the case with one change, and no sum file: a refusal of the job file
// comes before any sum file is opened.
template <class Change>
std::function<void(const fs::path&)> ring_job_with(Change change) {
    return [change](const fs::path&) {
        RingJobFile j = testing::ring_case_job();
        change(j);
        write_job_file(kFourierJobFileName, j);
    };
}

void nothing_written(const fs::path&, const RunResult&) {
    for (const char* f : {file_names::kDiverFile, file_names::kIndexNorm, file_names::kSolution,
                          "purgeme_ring.w"})
        EXPECT_FALSE(fs::exists(f)) << f;
}

// The files of a successful run of the 10 x 24 x 19 case at NUMWAVE 1.
void check_outputs(const fs::path&, const RunResult& r) {
    EXPECT_EQ(fs::file_size(file_names::kIndexNorm), 30784020u);
    EXPECT_EQ(fs::file_size(file_names::kSolution), 27980u);
    EXPECT_EQ(fs::file_size(file_names::kDiverFile), 49512u);
    EXPECT_EQ(fs::file_size("purgeme_ring.w"), 85992u);
    EXPECT_NE(r.out.find(fortran::list_line("STIME,ETIME,TSTART,TEND = ", 85800.0f, 600.0f,
                                            85800.0f, 87000.0f)),
              std::string::npos);
    std::ostringstream quiet;
    for (const char* name : {file_names::kDiverFile, "purgeme_ring.w"}) {
        RecordReader unit(name);
        const analysis_files::WindHeader h = analysis_files::readheader(unit);
        EXPECT_EQ(h.STIME, 85800.0f) << name;
        EXPECT_EQ(h.ETIME_, 600.0f) << name;
        EXPECT_EQ(h.SX, 2.0f);
        EXPECT_EQ(h.SY, 15.0f);
        EXPECT_EQ(h.SZ, 0.5f);
        EXPECT_EQ(h.ROT, 0.0f);
        const bool ruv = h.KEYWORD == "RUV ";
        EXPECT_EQ(ruv, std::string(name) == "purgeme_ring.w");
        const storm_files::WindComponentsDbz w =
            storm_files::ldplnwd(unit, 91, {10, 24, 19}, ruv ? 1 : 0, 1.0f, 0.5f, quiet);
        EXPECT_EQ(w.dBZ[0], 20.0f) << name;
        if (ruv) {
            EXPECT_EQ(w.u[0], -1e10f);
            EXPECT_EQ(w.v[100], -1e10f);
        }
    }
}

const ProgramCase kRingSolver24Cases[] = {
    {.name = "NUMWAVE 1 on the synthetic case",
     .args = {"1"},
     .setup = ring_case,
     .status = 0,
     .out = contains({"NUMWAVE =            1", "SSORCG  HAS CONVERGED IN"}),
     .check = check_outputs},
    {.name = "no argument is wavenumber 0",
     .setup = ring_case,
     .status = 0,
     .out = contains({"NUMWAVE =            0"})},
    {.name = "wavenumber 7 refused",
     .args = {"7"},
     .setup = ring_case,
     .status = 2,
     .err = contains({"ring_solver24: the highest wavenumber must be one digit 0 to 6, not \"7\""}),
     .check = nothing_written},
    {.name = "text refused",
     .args = {"x"},
     .setup = ring_case,
     .status = 2,
     .err = contains({"not \"x\""}),
     .check = nothing_written},
    {.name = "too many points",
     .setup = ring_job_with([](RingJobFile& j) {
         j.IRMAX = 200;
         j.ITMAX = 360;
         j.KMAX = 10;
     }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 9"}),
     .check = nothing_written},
    {.name = "fewer than five levels",
     .setup = ring_job_with([](RingJobFile& j) { j.KMAX = 4; }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 9"}),
     .check = nothing_written},
    {.name = "more slots than the build holds",
     .args = {"6"},
     .setup = ring_job_with([](RingJobFile& j) {
         j.IRMAX = 200;  // 320,000 points, 2,496,640 slots at NUMWAVE 6
         j.ITMAX = 5;
         j.KMAX = 320;
     }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 9", "coefficient slots"}),
     .check = nothing_written},
    {.name = "zero minimum radius with continuity",
     .setup = ring_job_with([](RingJobFile& j) { j.rmin = 0.0f; }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, lines 8 and 19"}),
     .check = nothing_written},
    {.name = "missing fore sum file",
     .setup = [](const fs::path&) {
         testing::write_ring_case();
         fs::remove(file_names::kRingForeSumFile);
     },
     .status = 2,
     .err = contains({file_names::kRingForeSumFile}),
     .check = nothing_written},
    {.name = "missing line 22",
     .setup = [](const fs::path&) {
         testing::write_ring_case();
         replace_line(kFourierJobFileName, 22, "");
     },
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 22"}),
     .check = nothing_written},
};
EYEWALL_PROGRAM_TABLE(RingSolver24Program, run_ring_solver24, kRingSolver24Cases);

TEST(RingSolverArgument, DigitsZeroToSixAndBlanks) {
    const std::vector<std::pair<std::vector<std::string>, std::int32_t>> ok = {
        {{}, 0}, {{" "}, 0}, {{"0"}, 0}, {{"6"}, 6}, {{" 3"}, 3}};
    for (const auto& [args, want] : ok) EXPECT_EQ(numwave_argument(args, kRingSolver24), want);
    for (const char* bad : {"7", "9", "x", "12", "-1"})
        EXPECT_THROW(numwave_argument(std::vector<std::string>{bad}, kRingSolver24), InputError)
            << bad;
}

TEST(RingSolverWriteint, OneLinePerPointRadiusFastest) {
    storm_files::StormGrid g;
    g.IRMAX = 2;
    g.ITMAX = 1;
    g.KMAX = 2;
    std::ostringstream out;
    writeint(std::vector<std::int32_t>{1, 2, 3, 4}, g, out);
    EXPECT_EQ(lines_of(out.str()),
              (std::vector<std::string>{fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 1, 1, 1, 1),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 2, 1, 1, 2),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 1, 1, 2, 3),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 2, 1, 2, 4)}));
}

}  // namespace
}  // namespace eyewall::ring_solver
