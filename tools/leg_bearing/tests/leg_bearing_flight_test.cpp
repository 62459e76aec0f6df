// The leg tables of a sample flight as an analyst makes them: xyz_gridder over the flight
// on the job-file editor's job files logs the aircraft's storm-relative positions in
// "inoutradazi.txt"; leg_bearing_in and leg_bearing_out turn them into the tables of the
// editor's leg windows ("jobfile_radar_in", "jobfile_radar_out").  Their filled bins lie
// within 2 degrees of the flight's truth tables (the vector-mean azimuth of the truth
// track per bin).  Outside the sanitizers' build, the leg first pass and the leg solver
// run on each built table give the leg's profile within 0.1 m/s of the profile on the truth
// table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "first_pass/leg/leg_azimuth_table.hpp"
#include "first_pass/leg/leg_gridder.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/leg/leg_solver.hpp"
#include "test_support/sample_flight/editor_files.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/sanitizers.hpp"
#include "test_support/test_support.hpp"
#include "tools/leg_bearing/leg_bearing.hpp"

namespace eyewall::tools::leg_bearing {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::run_program;
using test_support::RunResult;
using test_support::write_text;

// The demo's leg; the sanitizers' build, several times slower, a shorter one.
constexpr double kLegKm = test_support::kSanitizedBuild ? 12.0 : 40.0;

// Degrees between two azimuths, 0 to 180.
double angle_between(double a, double b) {
    const double d = std::fabs(std::fmod(a - b, 360.0));
    return d > 180.0 ? 360.0 - d : d;
}

struct TableComparison {
    int both = 0;        // bins filled in both tables
    int truth_only = 0;  // filled in the truth table only
    int built_only = 0;
    double largest = 0.0;  // degrees, over the bins filled in both
};

TableComparison compare(const first_pass::leg::LegAzimuthTable& built,
                        const std::vector<float>& truth) {
    TableComparison c;
    for (std::size_t n = 0; n < built.size(); ++n) {
        const bool b = built[n] > -99.0f;
        const bool t = truth[n] > -99.0f;
        if (b && t) {
            ++c.both;
            c.largest = std::max(c.largest, angle_between(built[n], truth[n]));
        }
        c.truth_only += t && !b;
        c.built_only += b && !t;
    }
    return c;
}

// The leg's row of the leg-profile wind file: v (density-weighted) per radius and level,
// NaN where the solution has no wind.
std::vector<double> profile_v(int leg) {
    const ProfileJobFile profile = read_profile_job_file();
    RecordReader unit(profile.output_file);
    const analysis_files::WindHeader h = analysis_files::readheader(unit);
    std::ostringstream quiet;
    const storm_files::WindComponentsDbz planes = storm_files::ldplnwd(
        unit, 91, analysis_files::GridDims{h.IMAX, h.JMAX, h.KMAX}, 0, h.ZZ, h.SZ, quiet);
    std::vector<double> v;
    for (std::int32_t k = 0; k < h.KMAX; ++k) {
        for (std::int32_t i = 0; i < h.IMAX; ++i) {
            const std::size_t p =
                static_cast<std::size_t>(i) +
                static_cast<std::size_t>(h.IMAX) *
                    (static_cast<std::size_t>(leg - 1) + 2 * static_cast<std::size_t>(k));
            v.push_back(planes.v[p] < -1e9f ? NAN : planes.v[p]);
        }
    }
    return v;
}

// The leg pass of one leg on the table given as "aziradinout", on the editor's job files
// of the leg's window.
std::vector<double> leg_pass(int leg, const std::string& table) {
    write_text(first_pass::leg::kLegAzimuthFile, table);
    const auto copy = [](const char* from, const char* to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    copy(leg == 1 ? kProfileJobFileInName : kProfileJobFileOutName, kProfileJobFileName);
    copy(leg == 1 ? kJobFileInName : kJobFileOutName, kJobFileName);
    const RunResult gridder = run_program(first_pass::leg::run_leg_gridder_p3, {});
    EXPECT_EQ(gridder.status, 0) << gridder.err;
    const RunResult solver = run_program(leg_solver::run_leg_solver, {leg == 1 ? "IN" : "OUT"});
    EXPECT_EQ(solver.status, 0) << solver.err;
    return profile_v(leg);
}

class LegBearingFlight : public ::testing::TestWithParam<int> {};

TEST_P(LegBearingFlight, TablesFollowTheTruthTrackAndServeTheLegPass) {
    const int leg = GetParam();
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.leg_km = kLegKm;
    const test_support::SampleFlight f = test_support::plan_editor_sample_flight(o);
    test_support::write_sample_flight(".", f);
    std::ostringstream log;
    test_support::write_editor_job_files(".", log);
    const std::string truth_table = read_text(leg == 1 ? "aziradin" : "aziradout");

    const RunResult xyz = run_program(first_pass::xyz::run_xyz_gridder, {});
    ASSERT_EQ(xyz.status, 0) << xyz.err;
    const RunResult made = run_program(leg == 1 ? run_leg_bearing_in : run_leg_bearing_out, {});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    const std::string table_file = leg == 1 ? "aziradin" : "aziradout";
    const std::string built_table = read_text(table_file);
    const TableComparison c = compare(first_pass::leg::read_leg_azimuth_table(table_file),
                                      test_support::sample_leg_azimuths(f, leg));
    std::cout << "  " << (leg == 1 ? "inbound" : "outbound") << " table, leg " << kLegKm
              << " km: " << c.both << " bins filled in both, largest difference " << c.largest
              << " degrees; " << c.truth_only << " bins only in the truth table, " << c.built_only
              << " only in the built one\n";
    EXPECT_LE(c.largest, 2.0);
    // The leg's window ends at the centre (inbound) or begins there (outbound), where the
    // first pass logs its positions once a second: only the bins at the leg's far end
    // may go unfilled.
    EXPECT_GE(c.both, static_cast<int>(kLegKm / 2.0 / 1.5) - 2);
    EXPECT_LE(c.truth_only, 2);
    EXPECT_LE(c.built_only, 2);

    if (test_support::kSanitizedBuild) return;
    const std::vector<double> on_built = leg_pass(leg, built_table);
    const std::vector<double> on_truth = leg_pass(leg, truth_table);
    ASSERT_EQ(on_built.size(), on_truth.size());
    int points = 0;
    int unmatched = 0;
    double squares = 0.0;
    for (std::size_t p = 0; p < on_built.size(); ++p) {
        if (std::isnan(on_built[p]) != std::isnan(on_truth[p])) ++unmatched;
        if (std::isnan(on_built[p]) || std::isnan(on_truth[p])) continue;
        ++points;
        squares += (on_built[p] - on_truth[p]) * (on_built[p] - on_truth[p]);
    }
    const double rms = points ? std::sqrt(squares / points) : 0.0;
    std::cout << "  profile on the built table: " << points << " points, " << rms
              << " m/s rms from the profile on the truth table, " << unmatched
              << " points in one of them only\n";
    EXPECT_GE(points, 10);
    EXPECT_LE(rms, 0.1);
    EXPECT_LE(unmatched, points / 20);
}

INSTANTIATE_TEST_SUITE_P(Legs, LegBearingFlight, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Inbound" : "Outbound");
                         });

}  // namespace
}  // namespace eyewall::tools::leg_bearing
