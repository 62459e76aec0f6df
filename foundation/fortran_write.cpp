/*
 * Lays out a list of values as the records of a Fortran formatted WRITE. format() hands a parsed
 * FormatSpec and the items to a FormattedWriter. Its run() walks the spec's items through walk(),
 * recursing into groups, and reverts when the format ends with items left. Each data descriptor
 * passes the next item to edit(), which picks the edit routine by descriptor code and value type.
 * put() then writes the result at the current column of the record being built. Finished records
 * collect in records_ and are joined by newlines at the end.
 */
#include "foundation/fortran_write.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::fortran {
namespace {

// The alternative index follows the order of Value::Variant: int64, float, double, bool, then
// string.
const char* type_name(const Value::Variant& v) {
    switch (v.index()) {
        case 0:
            return "INTEGER";
        case 1:
        case 2:
            return "REAL";
        case 3:
            return "LOGICAL";
        default:
            return "CHARACTER";
    }
}

class FormattedWriter {
  public:
    FormattedWriter(const FormatSpec& spec, std::span<const Value> items)
        : spec_(spec), items_(items) {}

    std::string run() {
        // Checked up front: with no data descriptor and reversion to 0, the loop below would never
        // consume an item and never end.
        if (!items_.empty() && !spec_.has_data)
            throw InputError("format " + spec_.source + " has no data edit descriptor for " +
                             std::to_string(items_.size()) + " items");
        std::size_t start = 0;
        std::size_t before = 0;
        // A true return means the format ran out with items still left, so a new record begins and
        // control reverts to spec_.reversion.
        while (walk(spec_.items, start) && next_ < items_.size()) {
            // A pass from the reversion point that consumed no item would repeat forever. start !=
            // 0 exempts the first pass, which began at 0 and may have written only text before
            // reverting.
            if (start == spec_.reversion && next_ == before && start != 0)
                throw InputError("format " + spec_.source +
                                 ": the part it reverts to has no data edit descriptor");
            before = next_;
            new_record();
            start = spec_.reversion;
        }
        std::string out;
        for (const auto& r : records_) out += r + '\n';
        // The last record gets no newline: records "A" and "B" come out as "A\nB".
        return out + record_;
    }

  private:
    const FormatSpec& spec_;
    std::span<const Value> items_;
    // Index into items_ of the next item a data descriptor takes.
    std::size_t next_ = 0;
    std::vector<std::string> records_;
    std::string record_;
    // Column where put() writes next; after X or T it may lie beyond the end of record_.
    std::size_t pos_ = 0;
    // Set by a P item and kept for every later item, across records and reversion, until the next
    // P.
    int scale_ = 0;

    void new_record() {
        records_.push_back(std::move(record_));
        // Brings the moved-from string back to a known empty state before the next record is
        // built.
        record_.clear();
        pos_ = 0;
    }

    void put(const std::string& s) {
        // Blanks fill the gap only when something is actually written past the end, so a trailing
        // X or T leaves no blanks.
        if (pos_ > record_.size()) record_.resize(pos_, ' ');
        // Overwrites from pos_ and extends the record when s runs past its end: record "ABCDE"
        // with pos_ 1 and s "xy" becomes "AxyDE", and pos_ becomes 3.
        record_.replace(pos_, std::min(s.size(), record_.size() - pos_), s);
        pos_ += s.size();
    }

    [[noreturn]] void mismatch(const FormatItem& it, const Value& v) const {
        // The item number is one-based, so it is next_ + 1.
        throw InputError("format " + spec_.source + ": item " + std::to_string(next_ + 1) + " is " +
                         type_name(v.get()) + ", not for the " + std::string(1, it.code) +
                         " edit descriptor");
    }

