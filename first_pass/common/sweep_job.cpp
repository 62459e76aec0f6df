#include "first_pass/common/sweep_job.hpp"

#include <string>

#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "radar_input/disc_records.hpp"

namespace eyewall::first_pass {

namespace {

// A read that failed: " Bad Input Data" and the status, then the failure naming the file
// and the line.
void check_line(std::ostream& lpr, JobFileReader& job, int n, const fortran::ReadResult& r) {
    // A good read returns quietly; a failed one prints its iostat as I4 and throws, so reading
    // stops at the first bad line.
    if (r.ok()) return;
    fortran::format_print(lpr, "(1X,'Bad Input Data',I4)", {r.iostat()});
    throw InputError(job.describe(n, r));
}

}  // namespace

std::unique_ptr<JobFileReader> open_sweep_job(std::ostream& lpr) {
    try {
        // The constructor's IoError is caught only to print the message; rethrowing leaves the
        // caller the same exception.
        return std::make_unique<JobFileReader>(kJobFileName);
    } catch (const IoError& e) {
        fortran::format_print(lpr, "(1X,'Error Opening Input File: ',A,1X,'IERR= ',I6)",
                              {fortran::fixed_text(kJobFileName, 80), e.error_number()});
        throw;
    }
}

SweepJobLines read_sweep_job_lines(JobFileReader& job, FirstPassRecords& records,
                                   radar_input::tapeheader& tape, std::ostream& lpr) {
    params& par = records.par;
    area1& area = records.area;
    SweepJobLines out;
    // One JobFile record is filled line by line; read_job_line writes the fields of the line it is
    // given.
    JobFile j;

    check_line(lpr, job, 11, read_job_line(job, 11, j));
    // Both ends are inclusive and both values are checked before `params` is touched, so a
    // negative IBST or an INOB above kSweepGates leaves the records unchanged.
    if (j.IBST < 0 || j.IBST > kSweepGates || j.INOB < 0 || j.INOB > kSweepGates) {
        throw InputError(job.file_name() + ", line 11: IBST = " + std::to_string(j.IBST) +
                         " and INOB = " + std::to_string(j.INOB) + " must lie in 0 to " +
                         std::to_string(kSweepGates));
    }
    par.IBST[0] = j.IBST;
    par.INOB[0] = j.INOB;
    fortran::format_print(lpr, "(2X,'IBST= ',I4,' INOB= ',I4)", {j.IBST, j.INOB});

    CorrectionSets& c = out.corrections;
    const fortran::Format angles_echo("(2X,A,F6.2,2X,'ELCOR= ',F6.2,2X,'RDELCORTA= ',F6.2)");
    const fortran::Format attitude_echo("(2X,A,F5.1,2X,'DCOR= ',F5.1,2X,'RCOR= ',F5.1)");
    for (std::size_t half : {0u, 1u}) {
        const BeamCorrections& bc = half == 0 ? j.aft : j.fore;
        const int line = half == 0 ? 12 : 14;
        check_line(lpr, job, line, read_job_line(job, line, j));
        c.rotation[half] = bc.AZMCOR;
        c.tilt[half] = bc.ELCOR;
        c.range_delay[half] = bc.RDELCOR;
        tape.RDELCORTA = bc.RDELCOR;
        fortran::format_print(
            lpr, angles_echo,
            std::initializer_list<fortran::Value>{
                half == 0 ? "TA AZMCOR=" : "TF AZMCOR=", bc.AZMCOR, bc.ELCOR, bc.RDELCOR});
        check_line(lpr, job, line + 1, read_job_line(job, line + 1, j));
        c.pitch[half] = bc.PCOR;
        c.drift[half] = bc.DCOR;
        c.roll[half] = bc.RCOR;
        fortran::format_print(
            lpr, attitude_echo,
            std::initializer_list<fortran::Value>{half == 0 ? "TA PCOR= " : "TF PCOR= ", bc.PCOR,
                                                  bc.DCOR, bc.RCOR});
    }

    check_line(lpr, job, 16, read_job_line(job, 16, j));
    par.NOISE = j.NOISE;
    par.DBZRS = j.DBZRS;
    par.DBZCOR = j.DBZCOR;
    par.DBZSLOPE = j.DBZSLOPE;
    fortran::format_print(
        lpr, "(2X,'NOISE VALUE= ',F5.1,2X,'DBZRS= ',F5.1,'DBZSLOPE= ',F5.1,2X,'DBZCOR= ',F5.1)",
        {par.NOISE, par.DBZRS, par.DBZSLOPE, par.DBZCOR});

    check_line(lpr, job, 17, read_job_line(job, 17, j));
    // For example, 0 or 13.5 become 99.0, while 13.0 and 0.5 are kept.
    par.SWTHRESH = (j.SWTHRESH <= 0.0f || j.SWTHRESH > 13.0f) ? 99.0f : j.SWTHRESH;
    fortran::format_print(lpr, "(2X,'SPECTRAL WIDTH THRESHOLD= ',F5.1)", {par.SWTHRESH});
    area.VT = 'N';
    par.HTBB = 5.5f;
    par.DBB = 2.0f;
    par.IRSW = 0;
    fortran::format_print(lpr, "(2X,'VT= ',A1,' HTBB= ',F6.2,' DBB= ',F6.2,' IRSW= ',I1)",
                          {area.VT, par.HTBB, par.DBB, par.IRSW});
    // VT was set to 'N' just above, so this always applies: the echo shows HTBB 5.5, but the
    // record keeps -99.0.
    if (area.VT == 'N') par.HTBB = -99.0f;
    par.IATTEN = 0;

    check_line(lpr, job, 18, read_job_line(job, 18, j));
    // b and e refer into the returned window, not into j.
    out.window = j.sweep_window;
    const ClockTime& b = out.window.begin;
    const ClockTime& e = out.window.end;
    fortran::format_print(lpr, "(2X,'Start Time:',3I2.2,2X,'End Time:',3I2.2)",
                          {b.hh, b.mm, b.ss, e.hh, e.mm, e.ss});
    return out;
}

void require_lines(JobFileReader& job, int first, int last) {
    for (int n = first; n <= last; ++n) {
        std::string first_character;
        // Each line is read as "(A1)" only for its status; the character read is discarded.
        job.require(n, job.read_formatted(n, "(A1)", {&first_character}));
    }
}

ReaderJobHead read_reader_head(JobFileReader& job, area1& area, std::ostream*& lpr,
                               std::ostream& out, LineMessages messages) {
    ReaderJobHead h;
    job.require(1, job.read_formatted(1, "(A8)", {&h.fltid}));
    job.require(2, job.read_formatted(2, "(A12)", {&h.name}));
    assign_text(area.fltid, h.fltid);
    assign_text(area.operator_, h.name);
    for (int n = 3; n <= 9; ++n) {
        if (messages == LineMessages::cartesian) {
            if (job.line(n) == nullptr)
                job.require(
                    n, fortran::ReadResult{fortran::ReadStatus::end_of_file, 0, "missing line"});
            continue;
        }
        require_lines(job, n, n);
    }
    area.lpr = 6;
    lpr = &out;
    job.require(10, job.read_list(10, {&h.LUNRT}));
    // For example, LUNRT 8 gives 1 (tape) and LUNRT 5 gives 0 (IRIS directory).
    h.tape_switch = h.LUNRT >= 7 ? 1 : 0;
    return h;
}

void print_reader_head(const ReaderJobHead& head, area1& area, const params& par,
                       std::ostream& lpr) {
    using fortran::fixed_text;
    fortran::format_print(lpr, "(1X,'TELM program to write doppler on disc: ',A)",
                          {fixed_text(kJobFileName, 80)});
    fortran::format_print(
        lpr, "(2X,'Date:',1X,A8,2X,'Name: ',A12,/,2X,'Line-Printer:',1X,I2,2X,'Tape-LU#:',I2)",
        {fixed_text(head.fltid, 8), fixed_text(head.name, 12), area.lpr, head.LUNRT});
    // iram, WD and WS are fixed here, not read from the job file, and are set when the head is
    // printed.
    area.iram = 'N';
    area.WD = 0.0f;
    area.WS = 1.0f;
    fortran::format_print(lpr, "(2X,'IUNFOLDFLAG= ',I1,' WD= ',F6.1,' WS= ',F6.1)",
                          {par.IUNFOLDFLAG, area.WD, area.WS});
}

ReaderJobTail read_reader_tail(JobFileReader& job, LineMessages messages) {
    ReaderJobTail t;
    if (messages == LineMessages::cartesian) {
        JobFile j;
        job.require(23, read_job_line(job, 23, j));
        t.aziin = j.aziin;
        t.aziout = j.aziout;
    } else {
        job.require(23, job.read_list(23, {&t.aziin, &t.aziout}));
    }
    std::string radar;
    job.require(24, job.read_formatted(24, "(A80)", {&radar}));
    t.radarfile = fortran::trim_right(radar);
    if (messages == LineMessages::cartesian) {
        JobFile j;
        job.require(25, read_job_line(job, 25, j));
        t.IFRANCE = j.IFRANCE;
    } else {
        job.require(25, job.read_list(25, {&t.IFRANCE}));
    }
    return t;
}

void set_sweep_window(const TimeWindow& window, area1& area) {
    area.tbeg = window.begin.seconds();
    // For example, a window from 23:50:00 to 00:10:00 gives tbeg 85800 and tend 87000.
    area.tend = window.end_seconds();
}

void open_radar_source(std::int32_t LUNRT, const std::string& directory, area1& area,
                       radar_input::IrisReader& iris, radar_input::RayRecords& rays,
                       std::ostream& out) {
    // On the tape path, tapeopen returns the unit that becomes lunr; the function returns without
    // printing "OPENED RADAR DIRECTORY".
    if (LUNRT >= 7) {
        std::int32_t unit = 0;
        radar_input::tapeopen(LUNRT, 0, unit);
        area.lunr = unit;
        radar_input::tapecontrol(unit, 2, 1);
        return;
    }
    area.lunr = 80;
    std::string dir = directory;
    // A non-empty directory is made to end in '/'; an empty one stays empty.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    try {
        (void)iris.open_rvp8_file(rays, dir);
    } catch (const IoError& e) {
        // A file list that cannot be written (a directory that cannot be written, a full
        // disc) is reported as that, not as a start time that is not found.
        if (e.file() == radar_input::kSweepsListFile) throw;
        // Other IoErrors are only printed, and the run goes on to print "OPENED RADAR DIRECTORY".
        fortran::list_print(out, std::string("Cannot list the radar directory: ") + e.what());
    }
    fortran::list_print(out, "OPENED RADAR DIRECTORY");
}

}  // namespace eyewall::first_pass
