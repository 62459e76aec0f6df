// scan_divider's reading of the radials file.  Data records are told apart by their time
// field:
//
//   0 or more, or exactly -2    a ray record
//   between -2 and 0            a gate-spacing change record: then a count line (the new
//                               gate count) and the new gate ranges
//   below -2                    a sweep marker: then the beam text ("FORE" or "AFT ") and
//                               the first ray of the new sweep
//
// xyz_gridder's sweep reader writes a change of the gate spacing in another order: the new
// ranges right after the last ray, the beam text "FORE", the change record and the count
// line.  A beam text met where a record should go on (or right after a ray record) tells
// that the lines since the last ray were the new ranges.  In either order the next record
// must be the sweep marker that opens the first sweep with the new gates.
#include <ostream>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "tools/superob/sweep_splitter.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

bool is_ray_time(float t) {
    return t >= 0.0f || t == -2.0f;
}

bool is_change_time(float t) {
    return t > -2.0f && t < 0.0f;
}

}  // namespace

void MarkerSplitter::split() {
    for (;;) {
        const RecordEnd end = in_.read_record(sweep_.gates(), rec_);
        if (end == RecordEnd::end_of_input) return;
        if (end == RecordEnd::truncated)
            return report_end_inside(rec_.first_line, "inside a data record");
        if (end == RecordEnd::interrupted) {
            interrupted_line_ = in_.lines().line_number() + 1;
            if (!writer_order_change(false)) return;
            continue;
        }
        const float t = record_time(rec_);
        if (is_ray_time(t)) {
            if (next_is_beam_line()) {
                if (!writer_order_change(true)) return;
                continue;
            }
            if (!seen_marker_)
                in_.fail(rec_.first_line, "a sweep marker expected before the first ray");
            print_ray(rec_, sweep_.rays() + 1, t);
            add_ray(sweep_, rec_, t);
        } else if (is_change_time(t)) {
            if (!change_record_order()) return;
        } else if (!open_sweep(sweep_.gates(), std::vector<float>(sweep_.ranges().begin(),
                                                                  sweep_.ranges().end()))) {
            return;
        }
    }
}

bool MarkerSplitter::next_is_beam_line() {
    if (!build_.change_blocks) return false;
    TextLine line;
    return in_.lines().peek(line) && is_beam_line(line.text);
}

void MarkerSplitter::check_count(long line, int count) const {
    if (count < 1 || count > build_.gates_held) {
        in_.fail(line, "gate count " + std::to_string(count) + " outside 1 to " +
                           std::to_string(build_.gates_held));
    }
}

// The count line of a change block; -1 when the file ends before it.
int MarkerSplitter::read_count_line() {
    TextLine line;
    if (!in_.lines().next(line) || !line.terminated) return -1;
    int count = 0;
    if (!parse_integer_field(line.text, count) ||
        line.text.find_first_not_of(' ') == std::string_view::npos) {
        in_.fail(line.number, "a line with the new gate count expected, found \"" +
                                  std::string(line.text) + "\"");
    }
    check_count(line.number, count);
    return count;
}

// The change in the order xyz_gridder writes it.  rec_ holds the lines read since the last
// ray: a whole record of the ray shape followed by the beam text, or the first lines of a
// record up to a line that did not fit it.
bool MarkerSplitter::writer_order_change(bool record_complete) {
    if (!build_.change_blocks) {
        in_.fail(interrupted_line_, "a line of " + std::to_string(kRayValues + sweep_.gates()) +
                                        " fields expected for the record from line " +
                                        std::to_string(rec_.first_line));
    }
    RecordText ranges = rec_;
    if (!record_complete && !in_.read_field_lines(ranges)) {
        report_end_inside(ranges.first_line, "inside a data record");
        return false;
    }
    TextLine line;
    if (!in_.lines().peek(line)) {
        report_end_inside(ranges.first_line, "inside a data record");
        return false;
    }
    if (!is_beam_line(line.text)) {
        const long at = record_complete ? line.number : interrupted_line_;
        in_.fail(at, "a line that does not fit the record of " +
                         std::to_string(kRayValues + sweep_.gates()) + " fields from line " +
                         std::to_string(ranges.first_line));
    }
    in_.lines().next(line);
    // The change record, up to the count line.
    RecordText change;
    change.clear(line.number + 1);
    if (!in_.read_field_lines(change)) {
        report_end_inside(change.first_line, "inside a gate-spacing change record");
        return false;
    }
    if (change.count() == 0 || !is_change_time(record_time(change))) {
        in_.fail(change.first_line,
                 "a gate-spacing change record (time between -2 and 0) expected after the beam "
                 "text of line " +
                     std::to_string(line.number));
    }
    const long count_line = in_.lines().line_number() + 1;
    const int count = read_count_line();
    if (count < 0) {
        report_end_inside(count_line, "before the new gate count");
        return false;
    }
    if (ranges.count() != count) {
        in_.fail(count_line, "the new gate count " + std::to_string(count) +
                                 " disagrees with the " + std::to_string(ranges.count()) +
                                 " gate ranges from line " + std::to_string(ranges.first_line));
    }
    if (change.count() != kRayValues + count) {
        in_.fail(count_line, "the new gate count " + std::to_string(count) +
                                 " disagrees with the change record from line " +
                                 std::to_string(change.first_line) + ", which holds " +
                                 std::to_string(change.count() - kRayValues) + " gate values");
    }
    std::vector<float> values(static_cast<std::size_t>(count));
    convert_fields(in_, ranges, 0, values);
    return marker_after_change(count, values);
}

