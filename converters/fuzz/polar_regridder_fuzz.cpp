// polar_regridder's inputs: the polar first guess "first_guess_fourier.w" and the job file
// "jobfile_radar", run in-process.  Input: the two joined by the harness's part separator.
//
// A job grid of more than kQuickPoints points within the program's own limit is regridded
// like any smaller one, only writing megabytes at each execution (a job line 9 of "6 2
// 120000" writes 1.4 million points): such inputs are passed by, so that the target keeps
// its thousands of executions a second.  Grids beyond the limit still run (their refusal is
// fuzzed), as does every input whose line 9 does not read.
#include <cstdint>
#include <exception>
#include <sstream>

#include "converters/fuzz/converter_seeds.hpp"
#include "foundation/job_file.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;

constexpr double kQuickPoints = 20000;
constexpr double kProgramLimit = 2000000;  // polar_regridder's largest job grid

// Whether the job text names a grid that is valid but slow to regrid.
bool slow_job_grid(const std::string& job_text) {
    std::istringstream in(job_text);
    JobFileReader job(in, kJobFileName);
    JobFile j;
    try {
        if (!read_job_line(job, 9, j)) return false;
    } catch (const std::exception&) {
        return false;  // the program says what is wrong with it
    }
    if (j.IMAX < 1 || j.JMAX < 1 || j.KMAX < 1) return false;
    const double points = static_cast<double>(j.IMAX) * j.JMAX * j.KMAX;  // no overflow
    return points > kQuickPoints && points <= kProgramLimit;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const converters::fuzz_seeds::ChainFiles f = converters::fuzz_seeds::chain_files();
        return std::vector<std::string>{fuzz::joined_parts({f.polar, f.job})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    if (slow_job_grid(parts[1])) return 0;
    fuzz::write_input("first_guess_fourier.w", parts[0]);
    fuzz::write_input("jobfile_radar", parts[1]);
    fuzz::expect_typed_outcome(converters::run_polar_regridder, {}, "",
                               {"first_guess_fourier.w", "jobfile_radar"});
    return 0;
}
