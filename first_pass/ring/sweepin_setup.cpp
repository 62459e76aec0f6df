// The ring sweep reader's set-up on its first call: its lines of "jobfile_radar" with
// their echo, the fixed settings, the radar source, the aircraft and flight-id checks and
// the positioning at the start of the sweep time window.
#include <algorithm>
#include <string>

#include "first_pass/common/date_time.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/common/window_day.hpp"
#include "first_pass/ring/readtape.hpp"
#include "first_pass/ring/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

// Reads `count` values of type T (one to three) from job line n into a scratch array and hands the
// result to job.require, so the line must read as numbers; the values are then dropped. A count
// outside 1 to 3 reads nothing.
template <class T>
void require_values(JobFileReader& job, int n, int count) {
    T v[3]{};
    if (count == 1) job.require(n, job.read_list(n, {&v[0]}));
    if (count == 2) job.require(n, job.read_list(n, {&v[0], &v[1]}));
    if (count == 3) job.require(n, job.read_list(n, {&v[0], &v[1], &v[2]}));
}

// Lines 1 to 10 and the echo lines E1 to E3.
void read_head(JobFileReader& job, fp::FirstPassRecords& records, JobSettings& js,
               ReportUnit& report) {
    fp::params& par = records.par;
    fp::area1& area = records.area;
    const fp::ReaderJobHead head =
        fp::read_reader_head(job, area, report.lpr, report.io.out, fp::LineMessages::leg);
    // The first six characters of the flight id are the date yymmdd.
    const std::string& fltid = head.fltid;
    std::int32_t date = 0;
    // The size test comes first so that begin() + 6 stays in range. The digit test rejects heads
    // that I6 alone could read, such as a leading blank or sign. For example, "240915H" passes and
    // "24091H" fails.
    if (fltid.size() < 6 || !fortran::read_formatted(fltid, "(I6)", {&date}).ok() ||
        !std::all_of(fltid.begin(), fltid.begin() + 6,
                     [](char c) { return c >= '0' && c <= '9'; })) {
        throw InputError(job.file_name() + ", line 1: flight id \"" + fltid +
                         "\" does not begin with a date yymmdd");
    }
    // Lines 7 to 9 (the grid) are not used but must read as numbers.
    require_values<float>(job, 7, 3);
    require_values<float>(job, 8, 3);
    require_values<std::int32_t>(job, 9, 3);
    // Kept so that read_ring_job can choose, after the tail, between the file-name prompt (below
    // 7) and the refusal (7 or more).
    js.LUNRT = head.LUNRT;
    par.IUNFOLDFLAG = 0;
    fp::print_reader_head(head, area, par, *report.lpr);
}

}  // namespace

JobSettings read_ring_job(JobFileReader& job, fp::FirstPassRecords& records,
                          radar_input::tapeheader& tape, ReportUnit& report) {
    JobSettings js;
    read_head(job, records, js, report);

    // Lines 11 to 18, each checked and echoed (E4 to E12).
    const fp::SweepJobLines lines = fp::read_sweep_job_lines(job, records, tape, *report.lpr);
    js.corrections = lines.corrections;
    js.window = lines.window;

    // Lines 19 to 25.
    require_values<float>(job, 19, 1);
    require_values<float>(job, 20, 2);
    require_values<float>(job, 21, 2);
    fp::require_lines(job, 22, 22);
    if (js.LUNRT < 7) list_print(report.io.out, "Enter name of radar file");
    const fp::ReaderJobTail tail = fp::read_reader_tail(job, fp::LineMessages::leg);
    js.radarfile = tail.radarfile;
    // IFRANCE 3 becomes antenna type 2; any other value is kept as it is, so 1 stays 1.
    js.antenna_type = tail.IFRANCE == 3 ? 2 : tail.IFRANCE;

    // The tape entry points deliver no ray: refused here instead of read for ever.
    if (js.LUNRT >= 7) {
        list_print(*report.lpr, "LUNRT = ", js.LUNRT,
                   "SELECTS THE TAPE INPUT, WHICH HOLDS NO DATA");
        throw InputError(job.file_name() + ", line 10: LUNRT " + std::to_string(js.LUNRT) +
                         " selects the tape input, which delivers no rays (IRIS input is "
                         "LUNRT 6 or less)");
    }
    return js;
}

// Uses s.job.corrections, so it is only meaningful once read_ring_job has filled s.job.
fp::RayStatus read_ray(ReaderState& s) {
    return ring_readtape(*s.readtape_ctx, *s.ray, s.job.corrections);
}

