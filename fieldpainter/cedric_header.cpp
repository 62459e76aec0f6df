/*
 * Turns the 510 unpacked 16-bit items of a CEDRIC volume header into the words of a VolumeId and
 * prints a text summary of those words. convert_volume_header walks a fixed table of item ranges,
 * each tagged text, number or undefined, then the 25 field entries and 15 landmark entries, and
 * finally sets items 301 and 451-453. crthin reads a header through CedricFiles, unpacks it with
 * gbytes into work, and passes it to that conversion. imhsum prints four sections from the
 * converted words, and field_name_of reads one field's name words back as text.
 */
#include "fieldpainter/cedric_header.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

// Selects how a header item is converted; undefined items become 0.
enum class Kind { text, number, undefined };

struct ItemRange {
    int first, last;
    Kind kind;
};

// The header's ranges outside the field and landmark entries.
constexpr std::array<ItemRange, 22> kRanges{{
    {1, 20, Kind::text},         {21, 42, Kind::number},      {43, 58, Kind::text},
    {59, 59, Kind::undefined},   {60, 61, Kind::number},      {62, 62, Kind::text},
    {63, 65, Kind::number},      {66, 66, Kind::text},        {67, 69, Kind::number},
    {70, 70, Kind::undefined},   {71, 94, Kind::text},        {95, 100, Kind::number},
    {101, 104, Kind::text},      {105, 105, Kind::undefined}, {106, 150, Kind::number},
    {151, 151, Kind::text},      {152, 175, Kind::number},    {302, 305, Kind::number},
    {396, 399, Kind::undefined}, {400, 425, Kind::number},    {426, 450, Kind::undefined},
    {454, 510, Kind::undefined},
}};

// Text items go through item_text, which is told whether the file's bytes are swapped. Numbers go
// through item_number, which takes no swap flag. Undefined items give 0.
std::int32_t converted(std::int32_t item, Kind kind, bool swapped) {
    switch (kind) {
        case Kind::text:
            return item_text(item, swapped);
        case Kind::number:
            return item_number(item);
        case Kind::undefined:
            break;
    }
    return 0;
}

// Entries of `texts` text items and then `numbers` numbers, from item first on.
void convert_entries(std::span<const std::int32_t> items, bool swapped, VolumeId& id, int first,
                     int count, int texts, int numbers) {
    for (int e = 0; e < count; ++e) {
        // Entries sit back to back, each texts+numbers items long. For fields (first 176, 4 text,
        // 1 number), entry 2 starts at 181; for landmarks (first 306, 3 text, 3 number), entry 2
        // starts at 312.
        const int base = first + e * (texts + numbers);
        for (int k = 0; k < texts + numbers; ++k) {
            const int n = base + k;
            const Kind kind = k < texts ? Kind::text : Kind::number;
            // Items are numbered from 1, so item n sits at index n-1.
            id(n) = converted(items[static_cast<std::size_t>(n - 1)], kind, swapped);
        }
    }
}

// Words first .. last as text, two characters each.
std::string texts(const VolumeId& id, int first, int last) {
    std::string s;
    for (int n = first; n <= last; ++n) s += word_text(id(n));
    return s;
}

// Header values are stored as integers times a scale factor; for example, 2500 with a scale of 100
// prints as 25.00.
float over(std::int32_t v, std::int32_t scale) {
    return static_cast<float>(v) / static_cast<float>(scale);
}

void general_information(std::ostream& out, const VolumeId& id) {
    using fortran::format;
    // The date prints as month/day/year, taken from words 117, 118 and 116 in that order.
    const auto date = format("(I2,'/',I2,'/',I2)", {id(117), id(118), id(116)});
    // A time is three consecutive words (hour, minute, second): 119-121 for the start and 125-127
    // for the end.
    const auto clock = [&](int w) {
        return format("(I2,':',I2,':',I2)", {id(w), id(w + 1), id(w + 2)});
    };
    out << '\n'
        << " MUDRAS (.MUD)  VOLUME HEADER" << std::string(15, ' ') << texts(id, 1, 4) << '\n';
    out << "  GENERAL INFORMATION...\n";
    out << "   DATE:      " << date << "     SOURCE:  " << texts(id, 71, 74)
        << "   SCIENTIST: " << texts(id, 10, 12) << '\n';
    out << "   BEG TIME:  " << clock(119) << "     RADAR:   " << texts(id, 13, 15)
        << "     SUBMITTER: " << texts(id, 48, 50) << '\n';
    out << "   END TIME:  " << clock(125) << "     PROGRAM: " << texts(id, 5, 7)
        << "     DATE RUN:  " << texts(id, 51, 54) << '\n';
    out << "   VOL. NAME: " << texts(id, 101, 104) << "     PROJECT: " << texts(id, 8, 9)
        << "       TIME RUN:  " << texts(id, 55, 58) << '\n';
    out << "   COORD SYS: " << texts(id, 16, 17) << "         TAPE:    " << texts(id, 18, 20)
        << "     SEQUENCE:  " << texts(id, 45, 47) << '\n';
}

