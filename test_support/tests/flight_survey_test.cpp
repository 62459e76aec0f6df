#include "test_support/flight_survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "test_support/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

TEST(SurveyFlight, ReadsEverySweepOfASampleFlightInsideTheJobWindow) {
    SampleFlightOptions o;
    o.leg_km = 6.0;
    const SampleFlight flight = plan_sample_flight(o);
    ScratchDir dir;
    write_sample_flight(dir.path(), flight);

    RunResult r = run_program(run_survey_flight, {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("written to flight_survey.txt"), std::string::npos) << r.out;
    const auto lines = lines_of(read_text("flight_survey.txt"));
    ASSERT_GE(lines.size(), 3u);
    // Sweeps alternate fore and aft at about 20 degrees (the attitude-corrected tilt
    // varies with the rotation by a degree or two), each with velocity gates.
    // Rays before the window are skipped, as the sweep reader skips them.
    const std::string window = lines_of(read_text("jobfile_radar"))[17];
    const std::string begin =
        window.substr(0, 2) + ":" + window.substr(2, 2) + ":" + window.substr(4, 2);
    std::string previous;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        int number = 0, rays = 0, empty = 0;
        long long gates = 0;
        std::string start, end, beam;
        double tilt = 0;
        row >> number >> start >> end >> beam >> tilt >> rays >> empty >> gates;
        ASSERT_TRUE(row) << lines[i];
        EXPECT_TRUE(beam == "fore" || beam == "aft") << lines[i];
        EXPECT_NE(beam, previous) << lines[i];
        EXPECT_NEAR(std::fabs(tilt), 20.0, 3.0) << lines[i];
        EXPECT_EQ(tilt > 0, beam == "fore") << lines[i];
        EXPECT_GT(gates, 1000) << lines[i];
        EXPECT_GE(start, begin) << lines[i];
        previous = beam;
    }
}

TEST(SurveyFlight, MissingJobFileOrDirectoryFailsWithAMessageAndLeavesNoOutput) {
    ScratchDir dir;
    RunResult r = run_program(run_survey_flight, {});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("jobfile_radar"), std::string::npos) << r.err;

    SampleFlightOptions o;
    o.leg_km = 2.0;
    write_sample_flight(dir.path(), plan_sample_flight(o));
    std::filesystem::remove_all(dir / "iris");
    r = run_program(run_survey_flight, {});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "flight_survey.txt"));
}

TEST(SurveyFlight, ALegWithoutAReadableRayFailsAndKeepsTheEarlierSurvey) {
    SampleFlightOptions o;
    o.leg_km = 2.0;
    ScratchDir dir;
    write_sample_flight(dir.path(), plan_sample_flight(o));
    write_text("flight_survey.txt", "an earlier survey\n");
    // Every IRIS file cut inside its first sweep.
    for (const auto& e : std::filesystem::directory_iterator(dir / "iris")) {
        std::vector<std::uint8_t> bytes = read_bytes(e.path());
        bytes.resize(std::min<std::size_t>(bytes.size(), 7000));
        write_bytes(e.path(), bytes);
    }
    RunResult r = run_program(run_survey_flight, {});
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.err.find("could be read"), std::string::npos) << r.err;
    EXPECT_EQ(read_text("flight_survey.txt"), "an earlier survey\n");
}

}  // namespace
}  // namespace eyewall::test_support
