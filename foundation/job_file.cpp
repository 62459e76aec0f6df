/*
 * Reads and writes the fixed-line job files by describing each line once as a LineLayout. A layout
 * holds the line's read format (or list-directed), the editor's write format, a label for
 * messages, and Targets pointing into a record's fields. The layout() overloads pick a line's
 * layout by record type, sharing common_layout() and storm_grid_layout(). read_line() reads a line
 * through a JobFileReader into those targets and trims the texts. format_line() writes the targets
 * and re-reads the result into a copy, refusing lines that would not read back. JobFileReader
 * buffers lines on demand and refuses non-finite reals after each read.
 */
#include "foundation/job_file.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <type_traits>
#include <variant>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"

namespace eyewall {
namespace {

using fortran::ReadResult;
using fortran::ReadStatus;
using fortran::Target;

// One line of a job file: how the programs usually read it, how the editor writes it and
// the fields it holds.
struct LineLayout {
    const char* read_format;   // nullptr: list-directed
    const char* write_format;  // the editor's
    const char* what;          // the values, for messages
    std::vector<Target> fields;
    std::size_t text_width = 0;  // a text field: the longest text written without loss
    std::size_t read_count = 0;  // the fields read, when fewer than those written (0: all)
};

// The fields a read of the line fills.
fortran::Targets read_targets(const LineLayout& l) {
    const std::size_t n = l.read_count == 0 ? l.fields.size() : l.read_count;
    return fortran::Targets(l.fields.data(), n);
}

// The i2.2 fields pad with zeros, so 9:05:00 is written "090500" and the 3I2 reads take it back
// two digits at a time.
constexpr const char* kWindowWrite = "(3i2.2,1x,3i2.2)";

std::vector<Target> window_fields(TimeWindow& w) {
    // The order matches the descriptors: begin hh, mm, ss, then end hh, mm, ss.
    return {&w.begin.hh, &w.begin.mm, &w.begin.ss, &w.end.hh, &w.end.mm, &w.end.ss};
}

std::vector<Target> correction_angles(BeamCorrections& c) {
    return {&c.AZMCOR, &c.ELCOR, &c.RDELCOR};
}

std::vector<Target> correction_attitude(BeamCorrections& c) {
    return {&c.PCOR, &c.DCOR, &c.RCOR};
}

// Lines 1 to 6 and 10 to 22.
LineLayout common_layout(int n, JobFileCommon& j) {
    switch (n) {
        case 1:
            // text_width 8 makes format_line refuse a flight id longer than the 8 characters that
            // A8 writes.
            return {"(A8)", "(a8)", "flight id", {fortran::chars(j.flight_id, 8)}, 8};
        case 2:
            // The editor writes the first 12 characters; the main programs read 32.
            return {"(A32)", "(A12)", "experiment name", {fortran::chars(j.experiment, 32)}, 32};
        case 3:
            return {"(3I2,X,3I2)", kWindowWrite, "time window", window_fields(j.time_window)};
        case 4:
            // A nullptr read format means list-directed: the values are read by separators, not by
            // column.
            return {nullptr, "(2F8.2)", "storm motion u, v", {&j.storm_u, &j.storm_v}};
        case 5:
            return {"(3I2)",
                    "(3i2.2)",
                    "centre time",
                    {&j.center_time.hh, &j.center_time.mm, &j.center_time.ss}};
        case 6:
            return {nullptr, "(2F10.3)", "origin latitude, longitude", {&j.OLAT, &j.OLON}};
        case 10:
            // A single item under "(3I4)": output stops at the second I4 because the items are
            // used up, so the line holds one 4-wide field.
            return {nullptr, "(3I4)", "radar input unit LUNRT", {&j.LUNRT}};
        case 11:
            return {nullptr, "(3I4)", "IBST, INOB", {&j.IBST, &j.INOB}};
        case 12:
            return {nullptr, "(4F8.2)", "aft AZMCOR, ELCOR, range delay", correction_angles(j.aft)};
        case 13:
            return {nullptr, "(4F8.2)", "aft PCOR, DCOR, RCOR", correction_attitude(j.aft)};
        case 14:
            return {nullptr, "(4F8.2)", "fore AZMCOR, ELCOR, range delay",
                    correction_angles(j.fore)};
        case 15:
            return {nullptr, "(4F8.2)", "fore PCOR, DCOR, RCOR", correction_attitude(j.fore)};
        case 16:
            return {nullptr,
                    "(4F8.2)",
                    "reflectivity settings NOISE, DBZRS, DBZCOR, DBZSLOPE",
                    {&j.NOISE, &j.DBZRS, &j.DBZCOR, &j.DBZSLOPE}};
        case 17:
            return {nullptr, "(4F8.2)", "spectral-width threshold", {&j.SWTHRESH}};
        case 18:
            return {"(3I2,1X,3I2)", kWindowWrite, "sweep time window",
                    window_fields(j.sweep_window)};
        case 19:
            return {nullptr, "(F10.1)", "continuity factor", {&j.FACTZ}};
        case 20:
            return {nullptr, "(2F10.2)", "melting band height, depth", {&j.HTBB, &j.DBB}};
        case 21:
            return {nullptr,
                    "(2F10.2)",
                    "fall-speed reflectivity limits",
                    {&j.dbz_all_ice, &j.dbz_all_water}};
        case 22:
            return {"(A80)", "(A80)", "output wind file", {fortran::chars(j.output_file, 80)}, 80};
        default:
            throw InputError("job file line " + std::to_string(n) + " has no common layout");
    }
}

void check_line_number(int n, int lines) {
    if (n < 1 || n > lines)
        throw InputError("job file line " + std::to_string(n) + " requested: the file has " +
                         std::to_string(lines) + " lines");
}

LineLayout layout(int n, JobFile& j) {
    check_line_number(n, kJobFileLines);
    switch (n) {
        case 7:
            return {nullptr, "(4F8.2)", "grid spacing SX, SY, SZ", {&j.SX, &j.SY, &j.SZ}};
        case 8:
            return {
                nullptr, "(4F8.2)", "grid origin XZ, YZ, ZZ, ROT", {&j.XZ, &j.YZ, &j.ZZ, &j.ROT}};
        case 9:
            return {nullptr, "(3I4)", "grid size IMAX, JMAX, KMAX", {&j.IMAX, &j.JMAX, &j.KMAX}};
        case 23:
            return {nullptr, "(2F10.2)", "leg azimuths aziin, aziout", {&j.aziin, &j.aziout}};
        case 24:
            // The tape's input is the five characters "radar".
            return {"(A80)",
                    j.LUNRT > 5 ? "(A5)" : "(A80)",
                    "radar input name",
                    {fortran::chars(j.radarfile, 80)},
                    j.LUNRT > 5 ? 5u : 80u};
        case 25:
            return {nullptr, "(I1)", "antenna type IFRANCE", {&j.IFRANCE}};
        case 26:
            return {nullptr, "(I2)", "ATCF storm number", {&j.atcf_number}};
        default:
            return common_layout(n, j);
    }
}

// Whether the programs of a storm-centred file read the rotation of line 8: the
// leg-profile programs do; the ring programs read the first three values and skip it.
enum class RotationRead { read, skipped };

// Lines 7 to 9 of the storm-centred files.
LineLayout storm_grid_layout(int n, StormGridLines& g, RotationRead rotation) {
    switch (n) {
        case 7:
            return {nullptr, "(4F8.2)", "grid spacing dr, dtheta, dz", {&g.dr, &g.dtheta, &g.dz}};
        case 8: {
            const bool read = rotation == RotationRead::read;
            return {nullptr,
                    "(4F8.2)",
                    read ? "grid origin rmin, azmin, z0, rotation" : "grid origin rmin, azmin, z0",
                    {&g.rmin, &g.azmin, &g.z0, &g.ROT},
                    0,
                    read ? 0u : 3u};
        }
        case 9:
            return {
                nullptr, "(3I4)", "grid size IRMAX, ITMAX, KMAX", {&g.IRMAX, &g.ITMAX, &g.KMAX}};
        default:
            throw InputError("job file line " + std::to_string(n) + " is not a storm grid line");
    }
}

bool storm_grid_line(int n) {
    return n >= 7 && n <= 9;
}

LineLayout layout(int n, ProfileJobFile& j) {
    check_line_number(n, kProfileJobFileLines);
    if (storm_grid_line(n)) return storm_grid_layout(n, j, RotationRead::read);
    switch (n) {
        case 23:
            return {nullptr, "(I2)", "ATCF storm number", {&j.atcf_number}};
        case 24:
            return {nullptr, "(2F10.2)", "leg azimuths aziin, aziout", {&j.aziin, &j.aziout}};
        default:
            return common_layout(n, j);
    }
}

LineLayout layout(int n, RingJobFile& j) {
    check_line_number(n, kRingJobFileLines);
    if (storm_grid_line(n)) return storm_grid_layout(n, j, RotationRead::skipped);
    return common_layout(n, j);
}

ReadResult read_layout(std::string_view line, const LineLayout& l) {
    // Reads from a string rather than a file and applies no finiteness check; format_line() uses
    // it for its read-back.
    if (l.read_format == nullptr) return fortran::read_list(line, read_targets(l));
    return fortran::read_formatted(line, fortran::Format(l.read_format), read_targets(l));
}

// Texts are kept without their trailing blanks.
void trim_texts(const LineLayout& l) {
    // Runs after failed reads as well, so whatever text a read left is trimmed.
    for (const Target& t : l.fields)
        if (const auto* f = std::get_if<fortran::FixedText>(&t.get()))
            *f->text = fortran::trim_right(*f->text);
}

template <class Job>
ReadResult read_line(JobFileReader& in, int n, Job& job) {
    const LineLayout l = layout(n, job);
    ReadResult r = l.read_format == nullptr
                       ? in.read_list(n, read_targets(l))
                       : in.read_formatted(n, fortran::Format(l.read_format), read_targets(l));
    trim_texts(l);
    // The line's label is appended to the detail, e.g. "... (flight id)", for describe() to show.
    if (!r.ok()) r.detail += std::string(" (") + l.what + ")";
    return r;
}

template <class Job>
Job read_all(const std::filesystem::path& file, int lines) {
    JobFileReader in(file);
    Job job;
    // require() throws at the first failed line; any lines after the last one are never read.
    for (int n = 1; n <= lines; ++n) in.require(n, read_line(in, n, job));
    return job;
}

std::string where(std::string_view name, int n, const LineLayout& l) {
    return std::string(name) + ", line " + std::to_string(n) + " (" + l.what + ")";
}

fortran::Value value_of(const Target& t) {
    return std::visit(
        [](const auto& p) -> fortran::Value {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, fortran::FixedText>)
                return fortran::Value(fortran::fixed_text(*p.text, p.length));
            else
                return fortran::Value(*p);
        },
        t.get());
}

std::string format_values(const LineLayout& l) {
    std::vector<fortran::Value> values;
    for (const Target& t : l.fields) values.push_back(value_of(t));
    return fortran::format(l.write_format, values);
}

// The values of a numeric line as a message shows them: "-10000, 4.25".
std::string listed_values(const LineLayout& l) {
    std::string s;
    for (const Target& t : l.fields) {
        if (!s.empty()) s += ", ";
        std::ostringstream v;
        std::visit(
            [&v](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, fortran::FixedText>)
                    v << '"' << *p.text << '"';
                else if constexpr (std::is_same_v<P, double*>)
                    v << std::setprecision(9) << *p;
                else if constexpr (std::is_same_v<P, float*>)
                    v << std::setprecision(7) << *p;
                else
                    v << *p;
            },
            t.get());
        s += v.str();
    }
    return s;
}

