// The text layout shared by the radials file, the edit file and the sweep files: a header
// line (date and gate count), the gate ranges, then data records of the ray shape, every
// value in ten columns, eight to a line:
//
//   yymmdd nnnn                      header: 3I2, a blank, the count in 4 (or 3) columns
//   r1 ... r8 / ... / rn             gate ranges, km
//   t lat lon alt az el v1 v2 /      a data record: six ray values and one value per
//   v3 ... v10 / ... / vn            gate, continued on as many lines as it needs
//
// Every line of a record must have the shape the record's length gives it (eight fields,
// the last line the rest): a line of another shape means that the file and the gate count
// in force disagree, which would shift every value after it.  The radials file also
// carries lines of other kinds between records: the beam text ("FORE", "AFT ") and a
// count line; they end a record being read.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/superob/fixed_fields.hpp"
#include "tools/superob/text_lines.hpp"

namespace eyewall::tools::superob {

// Six values lead every data record.
inline constexpr int kRayValues = 6;

struct FileHeader {
    int year = 0;  // two digits
    int month = 0;
    int day = 0;
    int gates = 0;
};

// The fields of one data record, in one text.
struct RecordText {
    std::string fields;   // kFieldWidth columns per field
    long first_line = 0;  // the line its first field stands on
    int lines = 0;        // lines read into it

    int count() const { return static_cast<int>(fields.size()) / kFieldWidth; }
    std::string_view field(int k) const {
        return std::string_view(fields).substr(static_cast<std::size_t>(k * kFieldWidth),
                                               kFieldWidth);
    }
    // The line that field k (from 0) stands on.
    long line_of(int k) const { return first_line + k / kFieldsPerLine; }
    void clear(long line) {
        fields.clear();
        first_line = line;
        lines = 0;
    }
};

enum class RecordEnd {
    complete,      // every field read
    end_of_input,  // the file ended before the record's first line
    truncated,     // the file ended inside the record (or its last line has no newline)
    interrupted,   // the next line does not fit the record; it is left unread
};

// A line of the beam text: "FORE" or "AFT " (trailing blanks do not matter).
bool is_beam_line(std::string_view line);
// A line of whole fields: 1 to 8 fields of kFieldWidth columns.
int fields_on_line(std::string_view line);  // 0 when it is not such a line

class RecordInput {
  public:
    // Opens an existing file; IoError naming it when it cannot be opened.
    explicit RecordInput(std::string path) : lines_(std::move(path)) {}

    const std::string& path() const { return lines_.path(); }
    TextLines& lines() { return lines_; }

    // The header line: 3I2, then the gate count in columns 8 to 7 + count_width.  A
    // missing or bad header, or a gate count outside 1..max_gates, is an InputError.
    FileHeader read_header(int count_width, int max_gates);
    // `count` gate ranges, eight to a line, into ranges; false when the file ends before
    // the last of them.  A line of another shape is an InputError.
    bool read_ranges(int count, std::vector<float>& ranges);
    // The same where the ranges must be there (InputError when the file ends).
    std::vector<float> require_ranges(int count);

    // A data record of kRayValues + gates fields into rec.
    RecordEnd read_record(int gates, RecordText& rec);
    // Lines of fields (eight on every line but the last), appended to rec, up to the
    // first line that is not a line of fields or that follows a shorter line.  Returns
    // false when the file ends (or ends without a newline) before such a line.
    bool read_field_lines(RecordText& rec);

    // "<file>, line <n>: <what>" as an InputError.
    [[noreturn]] void fail(long line, const std::string& what) const;
    // The same for a field that does not convert.
    [[noreturn]] void bad_field(const RecordText& rec, int k, std::string_view what) const;

  private:
    TextLines lines_;
};

// Values of fields from..from+n-1 of rec into out (InputError naming the field when one
// does not convert).
void convert_fields(const RecordInput& in, const RecordText& rec, int from, std::span<float> out);
// Gate fields: the missing texts give kMissingGate.
void convert_gates(const RecordInput& in, const RecordText& rec, int from, std::span<float> out);

}  // namespace eyewall::tools::superob