    // Integers are converted to double; bool and text give nullopt, so edit() falls through to
    // mismatch().
    static std::optional<double> real_of(const Value& v) {
        if (auto p = std::get_if<float>(&v.get())) return *p;
        if (auto p = std::get_if<double>(&v.get())) return *p;
        if (auto p = std::get_if<std::int64_t>(&v.get())) return static_cast<double>(*p);
        return std::nullopt;
    }

    std::string edit(const FormatItem& it, const Value& v) const {
        const auto& var = v.get();
        switch (it.code) {
            case 'I':
                if (auto p = std::get_if<std::int64_t>(&var)) return edit_I(*p, it.w, it.m);
                break;
            case 'F':
                if (auto x = real_of(v)) {
                    // F applies the scale factor itself by multiplying by 10^scale: with 2P, 1.5
                    // is edited as 150.0. E and D instead pass scale_ on to edit_E.
                    double y = scale_ == 0 ? *x : *x * std::pow(10.0, scale_);
                    return edit_F(y, it.w, it.d);
                }
                break;
            case 'E':
            case 'D':
                if (auto x = real_of(v)) return edit_E(*x, it.w, it.d, it.e, it.code, scale_);
                break;
            case 'G':
                if (auto p = std::get_if<float>(&var)) return edit_G(*p, it.w, it.d, it.e, scale_);
                if (auto p = std::get_if<double>(&var)) return edit_G(*p, it.w, it.d, it.e, scale_);
                // For an integer, bool or text, G edits as I, L or A using only the width.
                if (auto p = std::get_if<std::int64_t>(&var)) return edit_I(*p, it.w);
                if (auto p = std::get_if<bool>(&var)) return edit_L(*p, it.w);
                if (auto p = std::get_if<std::string>(&var)) return edit_A(*p, it.w);
                break;
            case 'L':
                if (auto p = std::get_if<bool>(&var)) return edit_L(*p, it.w);
                break;
            case 'A':
                if (auto p = std::get_if<std::string>(&var)) return edit_A(*p, it.w);
                break;
        }
        // Reached by every pairing not returned above, including unknown codes; mismatch() throws,
        // so nothing falls off the end.
        mismatch(it, v);
    }

    // Returns false when output stops (a data descriptor or ':' with no items left).
    bool walk(const std::vector<FormatItem>& list, std::size_t begin) {
        for (std::size_t i = begin; i < list.size(); ++i) {
            const FormatItem& it = list[i];
            switch (it.kind) {
                case FormatItem::Kind::data:
                    // Each repeat takes one item. When none is left, output stops before this
                    // descriptor, with nothing written for it.
                    for (int r = 0; r < it.repeat; ++r) {
                        if (next_ >= items_.size()) return false;
                        put(edit(it, items_[next_]));
                        ++next_;
                    }
                    break;
                case FormatItem::Kind::literal:
                    put(it.text);
                    break;
                case FormatItem::Kind::skip:
                case FormatItem::Kind::tab:
                case FormatItem::Kind::tab_left:
                    pos_ = column_after(it, pos_);
                    break;
                case FormatItem::Kind::slash:
                    for (int r = 0; r < it.count; ++r) new_record();
                    break;
                case FormatItem::Kind::colon:
                    // Stops output only when the items are used up; otherwise it has no effect.
                    if (next_ >= items_.size()) return false;
                    break;
                case FormatItem::Kind::scale:
                    scale_ = it.count;
                    break;
                case FormatItem::Kind::blank_mode:
                    // Has no effect on what is written.
                    break;
                case FormatItem::Kind::group:
                    for (int r = 0; r < it.repeat; ++r)
                        if (!walk(it.children, 0)) return false;
                    break;
            }
        }
        return true;
    }
};

}  // namespace

std::string format(const Format& fmt, std::span<const Value> items) {
    return FormattedWriter(fmt.spec(), items).run();
}

// Parses the format text on every call.
std::string format(std::string_view fmt, std::span<const Value> items) {
    return format(Format(fmt), items);
}

}  // namespace eyewall::fortran
