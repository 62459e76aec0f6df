/*
 * Reads the two job files line by line into the records the plot writers use, checking the values
 * that end up in file names and shell commands. Every read goes through require_read, which turns
 * a failed read into an InputError naming the file, the line and the value read.
 * read_profile_plot_job and read_level_plot_job read their lines in file order and print echoes or
 * prompts on out as they go. They return only after every needed line has been read, so a bad line
 * throws before the caller writes anything.
 */
#include "plot_control/plot_job.hpp"

#include <cctype>
#include <cmath>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::plot_control {

namespace {

constexpr std::size_t kFlightIdLength = 8;
constexpr std::size_t kStormNameLength = 12;
constexpr std::size_t kLineLength = 80;
constexpr std::int32_t kMostWholeDegrees = 999;  // three digits

void require_read(const JobFileReader& job, int n, const fortran::ReadResult& r, const char* what) {
    if (!r.ok()) throw InputError(job.describe(n, r) + " (" + what + ")");
}

// Returns true for an empty view, so callers must fix the length first, as is_flight_id does with
// its size test.
bool digits(std::string_view s) {
    for (const char c : s)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

// yymmdd, the aircraft letter, the flight digit.
bool is_flight_id(std::string_view id) {
    // The size test comes first so that substr and id[6] stay in range: "030611H1" passes, while
    // "0306;rm*" fails at its fifth character.
    return id.size() == kFlightIdLength && digits(id.substr(0, 6)) &&
           std::isupper(static_cast<unsigned char>(id[6])) != 0 && digits(id.substr(7, 1));
}

// Line 2 as "(A12)": the storm name of the titles.
std::string read_storm_name(JobFileReader& job) {
    std::string name;
    require_read(job, 2, job.read_formatted(2, "(A12)", {fortran::chars(name, kStormNameLength)}),
                 "storm name");
    return name;
}

void check_hhmm(const JobFileReader& job, int n, std::int32_t hhmm, const char* which) {
    // Only negative values are refused here; the I4 read already keeps a time to at most four
    // digits.
    if (hhmm < 0)
        throw InputError(job.describe(n, {}) + ": the time window's " + which + " time " +
                         std::to_string(hhmm) + " is not a time hhmmss");
}

}  // namespace

std::string read_flight_id(JobFileReader& job) {
    std::string id;
    require_read(job, 1, job.read_formatted(1, "(A8)", {fortran::chars(id, kFlightIdLength)}),
                 "flight id");
    // Trailing blanks are trimmed for the message, so a short id shows as "../x".
    if (!is_flight_id(id))
        throw InputError(job.describe(1, {}) + ": flight id \"" + fortran::trim_right(id) +
                         "\" is not yymmdd, an aircraft letter and a flight digit (such as "
                         "030611H1)");
    return id;
}

HhmmWindow read_hhmm_window(JobFileReader& job, int n) {
    HhmmWindow w;
    // On "153000 163000" the first I4 takes "1530", 3X skips "00 " and the second I4 takes "1630",
    // so the seconds never reach the window.
    require_read(job, n, job.read_formatted(n, "(I4,3X,I4)", {&w.begin, &w.end}),
                 "time window hhmmss hhmmss");
    check_hhmm(job, n, w.begin, "begin");
    check_hhmm(job, n, w.end, "end");
    return w;
}

std::string read_line80(JobFileReader& job, int n) {
    std::string text;
    require_read(job, n, job.read_formatted(n, "(A80)", {fortran::chars(text, kLineLength)}),
                 "text line");
    return text;
}

void require_line(JobFileReader& job, int n) {
    (void)read_line80(job, n);
}

void require_formatted(JobFileReader& job, int n, std::string_view fmt, const char* what) {
    std::int32_t value = 0;
    require_read(job, n, job.read_formatted(n, fmt, {&value}), what);
}

// std::trunc cuts toward zero: 45.7 gives 45, 999.9 gives 999, and 1000.0 fails. The test is
// written negated so that a NaN, which fails both comparisons, is refused too.
std::int32_t whole_degrees(float azimuth, const JobFileReader& job, int n, const char* which) {
    const float whole = std::trunc(azimuth);
    if (!(whole >= 0.0f && whole <= static_cast<float>(kMostWholeDegrees)))
        throw InputError(job.describe(n, {}) + ": leg azimuth " + which + " " +
                         fortran::edit_F(azimuth, 0, 2) +
                         " is not a compass bearing of three digits (0 to 999 degrees)");
    return static_cast<std::int32_t>(whole);
}

ProfilePlotJob read_profile_plot_job(Leg leg, std::ostream& out) {
    JobFileReader job(kJobFileName);
    JobFileReader profile(kProfileJobFileName);
    ProfilePlotJob p;
    p.flight_id = read_flight_id(job);
    p.storm_name = read_storm_name(job);
    p.window = read_hhmm_window(job, 3);
    out << read_line80(job, 4) << '\n';
    require_formatted(job, 5, "(I4)", "centre time");
    for (int n = 6; n <= 22; ++n) out << read_line80(job, n) << '\n';

    require_line(profile, 1);
    require_line(profile, 2);
    p.profile_window = read_hhmm_window(profile, 3);
    for (int n = 4; n <= 22; ++n) p.data_file = read_line80(profile, n);

    fortran::list_print(out, "ENTER LEG NUMBER");
    float aziin = 0.0f;
    float aziout = 0.0f;
    require_read(job, 23, job.read_list(23, {&aziin, &aziout}), "leg azimuths aziin, aziout");
    // Only the chosen leg's azimuth is range-checked; the other is read and dropped.
    p.azimuth = leg == Leg::inbound ? whole_degrees(aziin, job, 23, "aziin")
                                    : whole_degrees(aziout, job, 23, "aziout");
    return p;
}

LevelPlotJob read_level_plot_job(std::ostream& out) {
    JobFileReader job(kJobFileName);
    LevelPlotJob l;
    // Each prompt goes out before the read it heads, so a bad flight id stops the run with just
    // the first prompt printed.
    fortran::list_print(out, "ENTER 8 CHARACTER FLIGHT ID AS YY,MM,DD,HI");
    l.flight_id = read_flight_id(job);
    fortran::list_print(out, "Enter name of xy file");
    fortran::list_print(out, "ENTER STORM NAME");
    l.storm_name = read_storm_name(job);
    l.window = read_hhmm_window(job, 3);
    require_line(job, 4);
    require_formatted(job, 5, "(I4)", "centre time");
    for (int n = 6; n <= 8; ++n) require_line(job, n);
    std::int32_t imax = 0;
    std::int32_t jmax = 0;
    require_read(job, 9, job.read_list(9, {&imax, &jmax, &l.KMAX}), "grid size IMAX, JMAX, KMAX");
    for (int n = 10; n <= 22; ++n) l.data_file = read_line80(job, n);
    return l;
}

}  // namespace eyewall::plot_control
