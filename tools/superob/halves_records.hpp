// The records that superob_halves splits: the lines of a ".so" file of superob_maker (or of
// several joined into one) and their random order.
//
//   input  (".so")                   I4,4I2,8F12.3   108 columns: year, month, day, hour,
//                                                    minute (blanks in these fields are
//                                                    ignored), then latitude, longitude,
//                                                    altitude, azimuth, elevation, gate
//                                                    range, mean radial velocity, rotation
//                                                    angle
//   output (".so_ver", ".so_ass")    I4,4I2.2,8F10.3  92 columns: the same values, the
//                                                    reals two columns narrower
//
// A record whose values the narrower layout cannot hold (a month, day, hour or minute
// outside 0..99, a real of 1e6 or more, or -1e5 or less) would lose them to asterisks and
// is refused, as is a line of another shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/superob/text_lines.hpp"

namespace eyewall::tools::superob {

inline constexpr int kSuperobInputColumns = 4 + 4 * 2 + 8 * 12;  // 108
inline constexpr int kSuperobHalfColumns = 4 + 4 * 2 + 8 * 10;   // 92

// Year, month, day, hour and minute of a record.
struct SuperobStamp {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    bool operator==(const SuperobStamp&) const = default;
};

// The records of one input, each already laid out for the halves.
class SuperobRecords {
  public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Record k (from 0) in the halves' layout, its newline included.
    std::string_view half_line(std::size_t k) const {
        return std::string_view(text_).substr(k * kLineBytes, kLineBytes);
    }
    const SuperobStamp& first_stamp() const { return first_; }
    const SuperobStamp& last_stamp() const { return last_; }

    // Room for this many records.
    void reserve(std::size_t records) { text_.reserve(records * kLineBytes); }
    // Takes the next line of the input (its number for messages); InputError naming the
    // file and the line when it is not a record or a value does not fit the halves.
    void add(std::string_view line, long number, const std::string& file);

  private:
    static constexpr std::size_t kLineBytes = kSuperobHalfColumns + 1;
    std::string text_;
    std::size_t count_ = 0;
    SuperobStamp first_;
    SuperobStamp last_;
};

// Every record of an open input, to its end.
SuperobRecords read_superob_records(TextLines& in);

// The records' order: for n records, n values uniform on [0, 1) drawn in record order from
// a generator started at the same fixed seed on every run, and the record numbers (from 0)
// by increasing value, the earlier record first on equal values: the order that taking the
// smallest value left, n times, gives.  order_by_value sorts any values (O(n log n));
// random_order sorts the generator's own in linear time.
std::vector<float> random_values(std::size_t n);
std::vector<std::int32_t> order_by_value(std::span<const float> values);
std::vector<std::int32_t> random_order(std::size_t n);

}  // namespace eyewall::tools::superob
