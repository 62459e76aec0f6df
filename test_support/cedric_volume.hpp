// CEDRIC volume files for tests, built byte by byte (no program of the suite writes them).
//
// The layout, by byte offset: "CED1"; the byte-order word (0 for a little-endian file, the
// big-endian 1 for a swapped one); 4 unused bytes; the file length; 25 volume offsets (the
// first 1540); 25 volume names of 56 bytes; 24 zero bytes; then the volume: a header of 510
// 16-bit items, and per level a level header of 10 items and one plane of NX x NY items per
// field.  Items lie in 4-byte groups, the first item in the high half of the group read as
// a 32-bit integer in the file's byte order; a lone last item (an odd count) takes two bytes
// in that byte order.  Text items hold two characters: in the volume header of a swapped
// file the first character lies in the item's low byte, everywhere else in its high byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eyewall::test_support {

// The 510 items of a volume header, numbered from 1, each a number or two characters.
class CedricHeader {
  public:
    // Item n as the number v (-32768 .. 65535; negative values in two's complement).
    void number(int n, std::int32_t v);
    // Items from n on as text, two characters each (a last odd character padded with a blank).
    void text(int n, std::string_view chars);
    std::uint16_t item(int n) const { return items_.at(static_cast<std::size_t>(n - 1)); }
    bool is_text(int n) const { return text_.at(static_cast<std::size_t>(n - 1)); }

  private:
    std::array<std::uint16_t, 510> items_{};
    std::array<bool, 510> text_{};
};

struct CedricField {
    std::string name;        // up to 8 characters
    std::int32_t scale = 1;  // the values are stored as value x scale
};

// A volume: its grid, fields and planes, and the header items the plotter reads.
struct CedricVolume {
    bool swapped = false;
    std::string volume_name = "EYEWALL TEST";
    std::int32_t nx = 0, ny = 0, nz = 0;
    float x_min_km = 0, y_min_km = 0;  // the first point of each axis
    float dx_km = 1, dy_km = 1;        // the spacing
    float z_min_km = 0, dz_km = 1;
    std::string coordinates = "CRT ";  // "AIR ", "COP", "CRT "
    std::vector<CedricField> fields;
    // items[level - 1][field - 1]: NX x NY items, x fastest (32768 a missing point).
    std::vector<std::vector<std::vector<std::uint16_t>>> planes;
    // level_number[level - 1]: item 5 of the level header (the level itself unless set).
    std::vector<std::int32_t> level_number;
};

// The volume header of a volume: SF 100, CF 64, the axes, the fields and their scales,
// the times of 2009-08-23 11:57:32 to 12:03:04, two landmarks, the origin at 25 30' 30.6"
// N, 71 15' 12.49" W.
CedricHeader cedric_header(const CedricVolume& v);

// The 10 items of the level header of level k: "LEVEL ", 0, the level number, the height
// in metres, the number of fields, NX x NY, 0, 0.
std::vector<std::uint16_t> cedric_level_header(const CedricVolume& v, std::int32_t k);

// The whole file of the volume with its header.
std::vector<std::uint8_t> cedric_file(const CedricVolume& v, const CedricHeader& header);
inline std::vector<std::uint8_t> cedric_file(const CedricVolume& v) {
    return cedric_file(v, cedric_header(v));
}
std::string cedric_file_text(const CedricVolume& v);  // the same bytes as a string

// The items of a value as stored for a field of that scale: nearest whole number of
// value x scale; values at or below -1000 (the plotter's missing mark) as 32768.
std::uint16_t cedric_item(float value, std::int32_t scale);

// A volume of nx x ny x nz whose field f (from 1) at level k, point (i, j) holds
// value(f, i, j, k).
template <class F>
CedricVolume cedric_volume(std::int32_t nx, std::int32_t ny, std::int32_t nz,
                           std::vector<CedricField> fields, F value) {
    CedricVolume v;
    v.nx = nx, v.ny = ny, v.nz = nz;
    v.fields = std::move(fields);
    v.planes.resize(static_cast<std::size_t>(nz));
    for (std::int32_t k = 1; k <= nz; ++k) {
        auto& level = v.planes[static_cast<std::size_t>(k - 1)];
        for (std::size_t f = 0; f < v.fields.size(); ++f) {
            std::vector<std::uint16_t> plane;
            plane.reserve(static_cast<std::size_t>(nx * ny));
            for (std::int32_t j = 1; j <= ny; ++j)
                for (std::int32_t i = 1; i <= nx; ++i)
                    plane.push_back(
                        cedric_item(value(static_cast<int>(f + 1), i, j, k), v.fields[f].scale));
            level.push_back(std::move(plane));
        }
    }
    return v;
}

}  // namespace eyewall::test_support
