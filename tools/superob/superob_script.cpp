/*
 * Writes the flight's driver script from its template. read_script_values takes the date, the
 * aircraft-and-flight code, the time window and the antenna type from the job file, printing the
 * prompts of the questions they answer, and checks every text before any output exists.
 * script_text then copies the template line by line into one string, and script_line replaces the
 * fixed lines. write_script hands that string to write_file_atomically only after the whole
 * template has been read. The two entry points differ only in the SuperobScriptBuild they pass to
 * run_superob_script_build.
 */
#include "tools/superob/superob_script.hpp"

#include <cstdint>
#include <ostream>
#include <string_view>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "tools/superob/text_lines.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

// Every template line is held in a buffer of this width.
constexpr std::size_t kLineWidth = 124;
// Job lines read: the flight id, the experiment, the time window, the antenna type.
constexpr int kFlightLine = 1;
constexpr int kExperimentLine = 2;
constexpr int kWindowLine = 3;
constexpr int kAntennaLine = 25;
// Only type 1 chooses "french"; every other integer, 0 and negatives included, chooses "orva".
constexpr int kFrenchAntenna = 1;

// What the script takes from the job file, each text two characters.
struct ScriptValues {
    std::string year;
    std::string month;
    std::string day;
    std::string code;  // aircraft letter and flight digit
    std::string begin_hour;
    std::string begin_minute;
    std::string end_hour;
    std::string end_minute;
    std::int32_t antenna = 0;
};

// Characters from..from+n-1 (from 0) of a line, blank-padded where the line is shorter.
std::string characters(const std::string& line, std::size_t from, std::size_t n) {
    // A from at or past the end gives an empty string, so substr is never called out of range;
    // characters("0906", 2, 2) is "06", while characters("09", 2, 2) is two blanks.
    std::string s = from < line.size() ? line.substr(from, n) : std::string();
    s.resize(n, ' ');
    return s;
}

// An empty view counts as digits, but the blank padding from characters fails the test, so a short
// flight id or window line is refused here.
bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string whole_line(JobFileReader& job, int n) {
    std::string text;
    // The line is taken as one text field, so the callers can cut it at fixed columns with its
    // blanks kept.
    job.require(n, job.read_formatted(n, "(A)", {&text}));
    return text;
}

void check_flight_id(const JobFileReader& job, const std::string& id, const ScriptValues& v) {
    // Year, month and day are tested together, and only as six digits, not as a calendar date: a
    // month of 13 passes.
    if (!digits(v.year + v.month + v.day)) {
        throw InputError(job.file_name() + ", line " + std::to_string(kFlightLine) +
                         ": the flight id \"" + id +
                         "\" does not begin with the date yymmdd in digits, which goes into " +
                         kSuperobDriverScript);
    }
    // characters always returns two characters, so code[0] and substr(1) are in range; a blank
    // seventh or eighth character fails one of the two tests.
    if (!letter(v.code[0]) || !digits(v.code.substr(1))) {
        throw InputError(job.file_name() + ", line " + std::to_string(kFlightLine) +
                         ": characters 7-8 of the flight id \"" + id +
                         "\" are not an aircraft letter and a flight digit, which go into " +
                         kSuperobDriverScript);
    }
}

void check_window(const JobFileReader& job, const std::string& line, const ScriptValues& v) {
    // Only columns 1-4 and 8-11 are tested; the seconds and the separator are never looked at, so
    // "1200xx 1300yy" passes.
    if (!digits(v.begin_hour + v.begin_minute + v.end_hour + v.end_minute)) {
        throw InputError(job.file_name() + ", line " + std::to_string(kWindowLine) +
                         ": the time window \"" + line +
                         "\" does not hold the begin and end hours and minutes (hhmmss hhmmss) "
                         "in digits, which go into " +
                         kSuperobDriverScript);
    }
}