// Line n as the editor writes it, refused when it would not read back as written: a text
// longer than its field or holding a line break, a number too wide for its field
// (asterisks) or filling it so that it runs into the number before.
template <class Job>
std::string format_line(std::string_view name, int n, const Job& job) {
    // layout() needs a non-const record to build its targets, so a copy stands in for the const
    // job.
    Job scratch = job;
    const LineLayout l = layout(n, scratch);
    // Text lines are checked only for length and line breaks and skip the read-back below.
    if (l.text_width > 0) {
        const std::string& text = *std::get<fortran::FixedText>(l.fields.front().get()).text;
        if (text.size() > l.text_width)
            throw InputError(where(name, n, l) + ": \"" + text + "\" is longer than " +
                             std::to_string(l.text_width) + " characters");
        // A line break would split the record into two lines of the file and shift every later
        // line by one.
        if (text.find_first_of("\r\n") != std::string::npos)
            throw InputError(where(name, n, l) + ": the text holds a line break");
        return format_values(l);
    }
    const std::string line = format_values(l);
    Job back = job;
    // The read-back goes into a second copy, leaving the caller's job untouched.
    const LineLayout b = layout(n, back);
    const ReadResult r = read_layout(line, b);
    // The test compares text, not values, so rounding by the format is accepted: 4.256 under F8.2
    // writes "4.26", which reads and rewrites as "4.26". A value filling its whole field, such as
    // -1234.56 after 1.50 in "(2F8.2)", no longer separates from the value before it, so the read
    // fails or the rewrite differs.
    if (!r.ok() || format_values(b) != line)
        throw InputError(where(name, n, l) + ": the values " + listed_values(l) +
                         " do not fit the format " + l.write_format + ": \"" + line + "\"");
    return line;
}

