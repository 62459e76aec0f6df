/*
 * Surveys one flight leg ray by ray. read_job takes the correction sets, the time window and the
 * IRIS directory from the job file. The IRIS reader is opened on that directory and placed at the
 * window start, and readtape then returns corrected rays until the data run out or a ray passes
 * the window's end. Rays are grouped into SweepStats by their sweep number as they arrive, and
 * each sweep with counted rays becomes one line of the survey file. Each failure path prints the
 * reader's log before throwing InputError.
 */
#include "test_support/sample_flight/diagnostics/flight_survey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::test_support {
namespace {

constexpr const char* kSurveyFile = "flight_survey.txt";

struct SurveyJob {
    first_pass::CorrectionSets corrections;
    float tbeg = 0.0f;
    float tend = 0.0f;
    std::string directory;
};

// What the survey takes from the job file: the aft and fore corrections (lines 12 to 15),
// the sweep time window (line 18) and the IRIS directory (line 24).
SurveyJob read_job() {
    const JobFile j = read_job_file(kJobFileName);
    SurveyJob job;
    int half = 0;
    // The list's order makes half 0 the aft set and half 1 the fore set in every correction array.
    for (const BeamCorrections& c : {j.aft, j.fore}) {
        job.corrections.rotation[half] = c.AZMCOR;
        job.corrections.tilt[half] = c.ELCOR;
        job.corrections.range_delay[half] = c.RDELCOR;
        job.corrections.pitch[half] = c.PCOR;
        job.corrections.drift[half] = c.DCOR;
        job.corrections.roll[half] = c.RCOR;
        ++half;
    }
    job.tbeg = j.sweep_window.begin.seconds();
    job.tend = j.sweep_window.end_seconds();  // past midnight when the window passes it
    job.directory = j.radarfile;
    // An empty directory is refused here, so appending '/' later in the run can read the name's
    // last character.
    if (job.directory.empty())
        throw InputError(std::string(kJobFileName) + ", line 24: no IRIS directory");
    return job;
}

// Tallies of one sweep. Rays, gates and speeds count only rays inside the window, while empty rays
// are counted wherever they fall; the mean tilt is tilt_sum over rays.
struct SweepStats {
    int number = 0;
    float t_first = 0.0f;
    float t_last = 0.0f;
    double tilt_sum = 0.0;
    int rays = 0;
    int empty_rays = 0;
    std::int64_t velocity_gates = 0;
    std::int64_t echo_gates = 0;
    double max_speed = 0.0;
};

std::string hhmmss(float t) {
    // Wraps to one day, as for a window past midnight: 90061.4 s rounds to 90061, leaves 3661 and
    // prints 01:01:01.
    int s = static_cast<int>(std::lround(t)) % 86400;
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return b;
}

}  // namespace

