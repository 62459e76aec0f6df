// What both sweep readers do alike with "jobfile_radar": open it with its own message, and
// read lines 11 to 18, each with a status check and an echo on the report unit.
#pragma once

#include <memory>
#include <ostream>

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "foundation/job_file.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

// Opens "jobfile_radar" in the current directory.  When it cannot be opened, prints
// " Error Opening Input File: " with the 80-character name and "IERR= " with the system's
// error number on lpr and throws the IoError.
std::unique_ptr<JobFileReader> open_sweep_job(std::ostream& lpr);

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

}  // namespace eyewall::first_pass
