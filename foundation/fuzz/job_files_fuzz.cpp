// The job-file module's readers: "jobfile_radar" (and its _in/_out copies),
// "jobfile_radar_profile" and the ring layout of "jobfile_radar_rt" and
// "jobfile_radar_fourier".  Input: the layout ("0" Cartesian, "1" profile, "2" ring) and the
// file, joined by the harness's part separator.
#include <cstdint>
#include <string>
#include <vector>

#include "converters/tests/converter_fixtures.hpp"
#include "foundation/job_file.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
namespace fuzz = test_support::fuzz;

ProfileJobFile profile_job() {
    ProfileJobFile j;
    j.flight_id = "090823H1";
    return j;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        return std::vector<std::string>{
            fuzz::joined_parts({"0", format_job_file(converters::testing::cartesian_job(
                                         6, 5, 4, 2.0, 2.0, -6.0f, -5.0f))}),
            fuzz::joined_parts({"1", format_job_file(profile_job())}),
            fuzz::joined_parts({"2", format_job_file(converters::testing::small_ring_job())})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    const char layout = parts[0].empty() ? '0' : parts[0][0];
    fuzz::write_input("job", parts[1]);
    fuzz::expect_typed_errors({"job"}, [layout] {
        if (layout == '1')
            (void)read_profile_job_file("job");
        else if (layout == '2')
            (void)read_ring_job_file("job");
        else
            (void)read_job_file("job");
    });
    return 0;
}