void data_characteristics(std::ostream& out, const VolumeId& id) {
    using fortran::format;
    const auto i5 = [](std::int32_t v) { return format("(I5)", {v}); };
    const auto i6 = [](std::int32_t v) { return format("(I6)", {v}); };
    out << '\n' << "  DATA CHARACTERISTICS...\n";
    // Points per field comes from word 301, the unsigned item, and words 451-453 read 0 after
    // convert_volume_header.
    out << "   COMPUTER:      " << texts(id, 62, 62) << "     RECS/FIELD:  " << i5(id(96))
        << "     PTS/FIELD:  " << i6(id(301)) << '\n';
    out << "   BITS/DATUM: " << i5(id(63)) << "     RECS/PLANE:  " << i5(id(97))
        << "     NO. PLANES: " << i6(id(106)) << '\n';
    out << "   BLOCK SIZE: " << i5(id(65)) << "     RECS/VOLUME: " << i5(id(99))
        << "     BAD DATA:   " << i6(id(67)) << '\n';
    out << "   WORDS/PLANE:" << i5(id(451)) << "     WORDS/FIELD: " << i5(id(452))
        << "     MAX FIELDS: " << i6(id(453)) << '\n';
}

void fields_and_landmarks(std::ostream& out, const VolumeId& id) {
    using fortran::format_print;
    const std::int32_t sf = id(68);
    format_print(out,
                 "(/'  FIELDS PRESENT: ',I2,' ...'                                   "
                 "/4X,'NO.',3X,'NAME',7X,'SCALE FACTOR')",
                 {id(175)});
    // The count is clamped to the 25 field entries the header holds, so the last entry read ends
    // at word 300 whatever word 175 says.
    const int nfld = std::clamp(id(175), 0, 25);
    for (int j = 1; j <= nfld; ++j) {
        // Entry j's four name words start at 171+5j, so entry 1 starts at 176, and its scale
        // factor follows four words later, at 180.
        const int w = 171 + 5 * j;
        format_print(out, "(4X,I3,3X,4A2,5X,I5)",
                     {j, word_text(id(w)), word_text(id(w + 1)), word_text(id(w + 2)),
                      word_text(id(w + 3)), id(w + 4)});
    }
    format_print(out,
                 "(/'  LANDMARKS PRESENT: ',I2,5X,'(',I2,' RADAR) ...'           "
                 "/4X,'NO.',3X,'NAME',6X,'X (KM)',4X,'Y (KM)',4X,'Z (KM)')",
                 {id(302), id(303)});
    // The count is clamped to the 15 landmark entries; entry 15 starts at 306+6*14=390 and ends at
    // 395.
    const int marks = std::clamp(id(302), 0, 15);
    for (int i = 1; i <= marks; ++i) {
        const int w = 306 + 6 * (i - 1);
        // X and Y are divided by SF, while Z is stored in metres and printed in km.
        format_print(
            out, "(4X,I3,3X,3A2,2F10.2,F10.3)",
            {i, word_text(id(w)), word_text(id(w + 1)), word_text(id(w + 2)), over(id(w + 3), sf),
             over(id(w + 4), sf), static_cast<float>(id(w + 5)) * 0.001f});
    }
    // Word 303 counts radars; only with exactly one radar are the Nyquist velocity and radar
    // constant printed, both scaled by SF.
    if (id(303) == 1)
        format_print(out, "('  NYQUIST VELOCITY:',F8.2,7X,'RADAR CONSTANT:',F8.2)",
                     {over(id(304), sf), over(id(305), sf)});
}

// The axis letters, units and order names: the plotter holds no table of them, so the
// summary prints X, Y, Z and KM, and the axis named by each order code 1, 2, 3.
std::string axis_name(std::int32_t code) {
    switch (code) {
        case 1:
            return "X";
        case 2:
            return "Y";
        case 3:
            return "Z";
        default:
            return "?";
    }
}

