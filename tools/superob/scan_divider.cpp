/*
 * Holds the steps the splitter builds share and the program's run. A run builds the input path
 * from the argument, picks a MarkerSplitter or an ElevationSplitter by the build's sweep boundary,
 * and may record progress with processor-time lines. It then calls read_start, which reads the
 * header, date and ranges, before split. The entry points differ only in the build they pass.
 */
#include "tools/superob/scan_divider.hpp"

#include <cmath>
#include <memory>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"
#include "tools/superob/sweep_splitter.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

// ---- what the builds share -------------------------------------------------------------

SplitterCore::SplitterCore(const ScanDividerBuild& build, Io& io, std::string input)
    : build_(build), io_(io), in_(std::move(input)) {}

// Must precede split: it sets date_ and the gate count and ranges of the first sweep.
void SplitterCore::read_start() {
    const FileHeader h = in_.read_header(build_.count_width, build_.gates_held);
    if (h.month < 1 || h.month > 12 || h.day < 0 || h.day > 31) {
        in_.fail(1, "bad date in the header: month " + std::to_string(h.month) + ", day " +
                        std::to_string(h.day));
    }
    date_ = {h.year, h.month, h.day};
    const std::vector<float> ranges = in_.require_ranges(h.gates);
    sweep_.reset(h.gates, ranges);
    // The scan_divider_fr printout skips the echo of the header and ranges.
    if (build_.printout == Printout::scan_divider_fr) return;
    list_print(io_.out, h.year, h.month, h.day, h.gates);
    text_.clear();
    {
        // lines is scoped so that it is destroyed before text_ is printed.
        FieldLines lines(text_);
        lines.add(std::span<const float>(ranges));
    }
    io_.out << text_;
}

float SplitterCore::record_time(const RecordText& rec) const {
    float t = 0.0f;
    if (!parse_field(rec.field(0), t)) in_.bad_field(rec, 0, "time field");
    // Rejecting non-finite times keeps the time classification comparisons meaningful.
    if (!std::isfinite(t)) in_.bad_field(rec, 0, "time field (not a number)");
    return t;
}

void SplitterCore::add_ray(SweepRays& sweep, const RecordText& rec, float time) {
    RayHead h;
    h.time = time;
    float angles[3];
    // Latitude and longitude are parsed one by one so that the error names the field; fields 3 to
    // 5 hold altitude, azimuth and elevation, and the gates start at field 6.
    if (!parse_field(rec.field(1), h.latitude)) in_.bad_field(rec, 1, "latitude field");
    if (!parse_field(rec.field(2), h.longitude)) in_.bad_field(rec, 2, "longitude field");
    convert_fields(in_, rec, 3, angles);
    h.altitude = angles[0];
    h.azimuth = angles[1];
    h.elevation = angles[2];
    convert_gates(in_, rec, kRayValues, sweep.add(h));
}

// Reports without throwing; callers then return false to end the split.
void SplitterCore::report_end_inside(long line, const char* what) {
    list_print(io_.out, in_.path() + ", line " + std::to_string(line) + ": the input ends " + what +
                            "; the partial record is not used");
}

void SplitterCore::correct_date_once() {
    // The date is corrected at the first sweep close only, and later calls leave it as it is.
    if (date_corrected_) return;
    date_ = corrected_date(date_);
    date_corrected_ = true;
}

std::string SplitterCore::stem(float first_time, int beam) const {
    return sweep_stem(date_, name_clock(first_time), beam);
}

void SplitterCore::write_sweep(const SweepRays& sweep, int rays, const std::string& name) {
    write_sweep_file(sweep_file_path(date_, name), {date_, build_.count_width}, sweep, rays, text_);
}

// ---- the run ----------------------------------------------------------------------------

namespace {

std::string processor_time_line(const WallClock& c) {
    // Three two-digit, zero-padded numbers: 9, 5 and 3 print as "090503".
    static const fortran::Format kLine("('PROCESSOR TIME IS ',3I2.2,' on ',A)");
    return fortran::format(kLine, {c.hour, c.minute, c.second, c.date});
}

void write_progress(const std::string& first, const std::string& second,
                    const std::string& processor) {
    // Three lines: the two messages, then the processor-time line.
    write_file_atomically(
        std::string(file_names::kSuperobProgressFile),
        fortran::list_line(first) + "\n" + fortran::list_line(second) + "\n" + processor + "\n");
}

std::unique_ptr<SplitterCore> make_splitter(const ScanDividerBuild& build, Io& io,
                                            const std::string& input) {
    if (build.boundary == SweepBoundary::markers) {
        return std::make_unique<MarkerSplitter>(build, io, input);
    }
    return std::make_unique<ElevationSplitter>(build, io, input);
}

int split_file(const ScanDividerBuild& build, const std::string& argument, Io& io,
               const ClockSource& clock) {
    // The argument is trimmed on the right, so trailing blanks do not enter the path.
    const std::string input = std::string(file_names::kSuperobRawDirectory) +
                              fortran::trim_right(argument) +
                              std::string(file_names::kSuperobRawExtension);
    // The input is opened here, so a missing file fails before any progress file is written.
    std::unique_ptr<SplitterCore> splitter = make_splitter(build, io, input);
    if (build.progress_file) {
        const std::string processor = processor_time_line(clock());
        write_progress("superobing beginning", "starting scan_divider", processor);
        list_print(io.out, "starting scan_divider");
        io.out << processor << '\n';
    }
    // read_start must run before split.
    splitter->read_start();
    splitter->split();
    if (build.progress_file) {
        const std::string processor = processor_time_line(clock());
        write_progress("finished splitting sweeps", "superobing continues", processor);
        io.out << processor << '\n';
    }
    return kExitOk;
}

}  // namespace

int run_sweep_splitter(const ScanDividerBuild& build, std::span<const std::string> args, Io& io,
                       const ClockSource& clock) {
    return guarded_run(build.program, io, [&] {
        if (args.empty()) {
            // Without an argument this prints usage and returns kExitInput; any further arguments
            // are ignored.
            list_print(io.out, "usage: ray_pruner 030611I1_1401_1441_radials");
            return kExitInput;
        }
        return split_file(build, args[0], io, clock);
    });
}

// The three entry points differ only in the build constants they pass, each with the wall clock.
int run_scan_divider(std::span<const std::string> args, Io& io) {
    return run_sweep_splitter(kScanDivider, args, io, wall_clock_now);
}

int run_scan_divider_fr(std::span<const std::string> args, Io& io) {
    return run_sweep_splitter(kScanDividerFr, args, io, wall_clock_now);
}

int run_scan_divider_orva(std::span<const std::string> args, Io& io) {
    return run_sweep_splitter(kScanDividerOrva, args, io, wall_clock_now);
}

}  // namespace eyewall::tools::superob
