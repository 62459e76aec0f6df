/*
 * Checks super-observation lines in the layout I4,4I2,8F12.3 and rewrites each into the halves'
 * narrower layout in one growing text: I4, four zero-filled two-digit fields and eight F10.3
 * fields. It also keeps the record count and the first and last stamps. A refused line throws
 * InputError naming the file and line, after the text is cut back to the records already accepted.
 * Random numbers come from a Mersenne Twister with a fixed seed. random_order(n) gives the same
 * order as order_by_value(random_values(n)), ties included, without a comparison sort.
 */
#include "tools/superob/halves_records.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <utility>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "tools/superob/fixed_fields.hpp"

namespace eyewall::tools::superob {

namespace {

constexpr std::size_t kInputWidth = 12;  // of the reals read
constexpr int kHalfWidth = 10;           // of the reals written
constexpr int kDecimals = 3;
constexpr int kReals = 8;
// The seed of every run: a given input splits the same way each time.
constexpr std::uint32_t kSeed = 20030611u;

// Indexed like the fields they name, and used only in refusal messages.
const char* const kStampNames[] = {"year", "month", "day", "hour", "minute"};
const char* const kRealNames[] = {"latitude",  "longitude",  "altitude",        "azimuth",
                                  "elevation", "gate range", "radial velocity", "rotation angle"};

[[noreturn]] void refuse(const std::string& file, long number, const std::string& what) {
    throw InputError(file + ", line " + std::to_string(number) + ": " + what);
}

// Fields sit at columns 1-4, 5-6, 7-8, 9-10 and 11-12, so "200908231150" reads as 2009, 8, 23, 11,
// 50. The year is only checked as an integer; the other four must also lie in 0..99.
SuperobStamp read_stamp(std::string_view line, long number, const std::string& file) {
    static constexpr std::array<std::pair<std::size_t, std::size_t>, 5> kFields = {
        {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}}};
    std::array<int, 5> v{};
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const std::string_view field = line.substr(kFields[k].first, kFields[k].second);
        if (!parse_integer_field(field, v[k])) {
            refuse(file, number,
                   std::string("the ") + kStampNames[k] + " \"" + std::string(field) +
                       "\" (columns " + std::to_string(kFields[k].first + 1) + "-" +
                       std::to_string(kFields[k].first + kFields[k].second) +
                       ") is not an integer");
        }
        // The halves write these fields as two zero-filled digits.
        if (k > 0 && (v[k] < 0 || v[k] > 99)) {
            refuse(file, number,
                   std::string("the ") + kStampNames[k] + " " + std::to_string(v[k]) +
                       " does not fit the halves' two-digit field");
        }
    }
    return {v[0], v[1], v[2], v[3], v[4]};
}

// Correct only for 0..99, which read_stamp enforces: 7 gives "07" and 45 gives "45".
void append_two_digits(std::string& out, std::int32_t v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

}  // namespace

void SuperobRecords::add(std::string_view line, long number, const std::string& file) {
    const std::size_t width = static_cast<std::size_t>(kSuperobInputColumns);
    // Shorter lines are refused. Longer ones are refused only when a column past the record is not
    // blank, so trailing blanks pass.
    if (line.size() < width || line.find_first_not_of(' ', width) != std::string_view::npos) {
        refuse(file, number,
               "a record of " + std::to_string(kSuperobInputColumns) +
                   " columns (I4,4I2,8F12.3) expected, the line has " +
                   std::to_string(line.size()));
    }
    const SuperobStamp stamp = read_stamp(line, number, file);
    // Where this record begins in text_, so that a refusal part-way through can drop what was
    // appended.
    const std::size_t start = text_.size();
    fortran::append_edit_I(text_, stamp.year, 4);
    for (std::int32_t v : {stamp.month, stamp.day, stamp.hour, stamp.minute})
        append_two_digits(text_, v);
    for (int k = 0; k < kReals; ++k) {
        // The reals follow the 12-column stamp at columns 13+12k to 24+12k, so the eighth ends at
        // column 108.
        const std::size_t first = 12 + kInputWidth * static_cast<std::size_t>(k);
        const std::string_view field = line.substr(first, kInputWidth);
        float value = 0.0f;
        if (!parse_field(field, value)) {
            text_.resize(start);
            refuse(file, number,
                   std::string("the ") + kRealNames[k] + " \"" + std::string(field) +
                       "\" (columns " + std::to_string(first + 1) + "-" +
                       std::to_string(first + kInputWidth) + ") is not a number");
        }
        fortran::append_edit_F(text_, value, kHalfWidth, kDecimals);
        // F10.3 output that does not fit becomes asterisks. For example, 1234567.0 needs 11
        // columns as 1234567.000, so its field ends in '*'.
        if (text_.back() == '*') {
            text_.resize(start);
            refuse(file, number,
                   std::string("the ") + kRealNames[k] + " " + std::string(field) +
                       " does not fit the halves' 10-column field (F10.3)");
        }
    }
    text_ += '\n';
    // first_ holds the first accepted stamp and last_ the latest; a refused line changes neither.
    if (count_ == 0) first_ = stamp;
    last_ = stamp;
    ++count_;
}

