// Map files of latitude-longitude polylines for the tests of their readers: record 1 of
// 28 characters (four "(4F7.2)" limits), then records of 100 longitude-latitude pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eyewall::test_support {

struct LonLat {
    float lon, lat;
};
// The pair that lifts the pen.
inline constexpr LonLat kMapLift{-200.0f, 0.0f};

// Record 1 with the text given.
std::vector<std::uint8_t> map_header_record(const std::string& text);
// A data record of `pairs` pairs (100 in a good file): the points, then pen lifts.
std::vector<std::uint8_t> map_data_record(const std::vector<LonLat>& points,
                                          std::size_t pairs = 100);
// The records, each framed, as the file name.
void write_map_file(const std::string& name, const std::vector<std::vector<std::uint8_t>>& records);

}  // namespace eyewall::test_support
