/*
 * Builds the byte records of the polyline map files and writes them, each framed, into one file: a
 * test makes the header record and the data records, then passes the list to write_map_file.
 */
#include "test_support/map_file_builder.hpp"

#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {

std::vector<std::uint8_t> map_header_record(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> map_data_record(const std::vector<LonLat>& points, std::size_t pairs) {
    ByteWriter w;
    for (std::size_t k = 0; k < pairs; ++k) {
        // Points past the list are filled with the pen-lift pair, so a record always holds exactly
        // `pairs` pairs; points beyond `pairs` are dropped.
        const LonLat p = k < points.size() ? points[k] : kMapLift;
        w.f32le(p.lon);
        w.f32le(p.lat);
    }
    return w.take();
}

void write_map_file(const std::string& name,
                    const std::vector<std::vector<std::uint8_t>>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : records) append_record(bytes, r);
    write_bytes(name, bytes);
}

}  // namespace eyewall::test_support