template <class Job>
std::string format_all(std::string_view name, const Job& job, int lines) {
    std::string text;
    for (int n = 1; n <= lines; ++n) {
        text += format_line(name, n, job);
        // Every line, the last included, ends in a newline.
        text += '\n';
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// JobFileReader

JobFileReader::JobFileReader(const std::filesystem::path& file) : in_(file) {}

JobFileReader::JobFileReader(std::istream& in, std::string name) : in_(in, std::move(name)) {}

const std::string* JobFileReader::line(int n) {
    if (n < 1) throw InputError(file_name() + ": line " + std::to_string(n) + " requested");
    std::string text;
    while (static_cast<int>(lines_.size()) < n && in_.next(text)) lines_.push_back(text);
    // The stream has ended, so lines_ now holds every line of the file. A returned pointer stays
    // valid only until a later call buffers more lines.
    if (static_cast<int>(lines_.size()) < n) return nullptr;
    return &lines_[static_cast<std::size_t>(n - 1)];
}

namespace {

ReadResult missing_line(std::size_t lines) {
    ReadResult r;
    r.status = ReadStatus::end_of_file;
    // lines is the buffered count, which at this point equals the number of lines in the file.
    r.detail = "missing: the file ends after line " + std::to_string(lines);
    return r;
}

// A numeric field that is not a finite number (NaN, Inf, or beyond the range of its real)
// is bad input, whatever the line.
ReadResult refuse_non_finite(ReadResult r, fortran::Targets targets) {
    if (!r.ok()) return r;
    std::size_t item = 0;
    for (const fortran::Target& t : targets) {
        ++item;
        // Only the r.items targets the read filled are checked; for example, with 2 items read of
        // 3, the third keeps its earlier value unchecked.
        if (item > static_cast<std::size_t>(r.items)) break;
        double v = 0.0;
        if (const auto* f = std::get_if<float*>(&t.get())) {
            v = **f;
        } else if (const auto* d = std::get_if<double*>(&t.get())) {
            v = **d;
        } else {
            // Integer and text targets are never checked.
            continue;
        }
        if (std::isfinite(v)) continue;
        r.status = ReadStatus::bad_value;
        r.detail = "item " + std::to_string(item) + " is not a finite number";
        return r;
    }
    return r;
}

}  // namespace

ReadResult JobFileReader::read_formatted(int n, const fortran::Format& fmt,
                                         fortran::Targets targets) {
    const std::string* text = line(n);
    if (text == nullptr) return missing_line(lines_.size());
    return refuse_non_finite(fortran::read_formatted(*text, fmt, targets), targets);
}

ReadResult JobFileReader::read_list(int n, fortran::Targets targets) {
    const std::string* text = line(n);
    if (text == nullptr) return missing_line(lines_.size());
    return refuse_non_finite(fortran::read_list(*text, targets), targets);
}

std::string JobFileReader::describe(int n, const ReadResult& r) const {
    std::string s = file_name() + ", line " + std::to_string(n);
    if (r.ok()) return s;
    // Falls back to the status number when the read gave no detail.
    if (r.detail.empty()) return s + ": read failed with status " + std::to_string(r.iostat());
    return s + ": " + r.detail;
}

void JobFileReader::require(int n, const ReadResult& r) const {
    if (!r.ok()) throw InputError(describe(n, r));
}

// ---------------------------------------------------------------------------------------
// Records

ReadResult read_job_line(JobFileReader& in, int n, JobFile& job) {
    return read_line(in, n, job);
}

ReadResult read_job_line(JobFileReader& in, int n, ProfileJobFile& job) {
    return read_line(in, n, job);
}

ReadResult read_job_line(JobFileReader& in, int n, RingJobFile& job) {
    return read_line(in, n, job);
}

JobFile read_job_file(const std::filesystem::path& file) {
    return read_all<JobFile>(file, kJobFileLines);
}

ProfileJobFile read_profile_job_file(const std::filesystem::path& file) {
    return read_all<ProfileJobFile>(file, kProfileJobFileLines);
}

RingJobFile read_ring_job_file(const std::filesystem::path& file) {
    return read_all<RingJobFile>(file, kRingJobFileLines);
}

std::string format_job_file(const JobFile& job, std::string_view name) {
    return format_all(name, job, kJobFileLines);
}

std::string format_job_file(const ProfileJobFile& job, std::string_view name) {
    return format_all(name, job, kProfileJobFileLines);
}

std::string format_job_file(const RingJobFile& job, std::string_view name) {
    return format_all(name, job, kRingJobFileLines);
}

void write_job_file(const std::filesystem::path& file, const JobFile& job) {
    // Every line is formatted and checked before anything is written, so a refused value throws
    // before the file is touched.
    write_file_atomically(file.string(), format_all(file.string(), job, kJobFileLines));
}

void write_job_file(const std::filesystem::path& file, const ProfileJobFile& job) {
    write_file_atomically(file.string(), format_all(file.string(), job, kProfileJobFileLines));
}

void write_job_file(const std::filesystem::path& file, const RingJobFile& job) {
    write_file_atomically(file.string(), format_all(file.string(), job, kRingJobFileLines));
}

}  // namespace eyewall
