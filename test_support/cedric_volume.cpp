/*
 * Builds byte images of CEDRIC-style gridded volume files for tests. A CedricHeader holds 1-based
 * 16-bit items, each flagged as text or number. cedric_header fills it from a CedricVolume, and
 * cedric_level_header makes each level's ten-item header. cedric_file writes a fixed preamble, the
 * 510 header items, then each level's header and planes, and patches the total length in last.
 * Byte order follows the volume's `swapped` flag throughout.
 */
#include "test_support/cedric_volume.hpp"

#include <cmath>
#include <stdexcept>

#include "foundation/byte_io.hpp"

namespace eyewall::test_support {

void CedricHeader::number(int n, std::int32_t v) {
    // Accepts both signed and unsigned 16-bit values and keeps the low 16 bits, so -1 is stored as
    // 0xffff; an item number outside the array throws from at().
    if (v < -32768 || v > 65535) throw std::invalid_argument("CEDRIC item out of range");
    items_.at(static_cast<std::size_t>(n - 1)) = static_cast<std::uint16_t>(v & 0xffff);
    text_.at(static_cast<std::size_t>(n - 1)) = false;
}

void CedricHeader::text(int n, std::string_view chars) {
    // Packs two characters per item, the first in the high byte, and pads an odd last character
    // with a space: "TEST" at item 8 fills items 8 and 9.
    for (std::size_t k = 0; k < chars.size(); k += 2) {
        const auto a = static_cast<std::uint8_t>(chars[k]);
        const auto b = static_cast<std::uint8_t>(k + 1 < chars.size() ? chars[k + 1] : ' ');
        const auto at = static_cast<std::size_t>(n - 1) + k / 2;
        items_.at(at) = static_cast<std::uint16_t>((a << 8) | b);
        text_.at(at) = true;
    }
}

namespace {

std::int32_t nearest(float v) {
    // lround rounds halves away from zero.
    return static_cast<std::int32_t>(std::lround(v));
}

// Items as the file holds them: groups of two in the file's byte order.
void put_items(ByteWriter& w, const std::vector<std::uint16_t>& items, bool swapped) {
    const std::size_t pairs = items.size() / 2;
    for (std::size_t g = 0; g < pairs; ++g) {
        // The first item of a pair goes in the high half, so little-endian output writes the
        // second item's bytes before the first's.
        const std::uint32_t group = (std::uint32_t{items[2 * g]} << 16) | items[2 * g + 1];
        swapped ? w.u32be(group) : w.u32le(group);
    }
    if (items.size() % 2 != 0) swapped ? w.u16be(items.back()) : w.u16le(items.back());
}

// Swapped-order files get their text items byte-exchanged, so under big-endian writing a text
// item's two bytes come out in the same order as in the little-endian case.
std::uint16_t exchanged(std::uint16_t item) {
    return static_cast<std::uint16_t>((item << 8) | (item >> 8));
}

void put_axis(CedricHeader& h, int first, float min_km, float step_km, std::int32_t n, int order) {
    h.number(first, nearest(min_km * 100));
    // The bounds are in units of 10 m and the step in metres: min -50 km, step 0.5 km and n 201
    // give -5000, 5000, 201 and 500.
    h.number(first + 1, nearest((min_km + step_km * static_cast<float>(n - 1)) * 100));
    h.number(first + 2, n);
    h.number(first + 3, nearest(step_km * 1000));
    h.number(first + 4, order);
}

void put_general(CedricHeader& h, const CedricVolume& v) {
    h.text(1, "CEDRIC  ");
    h.text(5, "EYEWAL");
    h.text(8, "TEST");
    h.text(10, "ANALYS");
    h.text(13, "TAILRD");
    h.text(16, (v.coordinates + "    ").substr(0, 4));
    h.text(18, "TAPE01");
    h.number(33, 25), h.number(34, 30), h.number(35, 3060);
    h.number(36, -71), h.number(37, -15), h.number(38, -1249);
    h.number(40, 5760), h.number(41, 0), h.number(42, 0);
    h.text(45, "SEQ001");
    h.text(48, "TESTER");
    h.text(51, "08/23/09");
    h.text(55, "12:30:00");
    h.text(62, "LX");
    h.number(63, 16), h.number(65, 3200);
    h.number(67, -32768), h.number(68, 100), h.number(69, 64);
    h.text(71, "SYNTHSIS");
    h.text(101, (v.volume_name + "        ").substr(0, 8));
    h.number(106, v.nz);
    const std::int32_t times[12] = {9, 8, 23, 11, 57, 32, 9, 8, 23, 12, 3, 4};
    for (int n = 0; n < 12; ++n) h.number(116 + n, times[n]);
}

}  // namespace

std::uint16_t cedric_item(float value, std::int32_t scale) {
    // Any value at or below -1000 becomes 32768, a pattern no in-range scaled value produces;
    // otherwise 2.5 at scale 10 gives 25, and -5.0 at scale 10 gives 65486.
    if (value <= -1000.0f) return 32768;
    const std::int32_t v = nearest(value * static_cast<float>(scale));
    if (v < -32767 || v > 32767) throw std::invalid_argument("CEDRIC value out of range");
    return static_cast<std::uint16_t>(v & 0xffff);
}

CedricHeader cedric_header(const CedricVolume& v) {
    CedricHeader h;
    put_general(h, v);
    put_axis(h, 160, v.x_min_km, v.dx_km, v.nx, 1);
    put_axis(h, 165, v.y_min_km, v.dy_km, v.ny, 2);
    // Unlike the x and y bounds, the z bounds are in metres.
    h.number(170, nearest(v.z_min_km * 1000));
    h.number(171, nearest((v.z_min_km + v.dz_km * static_cast<float>(v.nz - 1)) * 1000));
    h.number(172, v.nz);
    h.number(173, nearest(v.dz_km * 1000));
    h.number(174, 3);
    h.number(175, static_cast<std::int32_t>(v.fields.size()));
    // At most 25 fields get a name and scale, five items each starting at item 176, although item
    // 175 counts every field.
    for (std::size_t f = 0; f < v.fields.size() && f < 25; ++f) {
        const int first = 176 + 5 * static_cast<int>(f);
        h.text(first, (v.fields[f].name + "        ").substr(0, 8));
        h.number(first + 4, v.fields[f].scale);
    }
    h.number(301, (v.nx * v.ny) & 0xffff);
    h.number(302, 2), h.number(303, 1), h.number(304, 1650), h.number(305, 7200);
    h.text(306, "ORIGIN"), h.number(309, 0), h.number(310, 0), h.number(311, 0);
    h.text(312, "BUOY01"), h.number(315, 1250), h.number(316, -800), h.number(317, 10);
    return h;
}

std::vector<std::uint16_t> cedric_level_header(const CedricVolume& v, std::int32_t k) {
    const auto level = static_cast<std::size_t>(k - 1);
    // k is 1-based; levels with no entry in level_number use k itself.
    const std::int32_t number = level < v.level_number.size() ? v.level_number[level] : k;
    const std::int32_t height = nearest(1000 * (v.z_min_km + v.dz_km * static_cast<float>(k - 1)));
    return {('L' << 8) | 'E',
            ('V' << 8) | 'E',
            ('L' << 8) | ' ',
            0,
            static_cast<std::uint16_t>(number & 0xffff),
            static_cast<std::uint16_t>(height & 0xffff),
            static_cast<std::uint16_t>(v.fields.size()),
            static_cast<std::uint16_t>((v.nx * v.ny) & 0xffff),
            0,
            0};
}

std::vector<std::uint8_t> cedric_file(const CedricVolume& v, const CedricHeader& header) {
    ByteWriter w;
    w.text("CED1", 4);
    v.swapped ? w.u32be(1) : w.u32le(0);
    w.zeros(4);
    w.zeros(4);  // the length, set below
    // 1540 is the size of this preamble: five 4-byte words, 96 zero bytes, the 56-byte name and
    // 1368 more zero bytes.
    v.swapped ? w.u32be(1540) : w.u32le(1540);
    w.zeros(24 * 4);
    w.text(v.volume_name, 56, '\0');
    w.zeros(24 * 56 + 24);

    std::vector<std::uint16_t> items(510);
    for (int n = 1; n <= 510; ++n) {
        const std::uint16_t item = header.item(n);
        items[static_cast<std::size_t>(n - 1)] =
            v.swapped && header.is_text(n) ? exchanged(item) : item;
    }
    put_items(w, items, v.swapped);
    for (std::int32_t k = 1; k <= v.nz; ++k) {
        const auto level = static_cast<std::size_t>(k - 1);
        put_items(w, cedric_level_header(v, k), v.swapped);
        // at() throws when `planes` has fewer than nz levels.
        for (const auto& plane : v.planes.at(level)) put_items(w, plane, v.swapped);
    }
    const auto length = static_cast<std::int32_t>(w.size());
    std::vector<std::uint8_t> bytes = w.take();
    ByteWriter len;
    v.swapped ? len.i32be(length) : len.i32le(length);
    // The length covers the whole file and overwrites the placeholder at byte offset 12.
    std::copy(len.data().begin(), len.data().end(), bytes.begin() + 12);
    return bytes;
}

std::string cedric_file_text(const CedricVolume& v) {
    const auto bytes = cedric_file(v);
    return {bytes.begin(), bytes.end()};
}

}  // namespace eyewall::test_support
