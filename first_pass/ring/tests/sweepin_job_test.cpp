/*
 * Tests how the ring reader starts up from a job file. A sample flight's job file is written under
 * a scratch directory, sometimes with one field or line changed, and then read by `read_ring_job`.
 * Each read uses a fresh `JobRun`, whose string streams collect what is printed. The results are
 * checked in the parsed records, the returned settings, the printed text and the errors thrown.
 * `check_flight` is tested separately on ray and tape headers built by hand.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "first_pass/ring/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

using test_support::replace_line;
using test_support::ScratchDir;

// Members are built in the order they are declared, so the streams exist before `io` binds them,
// and `io` exists before `report` takes it.
struct JobRun {
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    FirstPassRecords records;
    radar_input::tapeheader tape{};
    ReportUnit report{io};
    JobSettings read() {
        JobFileReader job(kJobFileName);
        return read_ring_job(job, records, tape, report);
    }
};

// Each case starts from a new sample with 2 km legs, so changes made in one case never carry into
// the next.
JobFile sample() {
    test_support::SampleFlightOptions o;
    o.leg_km = 2.0;
    return test_support::sample_job(test_support::plan_sample_flight(o));
}

TEST(RingSweepinJob, SpectralWidthThresholdAndAntennaType) {
    ScratchDir dir;
    struct Case {
        float swthresh;
        float expected;
    };
    // 13 and 8 are kept, while 13.5, 0 and -1 all become 99, so only values above 0 and up to 13
    // pass through.
    for (const Case c : {Case{13.0f, 13.0f}, Case{13.5f, 99.0f}, Case{0.0f, 99.0f},
                         Case{-1.0f, 99.0f}, Case{8.0f, 8.0f}}) {
        JobFile j = sample();
        j.SWTHRESH = c.swthresh;
        write_job_file(dir / kJobFileName, j);
        JobRun run;
        (void)run.read();
        EXPECT_FLOAT_EQ(run.records.par.SWTHRESH, c.expected) << c.swthresh;
    }
    // An `IFRANCE` of 3 gives antenna type 2, while 1 and 0 are kept as they are.
    for (const auto& [ifrance, expected] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{0, 0}}) {
        JobFile j = sample();
        j.IFRANCE = ifrance;
        write_job_file(dir / kJobFileName, j);
        JobRun run;
        EXPECT_EQ(run.read().antenna_type, expected) << ifrance;
        EXPECT_TRUE(run.out.str().find(" Enter name of radar file\n") != std::string::npos);
        // These values are expected whatever `IFRANCE` is.
        EXPECT_EQ(run.records.area.lpr, 6);
        EXPECT_EQ(run.records.area.iram, 'N');
        EXPECT_FLOAT_EQ(run.records.par.HTBB, -99.0f);
    }
}

// Each refusal ends the start-up with an error naming the file and the line; a checked
// line (11 to 18) prints " Bad Input Data" first.
TEST(RingSweepinJob, BadJobFilesAreRefused) {
    ScratchDir dir;
    struct Case {
        const char* what;
        int line;
        std::string text;  // empty: the file ends before the line
        const char* message;
        bool bad_input_data;
    };
    const Case cases[] = {
        {"17 lines", 18, "", "line 18", true},
        {"tape input", 10, "7", "LUNRT 7 selects the tape input", false},
        {"flight id not a date", 1, "09A823H1", "does not begin with a date", false},
        {"bad IBST line", 11, "x y", "line 11", true},
        {"missing line 24", 24, "", "line 24", false},
    };
    for (const Case& c : cases) {
        write_job_file(dir / kJobFileName, sample());
        replace_line(dir / kJobFileName, c.line, c.text);
        JobRun run;
        // If the read returns, the case fails. Only `InputError` is caught, so any other exception
        // fails the test.
        try {
            (void)run.read();
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("jobfile_radar"), std::string::npos) << e.what();
        }
        // This is checked after the try block, so the " Bad Input Data" expectation is tested
        // whether or not the refusal came.
        EXPECT_EQ(run.out.str().find(" Bad Input Data") != std::string::npos, c.bad_input_data)
            << c.what << run.out.str();
    }
}

TEST(RingSweepinJob, FlightCheckPrefixesAndAircraft) {
    struct Case {
        std::int32_t naircraft;
        std::int32_t year;
        const char* job_id;
        const char* prefix;
        bool inconsistent;
        std::int32_t naircraft_after;
    };
    // `NAIRCRAFT` 0 becomes 49 with an N prefix, so the H job id is reported as inconsistent. 42
    // gives H and 43 gives I. 7 keeps its value and gives H with a warning.
    const Case cases[] = {
        {0, 2009, "090823H1", "090823N", true, 49},   {49, 2009, "090823N1", "090823N", false, 49},
        {42, 2003, "030823H1", "030823H", false, 42}, {43, 1999, "990823I2", "990823I", false, 43},
        {7, 2009, "090823H1", "090823H", false, 7},
    };
    for (const Case& c : cases) {
        radar_input::rayheader ray{};
        radar_input::tapeheader tape{};
        ray.iyear = c.year;
        ray.imonth = 8;
        ray.iday = 23;
        tape.NAIRCRAFT = c.naircraft;
        std::ostringstream out;
        check_flight(ray, tape, c.job_id, out);
        const std::string text = out.str();
        EXPECT_NE(text.find("\n" + std::string(c.prefix) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("flight id on jobfile inconsistent with tape") != std::string::npos,
                  c.inconsistent)
            << text;
        EXPECT_EQ(tape.NAIRCRAFT, c.naircraft_after);
        // `check_flight` cuts the ray's year to two digits in place: 2009 becomes 9 and 1999
        // becomes 99.
        EXPECT_EQ(ray.iyear, c.year % 100);
        EXPECT_EQ(text.find("NAIRCRAFT DOES NOET EQUAL 42 OR 43") != std::string::npos,
                  c.naircraft == 7);
    }
}

}  // namespace
}  // namespace eyewall::first_pass::ring
