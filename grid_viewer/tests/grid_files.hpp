// Grid files for the viewer's tests, built byte by byte: the header record, WIND rows of
// five words a point, and CMP/TA3D rows of reflectivity bytes in file order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer::fixtures {

// A header with the keyword and sizes, 2 km x 2 km x 0.5 km cells, the centre at
// (XZ, YZ) = (10, 6) km and readable texts.
hdr make_header(const std::string& keyword, std::int32_t IMAX, std::int32_t JMAX,
                std::int32_t KMAX);

using Words = std::array<std::int16_t, 5>;
using WordsAt = std::function<Words(std::int32_t i, std::int32_t j, std::int32_t k)>;

// Distinct words for every point and slot, and their rule.
Words distinct_words(std::int32_t i, std::int32_t j, std::int32_t k);

// Appends one framed record.
void add_record(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& payload);
std::vector<std::uint8_t> header_file(const hdr& h);

// A WIND file: the header, then KMAX x JMAX rows of IMAX points (row_points points when
// given, to make rows longer or shorter than the header says).
std::vector<std::uint8_t> wind_file(const hdr& h, const WordsAt& words,
                                    std::int32_t row_points = -1);

// A CMP or TA3D file: the header, then the rows as given, each a list of bytes in file
// order (packed into little-endian words: the first byte of a pair is the word's low byte).
std::vector<std::uint8_t> packed_file(const hdr& h,
                                      const std::vector<std::vector<std::uint8_t>>& rows);

void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);

// A state with no grid and the picture frame of a 900 x 700 drawing area: pic_left 64,
// pic_wid 600, pic_ht 610, pic_bottom 45.
chitra framed_state();

// framed_state() holding a loaded grid of the header's sizes, each point's words as given,
// with the ranges about the centre and the ARB line as a read leaves them.
chitra loaded_state(const hdr& h, const WordsAt& words);

// Words of one point of the given wind (m/s, u east, v north, w up) and reflectivity
// (dBZ; below -30 no echo, stored -9999), as a wind file stores them.
Words wind_words(double u, double v, double w, double dbz);

// The sample flight's truth vortex on the header's grid: point (i, j, k) at
// (i SX - XZ, j SY - YZ) km from the storm's centre, height ZZ + k SZ, at the centre time
// (the storm model's own centre and motion, radius of maximum wind `rmax`).
WordsAt truth_vortex_words(const hdr& h);
// That vortex's radius of maximum wind, km.
double truth_vortex_rmax();

}  // namespace eyewall::grid_viewer::fixtures
