/*
 * Reads the fixed-field layout: lines cut into kFieldWidth-column fields, kFieldsPerLine to a
 * line. The field text of a record is gathered into a RecordText first and converted afterwards.
 * Readers peek before consuming, so a line that does not fit is left for the caller to inspect.
 * Every error goes through fail, which throws an InputError naming the file and the line.
 */
#include "tools/superob/record_input.hpp"

#include <algorithm>

#include "foundation/errors.hpp"

namespace eyewall::tools::superob {

namespace {

// Fields on line k (from 0) of a record of n fields.
int fields_expected(int n, int k) {
    return std::min(kFieldsPerLine, n - k * kFieldsPerLine);
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

bool is_beam_line(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // Only trailing blanks are dropped, so "AFT " and "AFT" both match, but a leading blank does
    // not.
    return line == "FORE" || line == "AFT";
}

int fields_on_line(std::string_view line) {
    const std::size_t n = line.size();
    // The length must be an exact multiple of the field width: with ten columns, 80 gives 8
    // fields, while 75 or 90 give 0.
    if (n == 0 || n % kFieldWidth != 0 || n > kFieldWidth * kFieldsPerLine) return 0;
    return static_cast<int>(n / kFieldWidth);
}

void RecordInput::fail(long line, const std::string& what) const {
    throw InputError(path() + ", line " + std::to_string(line) + ": " + what);
}

void RecordInput::bad_field(const RecordText& rec, int k, std::string_view what) const {
    fail(rec.line_of(k), std::string(what) + " " + quoted(rec.field(k)) + " does not convert");
}

FileHeader RecordInput::read_header(int count_width, int max_gates) {
    TextLine line;
    if (!lines_.next(line)) throw InputError(path() + ": empty file, a header line expected");
    const std::string_view t = line.text;
    // A line too short to reach a column yields an empty view rather than an out-of-range substr.
    auto column = [&](std::size_t from, std::size_t width) {
        return from < t.size() ? t.substr(from, width) : std::string_view();
    };
    FileHeader h;
    // Columns 0 to 5 hold yymmdd, column 6 is skipped, and the count starts at column 7.
    const bool ok = parse_integer_field(column(0, 2), h.year) &&
                    parse_integer_field(column(2, 2), h.month) &&
                    parse_integer_field(column(4, 2), h.day) &&
                    parse_integer_field(column(7, static_cast<std::size_t>(count_width)), h.gates);
    if (!ok) fail(line.number, "bad header " + quoted(t) + " (yymmdd and the gate count)");
    if (h.gates < 1 || h.gates > max_gates) {
        fail(line.number, "gate count " + std::to_string(h.gates) + " outside 1 to " +
                              std::to_string(max_gates));
    }
    return h;
}

bool RecordInput::read_ranges(int count, std::vector<float>& ranges) {
    RecordText rec;
    // first_line is the next unread line, so error messages point at the first range line.
    rec.clear(lines_.line_number() + 1);
    TextLine line;
    while (rec.count() < count) {
        // A count of 20 expects lines of 8, 8 and 4 ranges.
        const int expected = fields_expected(count, rec.lines);
        // The file ending, or a last line with no newline, returns false without an error;
        // require_ranges turns that into one.
        if (!lines_.next(line) || !line.terminated) return false;
        if (fields_on_line(line.text) != expected) {
            fail(line.number, "a line of " + std::to_string(expected) +
                                  " gate ranges of 10 columns expected, found " +
                                  quoted(line.text));
        }
        rec.fields.append(line.text);
        ++rec.lines;
    }
    // Conversion starts only once every line has the right shape, so a shape error is reported
    // before any bad value.
    ranges.resize(static_cast<std::size_t>(count));
    convert_fields(*this, rec, 0, ranges);
    return true;
}

std::vector<float> RecordInput::require_ranges(int count) {
    std::vector<float> ranges;
    if (!read_ranges(count, ranges)) {
        // The line reported is the last line read before the file ended.
        fail(lines_.line_number(),
             "the file ends inside the gate ranges (" + std::to_string(count) + " expected)");
    }
    return ranges;
}

RecordEnd RecordInput::read_record(int gates, RecordText& rec) {
    const int n = kRayValues + gates;
    rec.clear(lines_.line_number() + 1);
    TextLine line;
    while (rec.count() < n) {
        // end_of_input only when no line of this record has been consumed yet; a record that is
        // partly read becomes truncated.
        if (!lines_.peek(line))
            return rec.lines == 0 ? RecordEnd::end_of_input : RecordEnd::truncated;
        if (!line.terminated) return RecordEnd::truncated;
        // The line is only peeked here, so a beam text or count line stays unread for the caller.
        if (fields_on_line(line.text) != fields_expected(n, rec.lines))
            return RecordEnd::interrupted;
        lines_.next(line);
        rec.fields.append(line.text);
        ++rec.lines;
    }
    return RecordEnd::complete;
}

// Used where the count is not known in advance: it stops at a line that is not whole fields (left
// unread) or right after a shorter line (consumed).
bool RecordInput::read_field_lines(RecordText& rec) {
    TextLine line;
    for (;;) {
        if (!lines_.peek(line) || !line.terminated) return false;
        const int on_line = fields_on_line(line.text);
        if (on_line == 0) return true;
        lines_.next(line);
        rec.fields.append(line.text);
        ++rec.lines;
        if (on_line < kFieldsPerLine) return true;
    }
}

// The span's size sets how many fields are read, starting at field from.
void convert_fields(const RecordInput& in, const RecordText& rec, int from, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int k = from + static_cast<int>(i);
        if (!parse_field(rec.field(k), out[i])) in.bad_field(rec, k, "field");
    }
}

void convert_gates(const RecordInput& in, const RecordText& rec, int from, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int k = from + static_cast<int>(i);
        if (!parse_gate(rec.field(k), out[i])) in.bad_field(rec, k, "gate field");
    }
}

}  // namespace eyewall::tools::superob