// The job file's values, with the prompts of the questions they answer.
ScriptValues read_script_values(std::ostream& out) {
    JobFileReader job(kJobFileName);
    ScriptValues v;
    // The prompts go out before the job lines that answer them, in the order of the questions.
    list_print(out, "ENTER DATE (YYMMDD)");
    const std::string id = whole_line(job, kFlightLine);
    v.year = characters(id, 0, 2);
    v.month = characters(id, 2, 2);
    v.day = characters(id, 4, 2);
    v.code = characters(id, 6, 2);
    check_flight_id(job, id, v);
    whole_line(job, kExperimentLine);
    list_print(out, "ENTER START TIME (HHMM)");
    list_print(out, "ENTER END TIME (HHMM)");
    // hh, mm, "ss " (the seconds and the blank), hh, mm, ss.
    const std::string window = whole_line(job, kWindowLine);
    // Fixed columns from 0: hour 0-1, minute 2-3, then, past the begin seconds and a blank, hour
    // 7-8 and minute 9-10.
    v.begin_hour = characters(window, 0, 2);
    v.begin_minute = characters(window, 2, 2);
    v.end_hour = characters(window, 7, 2);
    v.end_minute = characters(window, 9, 2);
    check_window(job, window, v);
    list_print(out, "ORVA or French antenna?");
    job.require(kAntennaLine, job.read_list(kAntennaLine, {&v.antenna}));
    return v;
}

std::string command_end(const SuperobScriptBuild& build, std::int32_t antenna) {
    // The raw_file build ignores the antenna type, although it is still read and printed.
    if (build.command_end == CommandEnd::raw_file) return " $raw_flname";
    return antenna == kFrenchAntenna ? "french $raw_flname" : "orva $raw_flname";
}

// Script line n (from 1) of template line n, held in its buffer.
std::string script_line(int n, const std::string& buffer, const ScriptValues& v,
                        const std::string& end_of_40) {
    switch (n) {
        case 14:
            return buffer.substr(0, 17) + v.year;
        case 15:
            return buffer.substr(0, 17) + v.month;
        case 16:
            return buffer.substr(0, 17) + v.day;
        case 17:
            return buffer.substr(0, 21) + v.begin_hour;
        case 18:
            return buffer.substr(0, 21) + v.begin_minute;
        case 19:
            return buffer.substr(0, 19) + v.end_hour;
        case 20:
            return buffer.substr(0, 19) + v.end_minute;
        case 21:
            return buffer.substr(0, 18) + '"' + v.code + '"';
        case 23:
            return std::string("  export workdir=\"") + kSuperobWorkDirectory + '"';
        case 40:
            return buffer.substr(0, 43) + end_of_40;
        case 69:
            return "EOF";
        default:
            // Every other line keeps all kLineWidth characters, trailing blanks included.
            return buffer;
    }
}

// The script's text from the template's first build.script_lines lines.
std::string script_text(const SuperobScriptBuild& build, const ScriptValues& v, std::ostream& out) {
    TextLines in(build.template_name);
    const std::string end_of_40 = command_end(build, v.antenna);
    std::string text;
    TextLine line;
    for (int n = 1; n <= build.script_lines; ++n) {
        if (!in.next(line)) {
            // A template shorter than script_lines ends the run here, before anything is written,
            // since the text is built in memory first.
            throw InputError(std::string(build.template_name) + ", line " + std::to_string(n) +
                             ": missing: the template ends after line " + std::to_string(n - 1) +
                             " and the script needs " + std::to_string(build.script_lines));
        }
        // Longer template lines are cut to 124 characters and shorter ones padded, so every substr
        // in script_line finds its characters.
        std::string buffer(line.text.substr(0, kLineWidth));
        buffer.resize(kLineWidth, ' ');
        const std::string s = script_line(n, buffer, v, end_of_40);
        if (n == 40) {
            list_print(out, v.antenna);
            out << s << '\n';
        }
        text += s;
        text += '\n';
    }
    return text;
}

int write_script(const SuperobScriptBuild& build, Io& io) {
    const ScriptValues v = read_script_values(io.out);
    // ILENGTH is the character count of the work directory text, printed as a 32-bit integer.
    list_print(io.out, "ILENGTH = ",
               static_cast<std::int32_t>(std::string_view(kSuperobWorkDirectory).size()));
    const std::string text = script_text(build, v, io.out);
    // Reached only after the whole text exists, so a failure above leaves any earlier script file
    // as it was.
    write_file_atomically(kSuperobDriverScript, text);
    return kExitOk;
}

}  // namespace

int run_superob_script_build(const SuperobScriptBuild& build, std::span<const std::string> /*args*/,
                             Io& io) {
    // The arguments are ignored; every value comes from the job file and the template.
    return guarded_run(build.program, io, [&] { return write_script(build, io); });
}

int run_superob_script(std::span<const std::string> args, Io& io) {
    return run_superob_script_build(kSuperobScript, args, io);
}

int run_superob_script_rvp5(std::span<const std::string> args, Io& io) {
    return run_superob_script_build(kSuperobScriptRvp5, args, io);
}

}  // namespace eyewall::tools::superob