int run_survey_flight(std::span<const std::string> args, Io& io) {
    return guarded_run("survey_flight", io, [&]() -> int {
        if (!args.empty()) throw InputError("takes no arguments; run it in the flight directory");
        const SurveyJob job = read_job();

        // The reader's messages are held back and shown only when the run fails.
        std::ostringstream reader_log;
        radar_input::IrisReader reader(reader_log);
        auto rays = std::make_unique<radar_input::RayRecords>();
        std::string dir = job.directory;
        if (dir.back() != '/') dir += '/';
        if (reader.open_rvp8_file(*rays, dir) != radar_input::Rvp8Status::ok) {
            io.out << reader_log.str();
            throw InputError(job.directory + ": no IRIS raw files could be listed");
        }
        // The search places the reader at the window start, and readtape reads on from there.
        if (reader.rvp8_search(job.tbeg) != radar_input::Rvp8Status::found) {
            io.out << reader_log.str();
            throw InputError(job.directory + ": no ray at the window start " + hhmmss(job.tbeg));
        }

        first_pass::FirstPassRecords records;
        records.area.tbeg = job.tbeg;
        records.area.tend = job.tend;
        first_pass::IrisRaySource source(reader);
        std::ostringstream ray_log;
        first_pass::ReadtapeContext ctx{records, *rays, source, ray_log};
        // A cut IRIS file: its rays are used, the run goes on, and the warning goes to
        // standard error and the survey's report.
        std::ostringstream cut_log;
        ctx.warnings = &cut_log;
        auto ray = std::make_unique<first_pass::ReadtapeRay>();

        std::vector<SweepStats> sweeps;
        // -1 makes the first ray open a sweep.
        int current = -1;
        for (;;) {
            const first_pass::RayStatus status =
                first_pass::readtape(ctx, *ray, 0, job.corrections);
            if (status == first_pass::RayStatus::read_error) break;  // the data have run out
            const int number = rays->ray.isweep_ta;
            if (number != current) {
                current = number;
                // A new sweep starts with this ray's time in both t_first and t_last, even if the
                // ray is empty or before the window; the first counted ray sets them again.
                sweeps.push_back(SweepStats{number, ray->time, ray->time});
            }
            SweepStats& s = sweeps.back();
            if (status == first_pass::RayStatus::empty) {
                ++s.empty_rays;
                continue;
            }
            if (ray->time > job.tend) {  // the first ray after the window ends the leg
                // A sweep opened by this ray that has no counted ray is dropped, and its empty
                // rays go with it.
                if (s.rays == 0) sweeps.pop_back();
                break;
            }
            if (ray->time < job.tbeg) continue;  // before the window, as the sweep reader skips it
            if (s.rays == 0) s.t_first = ray->time;
            s.t_last = ray->time;
            // The tilt is read from records.par, which readtape fills for this ray.
            s.tilt_sum += records.par.TILT;
            ++s.rays;
            for (int k = 0; k < rays->tape.nbins; ++k) {
                const float v = ray->vel[static_cast<std::size_t>(k)];
                // Gates above the missing marker count as velocity gates, and the largest
                // magnitude among them is kept; the echo count has its own test on the same gate.
                if (v > first_pass::kEditedVelocityMissing) {
                    ++s.velocity_gates;
                    s.max_speed = std::max(s.max_speed, static_cast<double>(std::fabs(v)));
                }
                if (ray->dbz[static_cast<std::size_t>(k)] > first_pass::kNoEcho) ++s.echo_gates;
            }
        }

        io.err << cut_log.str();
        io.out << cut_log.str();

        // A leg without one readable ray in its window is a failure: the reader's
        // messages say why, and an earlier survey stays in place.
        if (std::none_of(sweeps.begin(), sweeps.end(),
                         [](const SweepStats& s) { return s.rays > 0; })) {
            io.out << reader_log.str();
            throw InputError(job.directory + ": no ray of the window " + hhmmss(job.tbeg) + " to " +
                             hhmmss(job.tend) + " could be read");
        }

        std::ostringstream text;
        text << "sweep  start     end       beam  tilt    rays  empty  velocity_gates  "
                "echo_gates  max_|v|\n";
        std::int64_t total_gates = 0;
        for (const SweepStats& s : sweeps) {
            if (s.rays == 0) continue;
            // A positive mean tilt is labelled fore, and zero or negative aft: 2000 degrees over
            // 100 rays gives 20.0 and "fore".
            const double tilt = s.tilt_sum / s.rays;
            char line[160];
            std::snprintf(line, sizeof line,
                          "%5d  %s  %s  %-4s %6.1f  %5d  %5d  %14lld  %10lld  %7.1f\n", s.number,
                          hhmmss(s.t_first).c_str(), hhmmss(s.t_last).c_str(),
                          tilt > 0.0 ? "fore" : "aft", tilt, s.rays, s.empty_rays,
                          static_cast<long long>(s.velocity_gates),
                          static_cast<long long>(s.echo_gates), s.max_speed);
            text << line;
            total_gates += s.velocity_gates;
        }
        // The file is written and committed only after every sweep has been formatted.
        OutputFile out(kSurveyFile);
        out.write(text.str());
        out.commit();
        io.out << " survey of " << sweeps.size() << " sweeps (" << total_gates
               << " motion-corrected velocity gates, " << hhmmss(job.tbeg) << " to "
               << hhmmss(job.tend) << ") written to " << kSurveyFile << '\n';
        return kExitOk;
    });
}

}  // namespace eyewall::test_support
