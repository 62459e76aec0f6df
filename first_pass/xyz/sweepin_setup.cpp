// The sweep reader's set-up on its first call: its lines of "jobfile_radar" with their
// echo, the fixed settings, the radar source, the output files, the flight check and the
// positioning at the start of the sweep time window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "first_pass/common/date_time.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/xyz/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/job_file.hpp"
#include "radar_input/disc_records.hpp"

namespace eyewall::first_pass::xyz {

namespace fp = eyewall::first_pass;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

// Searches of the start time before the start is given up.
constexpr int kMaxSearches = 3;
constexpr int kTimeNotFound = static_cast<int>(radar_input::Rvp8Status::time_not_found);

void read_job(Sweepin::State& s) {
    fp::params& par = s.records.par;
    fp::area1& area = s.records.area;
    radar_input::tapeheader& tape = s.rays->tape;
    JobSettings& js = s.job;

    // 2. Open the job file.
    const std::unique_ptr<JobFileReader> opened = fp::open_sweep_job(*s.lpr);
    JobFileReader& job = *opened;

    // 3. Flight id, operator, lines 3 to 9 skipped, the radar unit.
    const fp::ReaderJobHead head =
        fp::read_reader_head(job, area, s.lpr, s.io.out, fp::LineMessages::cartesian);
    const std::string& fltid = head.fltid;
    const std::string& name = head.name;
    js.LUNRT = head.LUNRT;
    js.tape_switch = head.tape_switch;
    if (js.tape_switch == 1) js.radarfile = "DUMMY";

    std::ostream& lpr = *s.lpr;
    // 4. Banner.
    format_print(lpr,
                 "(1X,'TELM program to write doppler on disc: ',A,2X,'Date:',1X,A8,2X,'Name: ',"
                 "A12,/,2X,'Line-Printer:',1X,I2,2X,'Tape-LU#:',I2)",
                 {fixed_text(kJobFileName, 80), fixed_text(fltid, 8), fixed_text(name, 12),
                  area.lpr, js.LUNRT});

    // 5. Fixed settings.
    area.iram = 'N';
    area.WD = 0.0f;
    area.WS = 1.0f;
    par.IUNFOLDFLAG = 0;
    format_print(lpr, "(2X,'IUNFOLDFLAG= ',I1,' WD= ',F6.1,' WS= ',F6.1)",
                 {par.IUNFOLDFLAG, area.WD, area.WS});

    // 6 - 8. Lines 11 to 18, each checked and echoed.
    const fp::SweepJobLines lines = fp::read_sweep_job_lines(job, s.records, tape, lpr);
    js.corrections = lines.corrections;

    // 9. Lines 19 to 26.
    JobFile j;
    for (int n = 19; n <= 22; ++n) job.require(n, read_job_line(job, n, j));
    const fp::ReaderJobTail tail = fp::read_reader_tail(job, fp::LineMessages::cartesian);
    js.aziin = tail.aziin;
    js.aziout = tail.aziout;
    js.radarfile = tail.radarfile;
    js.IFRANCE_read = tail.IFRANCE;
    js.IFRANCE = tail.IFRANCE == 3 ? 2 : tail.IFRANCE;
    list_print(s.io.out, "IFRANCE = ", js.IFRANCE_read);
    job.require(26, read_job_line(job, 26, j));
    js.atcf = j.atcf_number;

    // 13. The window in seconds of day; an end before the start passes midnight.
    fp::set_sweep_window(lines.window, area);
}

// 10. The radar source.
void open_radar(Sweepin::State& s) {
    if (s.job.tape_switch == 0) list_print(s.io.out, "OPENING RADAR DIRECTORY");
    fp::open_radar_source(s.job.LUNRT, s.job.radarfile, s.records.area, *s.iris, *s.rays, s.io.out);
}

}  // namespace

