// Runs of the Fourier solvers killed at random points: the files that the converters read as
// one run's set stay the earlier run's whole set, or become the new run's whole set, never a
// mix, and the next run clears what the killed ones left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "solvers/ring/diagonal_settings.hpp"
#include "solvers/ring/ring_solver.hpp"
#include "solvers/ring/tests/ring_case.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::ScratchDir;

struct Build {
    const char* name;
    int (*run)(std::span<const std::string>, Io&);
    std::int32_t words;
    std::vector<std::string> outputs;
};

const Build kBuilds[] = {
    {"ring_solver24", run_ring_solver24, analysis_files::kRingSumValues,
     {file_names::kDiverFile, file_names::kIndexNorm, file_names::kSolution, "purgeme_ring.w"}},
    {"ring_solver13", run_ring_solver13, analysis_files::kSumValues,
     {file_names::kDiverFile, file_names::kIndexNorm, file_names::kSolution, "purgeme_ring.w",
      kDiagonalSettingsFile}},
};

// Two runs whose every output differs: another flight name (the wind files' headers) and
// another highest wavenumber (the index, the solution and the listing).
struct RunKind {
    const char* flight;
    const char* numwave;
};
constexpr RunKind kRuns[] = {{"030611H1", "1"}, {"030612H2", "2"}};

RingJobFile small_case() {
    RingJobFile j = testing::ring_case_job();
    j.IRMAX = 6;
    j.ITMAX = 12;
    j.dtheta = 30.0;  // a whole circle
    j.KMAX = 6;
    return j;
}

pid_t start(const Build& b, const RunKind& k) {
    RingJobFile j = small_case();
    j.flight_id = k.flight;
    write_job_file(kFourierJobFileName, j);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ostringstream out, err;
        std::istringstream in;
        Io io{in, out, err};
        ::_exit(b.run(std::vector<std::string>{k.numwave}, io));
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

using FileSet = std::map<std::string, std::string>;

FileSet read_set(const Build& b) {
    FileSet s;
    for (const std::string& n : b.outputs) s[n] = fs::exists(n) ? read_text(n) : "(missing)";
    return s;
}

// The names of a set that differ from another.
std::string differing(const FileSet& a, const FileSet& b) {
    std::string names;
    for (const auto& [n, text] : a)
        if (b.at(n) != text) names += " " + n;
    return names;
}

class RingSolverKilled : public ::testing::TestWithParam<Build> {};

TEST_P(RingSolverKilled, TheEarlierRunsSetStaysWholeAndTheNextRunClearsTheTemporaries) {
    const Build& b = GetParam();
    ScratchDir dir;
    testing::write_ring_case(small_case(), b.words);
    std::vector<FileSet> sets;
    auto started = std::chrono::steady_clock::now();
    for (const RunKind& k : kRuns) {
        started = std::chrono::steady_clock::now();
        ASSERT_EQ(wait_for(start(b, k)), 0) << k.flight;
        sets.push_back(read_set(b));
    }
    const auto whole = std::chrono::steady_clock::now() - started;
    for (const std::string& n : b.outputs) ASSERT_NE(sets[0].at(n), sets[1].at(n)) << n;

    std::mt19937 rng(78);
    std::uniform_int_distribution<long long> at(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    std::size_t current = 1;
    int replaced = 0;
    for (int trial = 0; trial < 16; ++trial) {
        const std::size_t next = 1 - current;
        const pid_t pid = start(b, kRuns[next]);
        std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
        ::kill(pid, SIGKILL);
        wait_for(pid);
        complete_output_sets(".");  // what the converters do before reading the set
        const FileSet now = read_set(b);
        if (now == sets[next]) {
            current = next;
            ++replaced;
            continue;
        }
        ASSERT_EQ(differing(now, sets[current]), "") << "trial " << trial << ": neither set whole";
    }
    EXPECT_LT(replaced, 16) << "every run ended before it was killed";

    // The next complete run removes what the killed runs left of its files, and only that.
    const std::string others = "SUMFILE_other_program.tmpAbCdEf";
    test_support::write_text(others, "another program's\n");
    test_support::write_text(std::string(file_names::kSolution) + ".tmpZz9Yy8", "stale\n");
    ASSERT_EQ(wait_for(start(b, kRuns[1 - current])), 0);
    EXPECT_EQ(differing(read_set(b), sets[1 - current]), "");
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name == others) continue;
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_FALSE(name.ends_with(kOutputSetJournalSuffix)) << name;
    }
    EXPECT_TRUE(fs::exists(others));
}

INSTANTIATE_TEST_SUITE_P(Builds, RingSolverKilled, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace eyewall::ring_solver