// NAIRCRAFT 42 gives inair 1 (letter H), 43 gives 2 (I), and 49 or 0 gives 3 (N), with 0 rewritten
// to 49. Any other value is only reported and keeps inair 1.
void check_flight(radar_input::rayheader& ray, radar_input::tapeheader& tape,
                  const std::string& job_id, std::ostream& out) {
    static constexpr char kLetters[] = "HIN";
    int inair = 1;
    if (tape.NAIRCRAFT == 42) {
        inair = 1;
    } else if (tape.NAIRCRAFT == 43) {
        inair = 2;
    } else if (tape.NAIRCRAFT == 49 || tape.NAIRCRAFT == 0) {
        inair = 3;
        tape.NAIRCRAFT = 49;
    } else {
        list_print(out, "NAIRCRAFT = ", tape.NAIRCRAFT);
        list_print(out, "NAIRCRAFT DOES NOET EQUAL 42 OR 43");
    }
    // Reduces the year to two digits: 2005 gives 5, and 1998 gives -2, which falls back to 98.
    // ray.iyear is overwritten with this value.
    std::int32_t year = ray.iyear - 2000;
    if (year < 0) year = ray.iyear - 1900;
    ray.iyear = year;
    list_print(out, "inair = ", inair);
    // I2.2 zero-pads each field, so 2005-09-12 from aircraft 49 becomes "050912N".
    const std::string tape_id = fortran::format(
        "(3I2.2,A1)", {year, ray.imonth, ray.iday, std::string(1, kLetters[inair - 1])});
    out << tape_id << '\n';
    list_print(out, "caircraft(inair) = ", std::string(kLetters));
    // Both ids pass through fixed_text at width 7, so the comparison covers the date and the
    // aircraft letter.
    const std::string job_id7 = fixed_text(job_id, 7);
    const std::string tape_id7 = fixed_text(tape_id, 7);
    out << tape_id7 << '\n' << job_id7 << '\n';
    (void)fp::findidays(tape_id7, out);
    (void)fp::findidays(job_id7, out);
    list_print(out, "IDAYS FROM JOBFILE = ", job_id7);
    list_print(out, "IDAYS FROM TAPE = ", tape_id7);
    // A mismatch is only printed; the run goes on.
    if (job_id7 != tape_id7) list_print(out, "flight id on jobfile inconsistent with tape");
}

namespace {

void print_position(ReaderState& s) {
    const fp::ReadtapeRay& r = *s.ray;
    list_print(s.io.out, "TIME,RLAT,RLON,RA = ", r.time, r.latitude, r.longitude, r.altitude);
}

// The window on the data's day (first_pass/common/window_day.hpp).
void place_window(ReaderState& s) {
    s.day_offset = fp::place_window_on_data_day(*s.iris, s.records.area);
}

// Positioning at the start of the window: the search, the first ray (the flight checks),
// the second.  Neither ray is stored.
void position(ReaderState& s) {
    std::ostream& out = s.io.out;
    // read_ring_job has already refused LUNRT 7 or more, so this placement runs for every job that
    // reaches here.
    if (s.job.LUNRT < 7) place_window(s);
    const fp::area1& area = s.records.area;
    list_print(out, "calling rvp8_search");
    list_print(out, "lunr,stime = ", area.lunr, area.tbeg);
    const float roldtime = 200000.0f;
    list_print(out, "CALLING READTAPE");
    // The status is kept and judged only after the first read and its echo, so the diagnostic
    // lines appear even when the search failed.
    const auto status = static_cast<int>(s.iris->rvp8_search(area.tbeg));
    list_print(out, "returned from rvp8_search");
    // A read error on the first ray skips the flight checks; the failure itself is reported
    // further down.
    const bool first_read = read_ray(s) != fp::RayStatus::read_error;
    list_print(out, "returned from readtape after search");
    if (first_read) {
        check_flight(s.rays->ray, s.rays->tape, fp::text_of(area.fltid), out);
    }
    print_position(s);
    list_print(out, "TIME,OLDTIME = ", s.ray->time, roldtime);
    list_print(out, "TIME,STIME,TIMEMSTIME = ", s.ray->time, area.tbeg, s.ray->time - area.tbeg);
    list_print(out, "CALLING RVP8_SEARCH");
    list_print(out, "CALLED RVP8_SEARCH");
    // Clears the late-ray count so that skipping past the window end starts from zero.
    s.late.reset();
    list_print(out, "called discsearch");
    list_print(out, "timetest,etime = ", 0.0f, area.tend);
    list_print(out, "IERR = ", status);
    // A negative search status is passed to start_time_not_found with its code.
    if (status < 0) s.start_time_not_found(status, "the search failed");
    // The short circuit means a failed first read never attempts the second. The second ray is
    // where the data stay positioned.
    if (!first_read || read_ray(s) == fp::RayStatus::read_error) {
        s.start_time_not_found(static_cast<int>(radar_input::Rvp8Status::time_not_found),
                               "the data hold no ray");
    }
    print_position(s);
    // Only the printed message differs: within one second of tbeg, or the ray's time otherwise.
    if (s.ray->time - area.tbeg < 1.0f) {
        list_print(out, "SETTING IFILECHECK TO 1");
    } else {
        list_print(out, "TIME IS ", s.ray->time);
    }
}

}  // namespace

// The radar input is opened and the phase set before the job is read. The job-file reader is
// destroyed at the end of its block, before the radar source opens. The window is set on the area
// record before position reads tbeg and tend from it.
void set_up_reader(ReaderState& s) {
    s.open_radar_input();
    s.detection.phase = fp::Phase::first_ray;
    {
        const std::unique_ptr<JobFileReader> job = fp::open_sweep_job(*s.report.lpr);
        s.job = read_ring_job(*job, s.records, s.rays->tape, s.report);
    }
    // Text naming the directory, kept for later messages about the radar source.
    s.radar_source = "radar directory \"" + s.job.radarfile + "\"";
    list_print(s.io.out, "OPENING RADAR DIRECTORY");
    fp::open_radar_source(s.job.LUNRT, s.job.radarfile, s.records.area, *s.iris, *s.rays, s.io.out);
    fp::set_sweep_window(s.job.window, s.records.area);
    position(s);
}

}  // namespace eyewall::first_pass::ring