SuperobRecords read_superob_records(TextLines& in) {
    SuperobRecords records;
    // As many records as the file has room for, at one line of 109 bytes each.
    std::error_code ec;
    // The error_code overload does not throw, so when the size cannot be taken nothing is reserved
    // and reading goes on.
    const std::uintmax_t bytes = std::filesystem::file_size(in.path(), ec);
    if (!ec) records.reserve(static_cast<std::size_t>(bytes / (kSuperobInputColumns + 1)));
    TextLine line;
    while (in.next(line)) records.add(line.text, line.number, in.path());
    return records;
}

namespace {

// The generator's draws: 24 random bits each, the value being bits / 2**24.
std::vector<std::uint32_t> random_bits(std::size_t n) {
    std::mt19937 generator(kSeed);
    std::vector<std::uint32_t> bits(n);
    // Keeps the top 24 bits of each 32-bit draw.
    for (std::uint32_t& b : bits) b = generator() >> 8;
    return bits;
}

// Record numbers by increasing key, the earlier record first on equal keys: a stable
// least-significant-digit radix sort over the keys' three bytes.
std::vector<std::int32_t> order_by_bits(const std::vector<std::uint32_t>& bits) {
    const std::size_t n = bits.size();
    std::vector<std::int32_t> order(n);
    std::vector<std::int32_t> next(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::int32_t>(k);
    for (int shift = 0; shift < 24; shift += 8) {
        // Counts go one slot up so the prefix sums give each digit's first position. With three
        // keys of digit 0 and two of digit 1, start[1] becomes 3, so the digit-1 records land at 3
        // and 4.
        std::array<std::size_t, 257> start{};
        for (std::uint32_t b : bits) ++start[((b >> shift) & 0xffu) + 1];
        for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        // Walking the previous pass's order keeps equal digits in that order. This makes each pass
        // stable, so the three passes together sort fully by the 24 bits.
        for (std::int32_t k : order) {
            const std::uint32_t digit = (bits[static_cast<std::size_t>(k)] >> shift) & 0xffu;
            next[start[digit]++] = k;
        }
        order.swap(next);
    }
    return order;
}

}  // namespace

std::vector<float> random_values(std::size_t n) {
    std::vector<float> values(n);
    const std::vector<std::uint32_t> bits = random_bits(n);
    // Exactly representable, below 1.
    for (std::size_t k = 0; k < n; ++k) values[k] = static_cast<float>(bits[k]) * 0x1.0p-24f;
    return values;
}

// Pairs sort by value, then by record number, so equal values keep the earlier record first, as
// the radix sort does.
std::vector<std::int32_t> order_by_value(std::span<const float> values) {
    std::vector<std::pair<float, std::int32_t>> keyed(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        keyed[k] = {values[k], static_cast<std::int32_t>(k)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::int32_t> order(values.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
    return order;
}

std::vector<std::int32_t> random_order(std::size_t n) {
    // The values are the bits scaled by one power of two: ordering the bits orders them.
    return order_by_bits(random_bits(n));
}

}  // namespace eyewall::tools::superob