void axes(std::ostream& out, const VolumeId& id) {
    using fortran::format_print;
    const std::int32_t sf = id(68);
    const std::int32_t cf = id(69);
    format_print(out,
                 "(/'  ORIGIN  LATITUDE:',I8,' DEG',I6,' MIN',F9.2,' SEC'            /9X,      "
                 "'LONGITUDE:',I8,' DEG',I6,' MIN',F9.2,' SEC')",
                 {id(33), id(34), over(id(35), sf), id(36), id(37), over(id(38), sf)});
    format_print(out,
                 "(/'  CARTESIAN COORDINATE SYSTEM SPECIFICATIONS...'         /,3X,'AXIS',11X,"
                 "'MINIMUM    ',5X,'MAXIMUM     ',5X,'DELTA ',      7X,'NO. OF PTS.')",
                 {});
    const char* letters[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        // Axis a fills words 160+5a to 164+5a (minimum, maximum, points, spacing, order code),
        // which puts x at 160, y at 165 and z at 170.
        const int w = 160 + 5 * a;
        // The x and y limits are scaled by SF, while the z limits are metres turned into km. The
        // spacing at w+3 is metres on every axis.
        const float lo = a < 2 ? over(id(w), sf) : static_cast<float>(id(w)) * 0.001f;
        const float hi = a < 2 ? over(id(w + 1), sf) : static_cast<float>(id(w + 1)) * 0.001f;
        format_print(out, "(5X,A1,6X,F10.2,1X,A3,3X,F10.2,1X,A3,4X,F8.2,1X,A3,3X,I5)",
                     {letters[a], lo, "KM ", hi, "KM ", static_cast<float>(id(w + 3)) * 0.001f,
                      "KM ", id(w + 2)});
    }
    format_print(out,
                 "(/3X,'AXIS ORDER IS   ',3A3,                                    /3X,'ANGLE OF "
                 "THE X-AXIS RELATIVE TO NORTH: ',F9.2,4X,'DEG.',     /3X,'(X,Y)  AXIS ARE "
                 "SPECIFIED RELATIVE TO:  (',                              F7.2,',',F7.2,')')",
                 {axis_name(id(164)), axis_name(id(169)), axis_name(id(174)), over(id(40), cf),
                  over(id(41), sf), over(id(42), sf)});
    // Word 173 is the z spacing; a negative value is printed as all fields lying at the surface.
    if (id(173) < 0) format_print(out, "(3X,'ALL FIELDS ARE ASSUMED TO BE AT THE SURFACE.')", {});
}

}  // namespace

void convert_volume_header(std::span<const std::int32_t> items, bool swapped, VolumeId& id) {
    // The ranges skip the field entries (176-300) and landmark entries (306-395), which
    // convert_entries fills next.
    for (const auto& r : kRanges)
        for (int n = r.first; n <= r.last; ++n)
            id(n) = converted(items[static_cast<std::size_t>(n - 1)], r.kind, swapped);
    convert_entries(items, swapped, id, 176, 25, 4, 1);
    convert_entries(items, swapped, id, 306, 15, 3, 3);
    // Item 301 is at index 300 and is taken as unsigned 16 bits; a zero count is read as 65536,
    // one more than 16 bits can hold.
    const std::int32_t points = items[300] & 0xffff;
    id(301) = points == 0 ? 65536 : points;
    // Words 451-453 are set to 0 whatever the file holds.
    id(451) = id(452) = id(453) = 0;
}

void crthin(CedricFiles& files, int unit, VolumeId& id, std::int32_t& status,
            std::span<std::int32_t> work, std::int32_t& reposition) {
    // The header is read as 32-bit groups of two 16-bit items each, hence half as many groups as
    // items.
    std::array<std::uint32_t, CedricFiles::kHeaderItems / 2> header{};
    std::int32_t swap = 0;
    files.cinhead(unit, unit_file_name(unit), header, reposition, status, swap);
    // work must hold at least kHeaderItems entries, because the conversion reads exactly that
    // many.
    gbytes(header, work, CedricFiles::kHeaderItems);
    convert_volume_header(work.first(CedricFiles::kHeaderItems), swap != 0, id);
    // status is set to 0 after the conversion, whatever cinhead left in it.
    status = 0;
}

void imhsum(std::ostream& out, const VolumeId& id) {
    out << " \n";
    // A zero first word is taken to mean that no file is loaded, and only a notice is printed.
    if (id(1) == 0) {
        out << "\n     NO MUDRAS FILE EXISTS AT PRESENT\n\n";
        return;
    }
    general_information(out, id);
    data_characteristics(out, id);
    fields_and_landmarks(out, id);
    axes(out, id);
}

std::string field_name_of(const VolumeId& id, int j) {
    // Entry j's name words are 171+5j to 174+5j; for example, j=1 gives words 176-179, four words
    // of two characters each.
    return texts(id, 171 + 5 * j, 174 + 5 * j);
}

}  // namespace eyewall::fieldpainter
