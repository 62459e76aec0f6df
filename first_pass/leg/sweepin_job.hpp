// The leg sweep reader's lines of "jobfile_radar" and its flight check.  The first call of
// `sweepin` reads lines 1 to 25 (lines 11 to 18 with a status check), echoes them on the
// report unit and fixes the settings the reader keeps for the run; on the first ray it
// compares the flight id of the data with the job file's.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::leg {

// Settings the first call keeps from "jobfile_radar" for the whole run.
struct JobSettings {
    std::int32_t LUNRT = 0;                  // line 10
    int tape_switch = 0;                     // 1: the tape entry points (LUNRT 7 or more)
    first_pass::CorrectionSets corrections;  // lines 12 to 15, aft (0) and fore (1)
    TimeWindow window;                       // line 18
    float aziin = 0.0f;                      // line 23, compass degrees
    float aziout = 0.0f;
    std::string radarfile;          // line 24, the IRIS directory
    std::int32_t antenna_type = 0;  // line 25; 3 is taken as 2
};

using first_pass::ReportUnit;

// Reads lines 1 to 25 of the job file: the flight id and operator into `area1`, the
// processing settings into `params` (IBST, INOB, NOISE, DBZRS, DBZCOR, DBZSLOPE,
// SWTHRESH, with the fixed HTBB, DBB, IRSW and attenuation switch), the range delays
// into the tape header's RDELCORTA, the rest into the returned settings.  Prints "LUNRT = "
// and the echo lines.  A line 11 to 18 that does not read prints " Bad Input Data" and the
// read's status on the report unit; it and every other unreadable or missing line throws
// InputError naming the file and the line.  A spectral-width threshold of 0 or less or
// above 13 becomes 99.0; IBST and INOB must lie in 0 .. 2048.
JobSettings read_sweep_job(JobFileReader& job, first_pass::FirstPassRecords& records,
                           radar_input::tapeheader& tape, ReportUnit& report);

// The flight check on the first ray of the run: the data's flight id (two-digit year,
// month, day of the ray record and the letter of the aircraft number: 42 'H', 43 'I',
// anything else 'H' after the two aircraft messages) against the first seven characters of
// the job file's, with "flight id on jobfile inconsistent with tape" when they differ.
// Rewrites the ray record's year as two digits.
void check_flight(radar_input::rayheader& ray, std::int32_t aircraft, const std::string& job_id,
                  std::ostream& out);

}  // namespace eyewall::first_pass::leg
