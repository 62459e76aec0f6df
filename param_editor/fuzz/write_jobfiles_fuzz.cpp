// The job-file editor's parameter files "radar_flt_params.dat", "radar_legs.dat",
// "radar_analysis_params.dat" and the corrections "angtest.txt", turned into job files by
// write_jobfiles (airborne, both builds).  A refusal must name the file; job files that are
// written must read back through the job-file module, as every program reads them.
// Input: the build ("5" param_editor_rvp5, else param_editor) and the four files (an empty
// "angtest.txt" part: no such file), joined by the harness's part separator.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/job_file.hpp"
#include "param_editor/tests/editor_fixtures.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::param_editor;
namespace fuzz = test_support::fuzz;

const std::vector<std::string> kParameterFiles = {"radar_flt_params.dat", "radar_legs.dat",
                                                  "radar_analysis_params.dat", "angtest.txt"};

void read_back_job_files() {
    (void)read_job_file("jobfile_radar");
    (void)read_job_file("jobfile_radar_in");
    (void)read_job_file("jobfile_radar_out");
    (void)read_profile_job_file("jobfile_radar_profile");
    (void)read_profile_job_file("jobfile_radar_profile_in");
    (void)read_profile_job_file("jobfile_radar_profile_out");
    (void)read_ring_job_file("jobfile_radar_rt");
    (void)read_ring_job_file("jobfile_radar_fourier");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        std::vector<std::string> files;
        for (const test_support::InputFile& f : fixtures::parameter_files()) files.push_back(f.content);
        return std::vector<std::string>{
            fuzz::joined_parts({"0", files[0], files[1], files[2], ""}),
            fuzz::joined_parts({"0", files[0], files[1], files[2], " 31\n 0.5 0.2 0.1\n 0.3 0.2 0.1\n"}),
            fuzz::joined_parts({"5", files[0], files[1], files[2], ""})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 5);
    for (const std::string& name : fixtures::kJobFileNames) std::filesystem::remove(name);
    for (std::size_t f = 0; f < kParameterFiles.size(); ++f) fuzz::write_input(kParameterFiles[f], parts[f + 1]);
    if (parts[4].empty()) std::filesystem::remove("angtest.txt");
    const auto run = parts[0] == "5" ? fixtures::run_write_jobfiles<Platform::airborne, kParamEditorRvp5>
                                     : fixtures::run_write_jobfiles<Platform::airborne, kParamEditor>;
    const test_support::RunResult r = test_support::run_program(run, {}, "");
    const bool refused_naming_a_file =
        r.status == 2 && std::any_of(kParameterFiles.begin(), kParameterFiles.end(), [&](const std::string& f) {
            return r.err.find(f) != std::string::npos;
        });
    if (r.status == static_cast<int>(JobfilesStatus::written)) {
        fuzz::expect_typed_errors({}, read_back_job_files);
        return 0;
    }
    if (refused_naming_a_file || r.status == -1 || r.status == -3 || r.status == -5) return 0;
    std::cerr << "fuzz finding: status " << r.status << "\n" << r.err;
    std::abort();
}
