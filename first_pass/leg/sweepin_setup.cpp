// The leg sweep reader's set-up on its first call: its lines of "jobfile_radar" with their
// echo, the fixed settings, the radar source, the flight check and the positioning at the
// start of the sweep time window.
#include <algorithm>
#include <string>

#include "first_pass/common/sweep_job.hpp"
#include "first_pass/leg/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/job_file.hpp"
#include "radar_input/disc_records.hpp"

namespace eyewall::first_pass::leg {

namespace fp = eyewall::first_pass;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

JobSettings read_sweep_job(JobFileReader& job, fp::FirstPassRecords& records,
                           radar_input::tapeheader& tape, ReportUnit& report) {
    fp::params& par = records.par;
    fp::area1& area = records.area;
    JobSettings js;
    std::ostream& out = report.io.out;

    // Lines 1 to 10.
    const fp::ReaderJobHead head =
        fp::read_reader_head(job, area, report.lpr, report.io.out, fp::LineMessages::leg);
    js.LUNRT = head.LUNRT;
    list_print(out, "LUNRT = ", js.LUNRT);
    js.tape_switch = head.tape_switch;

    std::ostream& lpr = *report.lpr;
    fp::print_reader_head(head, area, par, lpr);

    // Lines 11 to 18, each checked and echoed.
    const fp::SweepJobLines lines = fp::read_sweep_job_lines(job, records, tape, lpr);
    js.corrections = lines.corrections;
    js.window = lines.window;

    // Lines 19 to 25.
    for (int n = 19; n <= 21; ++n) {
        float skipped = 0.0f;
        job.require(n, job.read_list(n, {&skipped}));
    }
    fp::require_lines(job, 22, 22);
    const fp::ReaderJobTail tail = fp::read_reader_tail(job, fp::LineMessages::leg);
    js.aziin = tail.aziin;
    js.aziout = tail.aziout;
    js.radarfile = tail.radarfile;
    js.antenna_type = tail.IFRANCE == 3 ? 2 : tail.IFRANCE;
    return js;
}

namespace {

void read_job(ReaderState& s) {
    list_print(s.io.out, "go to jobfile reading");
    s.detection.phase = Phase::first_ray;
    const std::unique_ptr<JobFileReader> job = fp::open_sweep_job(*s.report.lpr);
    s.job = read_sweep_job(*job, s.records, s.rays->tape, s.report);
    s.radar_source = s.job.tape_switch == 1
                         ? "radar tape (LUNRT " + std::to_string(s.job.LUNRT) +
                               " on job line 10, which reads no data)"
                         : "radar directory \"" + s.job.radarfile + "\"";
}

// The start-time search: the IRIS search, or the tape's, which finds nothing to refuse.
int search_start(ReaderState& s) {
    // On tape the status comes back through the reference argument, while the IRIS search returns
    // its status. set_up_reader treats a negative value as failure.
    if (s.job.tape_switch == 1) {
        std::int32_t status = 0;
        radar_input::tapesearch(s.records.area.lunr, 2, 2, s.records.area.tbeg, status);
        return status;
    }
    return static_cast<int>(s.iris->rvp8_search(s.records.area.tbeg));
}

}  // namespace

// Depends on s.job for tape_switch and the correction sets, so it is valid only after read_job has
// run.
fp::RayStatus read_ray(ReaderState& s) {
    return fp::readtape(*s.readtape_ctx, *s.ray, s.job.tape_switch, s.job.corrections);
}

void check_flight(radar_input::rayheader& ray, std::int32_t aircraft, const std::string& job_id,
                  std::ostream& out) {
    char letter = 'H';
    if (aircraft == 43) {
        letter = 'I';
    } else if (aircraft != 42) {
        list_print(out, "NAIRCRAFT = ", aircraft);
        list_print(out, "NAIRCRAFT DOES NOET EQUAL 42 OR 43");
    }
    // The year is made two-digit. For example, 2004 gives 4, while 1998 gives -2, which is
    // negative, so 1998 - 1900 = 98 is used.
    std::int32_t year = ray.iyear - 2000;
    if (year < 0) year = ray.iyear - 1900;
    ray.iyear = year;
    const std::string data_id =
        fortran::format("(3I2.2,A)", {year, ray.imonth, ray.iday, std::string(1, letter)});
    out << data_id << '\n';
    const std::string data_id7 = fixed_text(data_id, 7);
    const std::string job_id7 = fixed_text(job_id, 7);
    format_print(out, "(A7)", {data_id7, job_id7});
    list_print(out, "IDAYS FROM JOBFILE = ", job_id7);
    list_print(out, "IDAYS FROM TAPE = ", data_id7);
    // A mismatch is only printed; the run goes on.
    if (job_id7 != data_id7) list_print(out, "flight id on jobfile inconsistent with tape");
}

// The order matters. The radar input is opened first because read_job writes the range delays into
// s.rays->tape. The source is opened with the job's LUNRT and directory, and the window goes into
// area before any search, since the search starts from area.tbeg.
void set_up_reader(ReaderState& s) {
    s.open_radar_input();
    read_job(s);
    fp::open_radar_source(s.job.LUNRT, s.job.radarfile, s.records.area, *s.iris, *s.rays, s.io.out);
    fp::set_sweep_window(s.job.window, s.records.area);

    // Positioning at the start time.
    std::ostream& out = s.io.out;
    const float tbeg = s.records.area.tbeg;
    (void)search_start(s);
    list_print(out, "returned from rvp8_search first");
    if (read_ray(s) != fp::RayStatus::read_error) {
        check_flight(s.rays->ray, s.rays->tape.NAIRCRAFT, fp::text_of(s.records.area.fltid), out);
    }
    list_print(out, "calling tapesearch");
    // The data are searched again because the check read consumed a ray; only this second status
    // can stop the run.
    const int status = search_start(s);
    list_print(out, "CALLED RVP8_SEARCH");
    if (status < 0) s.start_time_not_found(status, "the search failed");
    // The ray read here becomes the current ray. If no ray can be read, the failure is reported
    // with the time-not-found status.
    if (read_ray(s) == fp::RayStatus::read_error) {
        s.start_time_not_found(static_cast<int>(radar_input::Rvp8Status::time_not_found),
                               "the data hold no ray");
    }
    // The time is printed only when the first ray lies a second or more past the window start.
    if (s.ray->time - tbeg >= 1.0f) list_print(out, "TIME IS ", s.ray->time);
}

}  // namespace eyewall::first_pass::leg
