// The ring sweep reader's own state, shared by the files that make up `sweepin`: beside
// the common part (first_pass/common/storm_reader.hpp), the settings kept from the job
// file, the day offset, the per-ray lists and gate heights of the sweep, the ray dumps.  Internal to first_pass/ring.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "first_pass/common/carried_ray.hpp"
#include "first_pass/common/guess_nodes.hpp"
#include "first_pass/common/ray_screen.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_detection.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/ring/sweep_edits.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::ring {

// The ray dumps: aft rays (tilt 0 or less) to "fort.96", fore rays to "fort.97".
inline constexpr const char* kAftRayDump = file_names::kListing96;
inline constexpr const char* kForeRayDump = "fort.97";
// The across-ray unfolding's right-group changes.
inline constexpr const char* kRightChanges = "fort.77";

// Settings the first call keeps from "jobfile_radar" for the whole run.
struct JobSettings {
    std::int32_t LUNRT = 0;                  // line 10
    first_pass::CorrectionSets corrections;  // lines 12 to 15, aft (0) and fore (1)
    TimeWindow window;                       // line 18
    std::string radarfile;                   // line 24, the IRIS directory
    std::int32_t antenna_type = 0;           // line 25; 3 is taken as 2
};

using first_pass::ReportUnit;

// The reader's by-products, written as the run goes and put in place by finish().
struct RayDumps {
    OutputFile aft{kAftRayDump};
    OutputFile fore{kForeRayDump};
    OutputFile right_changes{kRightChanges};
    std::string text;            // the lines of one ray
    std::ostringstream changes;  // the right-group changes of one sweep
};

struct ReaderState final : first_pass::StormReaderState<SweepBuffers, SweepOut> {
    ReaderState(const SweepinSettings& s, first_pass::FirstPassRecords& r, Io& i);

    // The reader's calls (first_pass/common/storm_reader.hpp).
    void read_sweep(SweepBuffers& b, SweepOut& o) override;
    std::vector<OutputFile*> outputs() override;
    void locate(SweepBuffers& b, int column, const first_pass::RayPosition& where,
                std::span<const float> velocity) override;
    void keep_carried(const first_pass::CarriedRay& c, SweepBuffers& b, SweepOut& o) override;

    SweepinSettings settings;
    JobSettings job;
    // 86400 when the window lies wholly after midnight of the data's first day (its times
    // and the centre time are then moved onto the data's scale).
    float day_offset = 0.0f;

    // The ray loop (beside the common one).
    std::int64_t itimecheck = 0;             // last whole second reported before the window
    radar_input::GateArray carried_width{};  // the carried ray's spectral width

    // The gate-by-ray arrays of the sweep, made once the set-up has succeeded (the gate
    // ranges, rdtaiin, are 1000 for gates 1..IBST and gates not yet seen).
    struct SweepArrays {
        Sweep zrsweep{kMaxBins, kMaxRays, 0.0f};  // gate heights, km
        Sweep swidth{kMaxBins, kMaxRays, 0.0f};   // spectral width
        SweepEditWork edit;
    };
    std::unique_ptr<SweepArrays> arrays;
    // Per ray (beside the common raw rotation and VREF): track, heading, corrected rotation.
    std::vector<float> trackstore, headstore;
    std::vector<float> rotation;  // corrected rotation per ray, for the edits

    std::unique_ptr<RayDumps> dumps;

    bool uses_guess() const { return settings.guess != nullptr; }
};

// The three lines of "lastsweep.txt" for a sweep ended by a ray at `time`: the pass
// ("wavenumber 0 pass" or "wavenumber 1 pass" after a blank), the completion line with
// the time rounded to the second, and the processor time `now`.
std::vector<std::string> progress_lines(float time, std::int32_t wavenumber_pass,
                                        const std::tm& now);

// ---- set-up (sweepin_setup.cpp) -------------------------------------------------------

// Reads lines 1 to 25 of the job file: the flight id (whose first six characters must be
// a date) and operator into `area1`, lines 11 to 18 with their checks and echo
// (first_pass/common/sweep_job.hpp), the rest into the returned settings; prints the echo
// lines E1 to E3 on the report unit and "Enter name of radar file".  A missing or
// unreadable line, or LUNRT 7 or more (the tape input, which delivers nothing), throws
// InputError naming the file and the line.
JobSettings read_ring_job(JobFileReader& job, first_pass::FirstPassRecords& records,
                          radar_input::tapeheader& tape, ReportUnit& report);

// Reads the job file, echoes it, opens the radar source, checks the aircraft and the
// flight and positions the data at the start of the window.  On a failure the message
// is printed and an InputError or IoError is thrown.
void set_up_reader(ReaderState& s);

// Reads the next ray with the ring readtape and the run's correction sets.
first_pass::RayStatus read_ray(ReaderState& s);

// The aircraft and flight-id checks on the first ray of the run (prints only; a job
// flight id whose date does not read throws InputError).
void check_flight(radar_input::rayheader& ray, radar_input::tapeheader& tape,
                  const std::string& job_id, std::ostream& out);

}  // namespace eyewall::first_pass::ring
