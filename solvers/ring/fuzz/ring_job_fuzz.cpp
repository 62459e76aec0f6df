// The Fourier solvers' job file "jobfile_radar_fourier", run through ring_solver24 and
// ring_solver13 in-process without sum files: a job they take goes on to the missing sum
// file (a refusal naming it), a job they refuse must be refused naming the job file.
// Input: the solver ("4" for ring_solver24, else ring_solver13), NUMWAVE (its first byte
// taken modulo 7) and the job file, joined by the harness's part separator.
#include <cstdint>
#include <string>
#include <vector>

#include "converters/tests/converter_fixtures.hpp"
#include "foundation/job_file.hpp"
#include "solvers/ring/ring_solver.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const std::string job = format_job_file(converters::testing::small_ring_job(), "jobfile_radar_fourier");
        return std::vector<std::string>{fuzz::joined_parts({"4", "1", job}),
                                        fuzz::joined_parts({"3", "2", job})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 3);
    fuzz::write_input("jobfile_radar_fourier", parts[2]);
    const auto run = parts[0] == "4" ? ring_solver::run_ring_solver24 : ring_solver::run_ring_solver13;
    // The argument is always a good one (a wavenumber 0 to 6): its refusal names no file.
    const std::string numwave(1, static_cast<char>('0' + (parts[1].empty() ? 1 : parts[1][0] % 7 + 7) % 7));
    fuzz::expect_typed_outcome(run, {numwave}, "", {"jobfile_radar_fourier", "SUMFILE_"});
    return 0;
}
