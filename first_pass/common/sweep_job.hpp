// What both sweep readers do alike at their set-up: open "jobfile_radar" with its own
// message, read lines 11 to 18, each with a status check and an echo on the report unit,
// take the sweep time window in seconds of day, and open the radar source.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

// Opens "jobfile_radar" in the current directory.  When it cannot be opened, prints
// " Error Opening Input File: " with the 80-character name and "IERR= " with the system's
// error number on lpr and throws the IoError.
std::unique_ptr<JobFileReader> open_sweep_job(std::ostream& lpr);

// Lines first to last, read without a check, must still be present and well formed (each
// read as "(A1)"; InputError naming the file and the line otherwise).
void require_lines(JobFileReader& job, int first, int last);

// The report unit of the storm-centred readers: the stream the job-file echo goes to.  It
// starts as standard error (`lpr` 0) and becomes standard output once lines 1 to 9 have
// been read (`lpr` 6).
struct ReportUnit {
    Io& io;
    std::ostream* lpr;
    explicit ReportUnit(Io& i) : io(i), lpr(&i.err) {}
};

// How a reader reports an unreadable line among those it reads without an echo: the leg
// reader as plain reads ("missing: the file ends after line N" for a line that is not
// there), the Cartesian reader through the job-file layout (a missing line 3 to 9 is a
// "missing line"; lines 23 and 25 name what they hold after the fault).
enum class LineMessages { leg, cartesian };

// Lines 1 to 10 as every sweep reader reads them: the flight id and the operator (into
// `area1` as well), lines 3 to 9 (which must be there), and the radar unit LUNRT.  The report
// unit lpr becomes out (`lpr` 6) once line 9 has been passed.
struct ReaderJobHead {
    std::string fltid;       // line 1, "(A8)"
    std::string name;        // line 2, "(A12)"
    std::int32_t LUNRT = 0;  // line 10
    int tape_switch = 0;     // 1: LUNRT 7 or more selects the tape entry points
};
ReaderJobHead read_reader_head(JobFileReader& job, area1& area, std::ostream*& lpr,
                               std::ostream& out, LineMessages messages);

// The storm-centred readers' echo of the head on lpr: "TELM program to write doppler on
// disc: " with the job file's name, the date, name, printer and tape unit, then the fixed
// settings (iram 'N', WD 0, WS 1) with "IUNFOLDFLAG= ", WD and WS.
void print_reader_head(const ReaderJobHead& head, area1& area, const params& par,
                       std::ostream& lpr);

// Lines 23 to 25 as every sweep reader reads them.
struct ReaderJobTail {
    float aziin = 0.0f;        // line 23: leg azimuths, compass degrees
    float aziout = 0.0f;       //
    std::string radarfile;     // line 24, "(A80)" without its trailing blanks
    std::int32_t IFRANCE = 0;  // line 25: the antenna type as read
};
ReaderJobTail read_reader_tail(JobFileReader& job, LineMessages messages);

// What lines 11 to 18 give besides the records.
struct SweepJobLines {
    CorrectionSets corrections;  // lines 12 to 15: aft (0) and fore (1)
    TimeWindow window;           // line 18, the sweep time window
};

// Reads lines 11 to 18 and echoes each on lpr:
//   11 IBST, INOB into `params` (each 0 .. 2048, else InputError naming the line);
//   12 to 15 the aft and fore angle and attitude corrections (the range delays into the
//      tape header's RDELCORTA, the fore one last);
//   16 NOISE, DBZRS, DBZCOR, DBZSLOPE; 17 SWTHRESH (0 or less, or above 13, becomes
//      99.0), then the fixed VT 'N', HTBB 5.5 (echoed, then -99.0), DBB 2.0, IRSW 0 and the
//      attenuation switch off;
//   18 the sweep time window.
// A line that does not read prints " Bad Input Data" and the read's status on lpr and
// throws InputError naming the file and the line.
SweepJobLines read_sweep_job_lines(JobFileReader& job, FirstPassRecords& records,
                                   radar_input::tapeheader& tape, std::ostream& lpr);

// tbeg and tend of `area1` from the window, seconds of day; an end before the start lies
// on the next day (+86400), as the ray times after midnight do.
void set_sweep_window(const TimeWindow& window, area1& area);

// The radar source: LUNRT 7 or more selects the tape entry points (`tapeopen`, and
// `tapecontrol` backing up two files), which read nothing; otherwise the IRIS directory
// (radar unit `lunr` 80), listed by the reader.  The listing's status is not looked at: a
// directory that cannot be listed fails the start-time search.  Prints "OPENED RADAR
// DIRECTORY" for the directory.
void open_radar_source(std::int32_t LUNRT, const std::string& directory, area1& area,
                       radar_input::IrisReader& iris, radar_input::RayRecords& rays,
                       std::ostream& out);

}  // namespace eyewall::first_pass