// The change in the order: change record (in rec_), count line, new ranges.
bool MarkerSplitter::change_record_order() {
    const long count_line = in_.lines().line_number() + 1;
    const int count = read_count_line();
    if (count < 0) {
        report_end_inside(count_line, "before the new gate count");
        return false;
    }
    std::vector<float> ranges;
    if (!in_.read_ranges(count, ranges)) {
        report_end_inside(count_line + 1, "inside the new gate ranges");
        return false;
    }
    return marker_after_change(count, ranges);
}

bool MarkerSplitter::marker_after_change(int gates, const std::vector<float>& ranges) {
    const RecordEnd end = in_.read_record(gates, rec_);
    if (end == RecordEnd::end_of_input || end == RecordEnd::truncated) {
        report_end_inside(rec_.first_line, "before the sweep marker after a gate-spacing change");
        return false;
    }
    if (end == RecordEnd::interrupted || record_time(rec_) >= -2.0f) {
        in_.fail(rec_.first_line, "a sweep marker record of " + std::to_string(gates) +
                                      " gates expected after the gate-spacing change");
    }
    return open_sweep(gates, ranges);
}

// A sweep marker (read into rec_) opens a sweep of these gates: the beam text, then its
// first ray, which closes the sweep collected so far.
bool MarkerSplitter::open_sweep(int gates, const std::vector<float>& ranges) {
    const long marker_line = rec_.first_line;
    TextLine line;
    if (!in_.lines().peek(line)) {
        report_end_inside(marker_line, "after a sweep marker");
        return false;
    }
    std::string beam = "    ";
    if (is_beam_line(line.text)) {
        beam = fortran::fixed_text(line.text, 4);
        in_.lines().next(line);
    } else {
        list_print(io_.out,
                   in_.path() + ", line " + std::to_string(marker_line) +
                       ": no beam text after the sweep marker; the sweep's beam digit is 0");
    }
    const RecordEnd end = in_.read_record(gates, rec_);
    if (end == RecordEnd::end_of_input || end == RecordEnd::truncated) {
        report_end_inside(rec_.first_line, "before the first ray of a sweep");
        return false;
    }
    if (end == RecordEnd::interrupted) {
        in_.fail(in_.lines().line_number() + 1,
                 "the first ray record of the sweep of line " + std::to_string(marker_line) + " (" +
                     std::to_string(kRayValues + gates) + " fields) expected");
    }
    const float t = record_time(rec_);
    if (!is_ray_time(t)) {
        in_.fail(rec_.first_line, "a ray record expected after the sweep marker of line " +
                                      std::to_string(marker_line));
    }
    print_ray(rec_, sweep_.rays() + 1, t);
    opening_.reset(gates, ranges);
    add_ray(opening_, rec_, t);

    // The sweep collected so far closes.
    correct_date_once();
    if (sweep_.rays() >= kFewestRays) {
        const int iwrite = beam_text_ == "FORE" ? 1 : 0;
        const std::string name = stem(sweep_.head(0).time, iwrite);
        list_print(io_.out, beam_text_);
        list_print(io_.out, "iwrite = ", iwrite);
        list_print(io_.out, name);
        write_sweep(sweep_, sweep_.rays(), name);
    }
    std::swap(sweep_, opening_);
    beam_text_ = beam;
    seen_marker_ = true;
    return true;
}

// The ray's six fields as read, then its number in the sweep and its time.
void MarkerSplitter::print_ray(const RecordText& rec, int counter, float time) {
    line_.assign(rec.fields, 0, static_cast<std::size_t>(kRayValues * kFieldWidth));
    line_ += '\n';
    fortran::append_edit_I(line_, counter, 4);
    fortran::append_edit_F(line_, time, 10, 3);
    line_ += '\n';
    io_.out << line_;
}

}  // namespace eyewall::tools::superob