// 12. The output files, created when the window's first ray has been read.
void create_outputs(Sweepin::State& s) {
    SweepFiles& f = s.files;
    const std::pair<AppendFile*, const char*> outputs[] = {
        {&f.position, kPositionFile},    {&f.edit_binary, kEditBinary},
        {&f.edit_text, kEditFile},       {&f.radials_binary, kRadialsBinary},
        {&f.radials_text, kRadialsFile}, {&f.realtime, kRealTimeFile},
    };
    for (const auto& [file, name] : outputs) {
        const int err = file->open(name);
        if (err != 0) {
            format_print(*s.lpr, "(1X,'Error on Creating Output File= ',I5,1X,A)",
                         {err, fixed_text(name, 80)});
            throw IoError(name, err, "cannot create the output file");
        }
    }
    f.position.write(s.held_positions);
    f.listing.open_or_throw(kPositionListing);
    f.listing.write(s.held_listing);
    s.held_positions.clear();
    s.held_positions.shrink_to_fit();
    s.held_listing.clear();
    s.held_listing.shrink_to_fit();
}

namespace {

// The start-time search: the IRIS search, or the tape's, which finds nothing.
int search_start(Sweepin::State& s) {
    if (s.job.tape_switch == 1) return static_cast<int>(radar_input::Rvp8Status::list_error);
    return static_cast<int>(s.iris->rvp8_search(s.records.area.tbeg));
}

// The next ray that is not empty; false when the data end first.
bool read_data_ray(Sweepin::State& s) {
    for (;;) {
        const fp::RayStatus status = read_ray(s);
        if (status == fp::RayStatus::good) return true;
        if (status == fp::RayStatus::read_error) return false;
    }
}

void set_scan_mode(Sweepin::State& s) {
    const std::int32_t ircu = s.rays->ray.IRCU;
    if (ircu == 6 || s.job.IFRANCE == 1) {
        s.scan_mode = 1;
    } else if (ircu == 2) {
        s.scan_mode = 0;
    } else {
        list_print(s.io.out, "faston not determine correctly");
        s.scan_mode = 1;
    }
}

// The reader's times count from midnight of the day of the first file of the data, the
// days after it from 86400 on.  A window that ends before the first file starts cannot lie
// on that day: it lies after midnight, on the day after, as a window across midnight does.
void place_window(Sweepin::State& s) {
    if (s.job.tape_switch == 1 || s.iris->file_list().empty()) return;
    float first_start = 0.0f;
    if (!radar_input::iris_name_time(s.iris->file_list().front(), s.iris->mjd0(), first_start))
        return;  // the search reports the name
    fp::area1& area = s.records.area;
    if (!(area.tend < first_start)) return;
    area.tbeg += kSecondsPerDay;
    area.tend += kSecondsPerDay;
    s.day_offset = kSecondsPerDay;
}

// Steps 14 to 18: the data positioned at the start of the window.
void position(Sweepin::State& s) {
    std::ostream& out = s.io.out;
    place_window(s);
    const float tbeg = s.records.area.tbeg;

    list_print(out, "calling rvp8_search first");
    int status = search_start(s);
    list_print(out, "returned from rvp8_search first");
    if (status < 0) start_time_not_found(s, status, "the search for the start time failed");
    if (!read_data_ray(s)) {
        start_time_not_found(s, kTimeNotFound, "the data hold no ray");
    }
    check_flight(s);
    set_scan_mode(s);

    list_print(out, "calling tapesearch");
    float previous_time = std::numeric_limits<float>::quiet_NaN();
    for (int attempt = 1;; ++attempt) {
        if (s.job.tape_switch == 0) {
            list_print(out, "CALLING RVP8_SEARCH");
            status = search_start(s);
            list_print(out, "CALLED RVP8_SEARCH");
            list_print(out, "called discsearch");
        } else {
            status = search_start(s);
        }
        if (status < 0) start_time_not_found(s, status, "the search for the start time failed");
        if (!read_data_ray(s)) {
            start_time_not_found(s, kTimeNotFound, "the data hold no ray");
        }
        list_print(out, "IRCU = ", s.rays->ray.IRCU);
        set_scan_mode(s);
        const float t = s.ray->time;
        if (t >= tbeg - 60000.0f) break;
        // The search found a ray far before the start; searching again finds it again.
        if (attempt == kMaxSearches || t == previous_time) {
            start_time_not_found(s, kTimeNotFound,
                                 "the search keeps finding a ray more than 60000 s before it");
        }
        previous_time = t;
    }
    s.late.reset();
    s.last_report_second = -1;
}

}  // namespace

fp::RayStatus read_ray(Sweepin::State& s) {
    return fp::readtape(*s.readtape_ctx, *s.ray, s.job.tape_switch, s.job.corrections);
}

