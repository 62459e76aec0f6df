// The sweep splitters' reading loops (tools/superob/scan_divider.hpp): what the three
// builds share, the marker grammar of the radials file and the elevation rules of the
// edit-file builds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/program.hpp"
#include "tools/superob/record_input.hpp"
#include "tools/superob/scan_divider.hpp"
#include "tools/superob/sweep_file.hpp"
#include "tools/superob/sweep_rays.hpp"

namespace eyewall::tools::superob {

// A closing sweep of fewer rays than this is dropped.
inline constexpr int kFewestRays = 19;

// What every build does: the header and ranges, the conversion of ray records, the date
// of the file names and the writing of a closed sweep.
class SplitterCore {
  public:
    SplitterCore(const ScanDividerBuild& build, Io& io, std::string input);
    virtual ~SplitterCore() = default;
    SplitterCore(const SplitterCore&) = delete;
    SplitterCore& operator=(const SplitterCore&) = delete;

    // Reads the header and the gate ranges into the first sweep (echoed by the builds that
    // print them).
    void read_start();
    // Reads every data record to the end of the file.
    virtual void split() = 0;

  protected:
    // The time field of rec (InputError when it does not convert or is not a number).
    float record_time(const RecordText& rec) const;
    // Converts rec into a new last ray of sweep.
    void add_ray(SweepRays& sweep, const RecordText& rec, float time);
    // The file ended inside a record (or right after a marker): a message, and the loop
    // ends normally.
    void report_end_inside(long line, const char* what);
    // The first sweep boundary corrects the date of day 0.
    void correct_date_once();
    // The stem of a sweep whose first ray is first_time.
    std::string stem(float first_time, int beam) const;
    // Writes rays 0..rays-1 of sweep under stem.
    void write_sweep(const SweepRays& sweep, int rays, const std::string& stem);

    const ScanDividerBuild& build_;
    Io& io_;
    RecordInput in_;
    SweepDate date_;
    bool date_corrected_ = false;
    SweepRays sweep_;   // the sweep being collected
    RecordText rec_;    // the record being read
    std::string text_;  // sweep file text
    std::string line_;  // a printed line
};

// scan_divider: sweep markers, beam texts and gate-spacing change blocks.
class MarkerSplitter : public SplitterCore {
  public:
    using SplitterCore::SplitterCore;
    void split() override;

  private:
    // Each returns false when the file ended (the end has been reported).
    bool writer_order_change(bool record_complete);
    bool change_record_order();
    bool marker_after_change(int gates, const std::vector<float>& ranges);
    bool open_sweep(int gates, const std::vector<float>& ranges);
    bool next_is_beam_line();
    int read_count_line();
    void check_count(long line, int count) const;
    void print_ray(const RecordText& rec, int counter, float time);

    SweepRays opening_;      // the sweep a marker opens, with its first ray
    std::string beam_text_;  // of the sweep being collected
    bool seen_marker_ = false;
    long interrupted_line_ = 0;  // the line that did not fit the record being read
};

// scan_divider_fr and scan_divider_orva: every record is a ray; the elevation and the time
// end the sweeps, the flight track gives the beam.
class ElevationSplitter : public SplitterCore {
  public:
    using SplitterCore::SplitterCore;
    void split() override;

  private:
    void read_rays();
    bool opens_sweep(const RayHead& ray, float elapsed) const;
    void close_sweep(int ray_count, float elapsed);
    int track_beam(int ray_count);
    [[noreturn]] void report_nothing_written();

    float previous_elevation_ = 85.0f;
    float elevation_before_ = 60.0f;  // orva: the elevation of the ray before the previous
    float previous_azimuth_ = 0.0f;   // fr: for its printout
    float timerad1_ = 0.0f;           // the time of the ray that opened the sweep
    struct Position {
        float latitude = 0.0f;
        float longitude = 0.0f;
    };
    std::array<Position, 4> track_{};  // oldest first
    bool track_filled_ = false;
    // What came of the rays: sweeps written, sweeps dropped for their size and their rays,
    // sweep boundaries met and rays read.
    int sweeps_written_ = 0;
    int short_sweeps_ = 0;
    long rays_in_short_sweeps_ = 0;
    int boundaries_ = 0;
    long rays_read_ = 0;
};

}  // namespace eyewall::tools::superob
