// Field tables of the IRIS structures.  Each structure S has one table, IrisLayout<S>,
// beside its definition: its size and name (StructInfo), and per field the byte offset,
// the name, the member (whose C++ type is the stored type: int16, uint16, int32, uint32,
// text, or a nested structure with a table of its own), the unit and how it prints.  The
// same table decodes the structure from its bytes and prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "foundation/fortran_format.hpp"

namespace eyewall::radar_input {

// How the bytes of a structure are ordered: as the machine reads them (little-endian),
// every field reversed (a file of the other byte order), or as 16-bit words that were
// reversed one by one already, so that 32-bit fields carry their high word first.
enum class ByteOrder { little, big, word_swapped };

// What a field prints besides its value and unit: a binary angle also in degrees, a data
// type code also by its name; in_summary: one of the values of a one-line dump.
enum class Show { value, bam16, bam32, type_name, in_summary };

// How the structure readers' print flag dumps a structure: the title only (the dump is
// not written yet), the title and every field on a line of its own, or the title and the
// summary fields' values (on the title's line, or on the next).
enum class Dump { title_only, field_lines, values_same_line, values_next_line };

struct StructInfo {
    const char* what;            // its name in messages
    std::size_t bytes;           // its size in the file
    const char* qualifier = "";  // label prefix of the task header listing ("tsk_dsp%")
    Dump dump = Dump::title_only;
    const char* title = "";
};

// A text field of `length` bytes, cut at its first zero byte.
template <class S>
struct TextAt {
    std::string S::*member;
    std::size_t length;
};

// One field of structure S; Nested are the structure types S holds whole.
template <class S, class... Nested>
struct FieldOf {
    using Member = std::variant<std::int16_t S::*, std::uint16_t S::*, std::int32_t S::*,
                                std::uint32_t S::*, TextAt<S>, Nested S::*...>;
    std::size_t offset;  // bytes from the start of the structure
    const char* name;
    Member member;
    const char* unit = "";
    Show show = Show::value;
};

// The table of structure S, specialised beside each structure.
template <class S>
struct IrisLayout;

namespace detail {

template <class T>
T load_field(std::span<const std::uint8_t> b, std::size_t off, ByteOrder order) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    std::uint32_t v = 0;
    if (order == ByteOrder::big) {
        for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | b[off + i];
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint32_t{b[off + i]} << (8 * i);
        if (sizeof(T) == 4 && order == ByteOrder::word_swapped) v = (v << 16) | (v >> 16);
    }
    return static_cast<T>(v);
}

std::string text_field(std::span<const std::uint8_t> b, std::size_t off, std::size_t n);
// Appends what a field shows besides its value: degrees, or the data type's name.
void show_extra(fortran::ListWriter& line, Show show, std::int64_t value);
[[noreturn]] void structure_too_short(const char* what, std::size_t have, std::size_t need);

}  // namespace detail

// Decodes the fields of S from its bytes.
template <class S>
void decode_fields(std::span<const std::uint8_t> b, ByteOrder order, S& s) {
    if (b.size() < IrisLayout<S>::info.bytes) {
        detail::structure_too_short(IrisLayout<S>::info.what, b.size(), IrisLayout<S>::info.bytes);
    }
    for (const auto& f : IrisLayout<S>::fields) {
        std::visit(
            [&](auto m) {
                if constexpr (std::is_same_v<decltype(m), TextAt<S>>) {
                    s.*(m.member) = detail::text_field(b, f.offset, m.length);
                } else {
                    using T = std::remove_cvref_t<decltype(s.*m)>;
                    if constexpr (std::is_integral_v<T>) {
                        s.*m = detail::load_field<T>(b, f.offset, order);
                    } else {
                        decode_fields(b.subspan(f.offset), order, s.*m);
                    }
                }
            },
            f.member);
    }
}

// S decoded from its bytes (swap: a file of the other byte order).
template <class S>
S decode_structure(std::span<const std::uint8_t> b, bool swap) {
    S s;
    decode_fields(b, swap ? ByteOrder::big : ByteOrder::little, s);
    return s;
}

// One line per field: the label (qualifier, then the name), the value, the value in
// degrees or the type's name where the field shows one, and (with units) the unit.  A
// nested structure prints its fields with "<label>%" before their names.
template <class S>
void print_field_lines(std::ostream& os, const S& s, const std::string& qualifier = "",
                       bool units = true) {
    for (const auto& f : IrisLayout<S>::fields) {
        const std::string label = qualifier + f.name;
        fortran::ListWriter line;
        line << label;
        const bool done = std::visit(
            [&](auto m) {
                if constexpr (std::is_same_v<decltype(m), TextAt<S>>) {
                    line << s.*(m.member);
                } else {
                    using T = std::remove_cvref_t<decltype(s.*m)>;
                    if constexpr (std::is_integral_v<T>) {
                        line << s.*m;
                        detail::show_extra(line, f.show, s.*m);
                    } else {
                        print_field_lines(os, s.*m, label + "%", units);
                        return true;
                    }
                }
                return false;
            },
            f.member);
        if (done) continue;
        if (units && *f.unit != '\0') line << f.unit;
        os << line.str() << '\n';
    }
}

// The structure readers' dump of S (their print flag).
template <class S>
void print_structure(std::ostream& os, const S& s) {
    using L = IrisLayout<S>;
    if (L::info.dump == Dump::field_lines) {
        os << L::info.title << '\n';
        print_field_lines(os, s);
        return;
    }
    if (L::info.dump == Dump::title_only) {
        os << L::info.title << '\n';
        return;
    }
    std::string values;
    for (const auto& f : L::fields) {
        if (f.show != Show::in_summary) continue;
        std::visit(
            [&](auto m) {
                if constexpr (!std::is_same_v<decltype(m), TextAt<S>>) {
                    using T = std::remove_cvref_t<decltype(s.*m)>;
                    if constexpr (std::is_integral_v<T>) values += ' ' + std::to_string(s.*m);
                }
            },
            f.member);
    }
    if (L::info.dump == Dump::values_same_line) {
        os << L::info.title << values << " \n";
    } else {
        os << L::info.title << '\n' << values << '\n';
    }
}

}  // namespace eyewall::radar_input