[[noreturn]] void start_time_not_found(Sweepin::State& s, int status, const std::string& why) {
    format_print(*s.lpr, "(1X,' Error searching for start time:',I6)", {status});
    throw InputError("sweep window " + std::string(s.job.radarfile) + ": start time not found (" +
                     why + ")");
}

void check_flight(Sweepin::State& s) {
    if (s.flight_checked) return;
    s.flight_checked = true;
    std::ostream& out = s.io.out;
    radar_input::rayheader& hdr = s.rays->ray;
    radar_input::tapeheader& tape = s.rays->tape;
    fp::area1& area = s.records.area;

    // 1. The aircraft of the data.
    char letter = 'H';
    if (tape.NAIRCRAFT == 43) {
        letter = 'I';
    } else if (tape.NAIRCRAFT != 42) {
        list_print(out, "NAIRCRAFT = ", tape.NAIRCRAFT);
        list_print(out, "NAIRCRAFT DOES NOET EQUAL 42 OR 43");
    }
    list_print(out, "inair = ", letter == 'H' ? 1 : 2);

    // 2. The data's flight id without its flight digit.
    std::int32_t year = hdr.iyear - 2000;
    if (year < 0) year = hdr.iyear - 1900;
    const fortran::Format id_format("(3I2.2,A)");
    const std::string data_id =
        fortran::format(id_format, {year, hdr.imonth, hdr.iday, std::string(1, letter)});
    out << data_id << '\n';
    const std::string data_id8 = fixed_text(data_id, 8);

    // 3. The job file's id.
    const std::string fltid = fp::text_of(area.fltid);
    const std::string job_id7 = fltid.substr(0, 7);
    format_print(out, "(A7)", {job_id7, data_id8});
    list_print(out, "IFLT = ", fltid);

    // 4. The date of the run's output headers, from the job file's id.
    std::int32_t yy = 0, mm = 0, dd = 0;
    std::string id_letter;
    const fortran::ReadResult r =
        fortran::read_formatted(fltid, "(3I2,A1)", {&yy, &mm, &dd, &id_letter});
    if (!r.ok()) {
        throw InputError(std::string(kJobFileName) + ", line 1: flight id \"" + fltid +
                         "\" does not start with yymmdd (" + r.detail + ")");
    }
    hdr.iyear = yy;
    if (id_letter == "H") tape.NAIRCRAFT = 42;
    if (id_letter == "I") tape.NAIRCRAFT = 43;
    if (id_letter == "N") tape.NAIRCRAFT = 49;
    s.header_year = yy < 50 ? yy + 2000 : yy + 1900;
    s.header_month = mm;
    s.header_day = dd;
    format_print(out, "(A8)", {fltid});
    list_print(out, s.header_year, mm, dd);

    // 5. Day counts of both ids.
    const fp::FlightDays job_days = fp::findidays(fltid, out);
    const fp::FlightDays data_days = fp::findidays(data_id8, out);
    list_print(out, "IDAYS FROM JOBFILE = ", job_days.idays);
    list_print(out, "IDAYS FROM TAPE = ", data_days.idays);
    list_print(out, "IYEAR,IYEARTAPE = ", hdr.iyear, s.header_year);

    // 6. The data's id has no flight digit: the first seven characters are compared.
    if (fltid.compare(0, 7, data_id8, 0, 7) != 0) {
        list_print(out, "flight id on jobfile inconsistent with tape");
    }
}

void set_up_reader(Sweepin::State& s) {
    s.rays = std::make_unique<radar_input::RayRecords>();
    read_job(s);
    s.iris = std::make_unique<radar_input::IrisReader>(s.io.out);
    s.source = std::make_unique<fp::IrisRaySource>(*s.iris);
    s.readtape_ctx = std::make_unique<fp::ReadtapeContext>(
        fp::ReadtapeContext{s.records, *s.rays, *s.source, s.io.out});
    s.readtape_ctx->warnings = &s.io.err;
    s.ray = std::make_unique<fp::ReadtapeRay>();
    open_radar(s);
    // The outputs are created only when the window's first ray has been read (see
    // create_outputs), so that a run that cannot start leaves the files of the last good
    // run in place.
    position(s);
    s.center_time = s.settings.TCENTER + s.day_offset;
    s.arrays = std::make_unique<ReaderArrays>();
}

}  // namespace eyewall::first_pass::xyz
