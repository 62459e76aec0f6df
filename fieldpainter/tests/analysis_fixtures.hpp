// Analysis files for the plotter's tests, written byte by byte as the suite's programs (and
// the grid viewer's sources) lay them out: the 256-byte wind-file header, then the body
// records of the keyword.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter::testing {

using analysis_files::WindHeader;
using Record = std::vector<std::uint8_t>;

// A header of the keyword's grid: spacing 1 km in x and y, 0.5 km in z, the origin XZ, YZ
// from the lower-left corner, level 1 at 0.5 km.
inline WindHeader grid_header(const std::string& keyword, std::int32_t imax, std::int32_t jmax,
                              std::int32_t kmax) {
    WindHeader h;
    h.KEYWORD = keyword;
    h.FLTNAME = "090823H1";
    h.STMNAME = "SAMPLE STORM";
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    h.STIME = 43200;   // 12:00:00
    h.ETIME_ = 43500;  // 12:05:00
    h.ETIME1 = 43800;  // 12:10:00
    h.OLAT = 25.5f;
    h.OLON = -71.25f;
    h.SX = 1;
    h.SY = 1;
    h.SZ = 0.5f;
    h.XZ = 0;
    h.YZ = 0;
    h.ZZ = 0.5f;
    return h;
}

inline std::vector<std::uint8_t> grid_file_bytes(const WindHeader& h,
                                                 const std::vector<Record>& body) {
    std::vector<std::uint8_t> bytes;
    append_record(bytes, analysis_files::encode_wind_header(h));
    for (const Record& r : body) append_record(bytes, r);
    return bytes;
}

inline void write_grid_file(const std::filesystem::path& path, const WindHeader& h,
                            const std::vector<Record>& body) {
    test_support::write_bytes(path, grid_file_bytes(h, body));
}

// The file's bytes as the text of a program table's input file.
inline std::string grid_file_text(const WindHeader& h, const std::vector<Record>& body) {
    const std::vector<std::uint8_t> b = grid_file_bytes(h, body);
    return {b.begin(), b.end()};
}

// The five words of every point of a WIND grid, from a function of (i, j, k).
using WindPointFn = std::function<analysis_files::WindWords(int i, int j, int k)>;

inline std::vector<Record> wind_body(const WindHeader& h, const WindPointFn& point) {
    std::vector<Record> rows;
    for (int k = 1; k <= h.KMAX; ++k)
        for (int j = 1; j <= h.JMAX; ++j) {
            ByteWriter w;
            for (int i = 1; i <= h.IMAX; ++i)
                for (const std::int16_t word : point(i, j, k)) w.i16le(word);
            rows.push_back(w.data());
        }
    return rows;
}

// A row of a TA3D or CMP file: the bytes of the points, two to a word (the first of a pair
// in the high byte); an odd last point has no place.
inline Record packed_row(const std::vector<std::uint8_t>& points) {
    Record r;
    for (std::size_t p = 0; p + 1 < points.size(); p += 2) {
        r.push_back(points[p + 1]);  // low byte first
        r.push_back(points[p]);
    }
    return r;
}

// Two reals of a cross-section record.
inline Record cross_section_point(float velocity, float reflectivity) {
    ByteWriter w;
    w.f32le(velocity);
    w.f32le(reflectivity);
    return w.data();
}

// A cyclonic (counter-clockwise) Rankine vortex round the grid position (ic, jc) (a point,
// or between points): the tangential wind grows linearly to vmax at rmw km and falls as
// 1/r beyond; w is 0.01 * i m/s, the reflectivity 30 dBZ.  The centre keeps a trace of
// wind (a calm point is stored as missing).
struct Vortex {
    float ic, jc;
    float spacing = 2, rmw = 20, vmax = 40;

    analysis_files::WindWords operator()(int i, int j, int /*k*/) const {
        const float x = (static_cast<float>(i) - ic) * spacing;
        const float y = (static_cast<float>(j) - jc) * spacing;
        const float r = std::sqrt(x * x + y * y);
        const float vt = r <= rmw ? vmax * r / rmw : vmax * rmw / r;
        float u = r > 0 ? -vt * y / r : 0.001f;
        float v = r > 0 ? vt * x / r : 0.0f;
        return analysis_files::pack_wind_point(u, v, 0.01f * static_cast<float>(i), 0.0f, 30.0f,
                                               1.0f);
    }
};

// The suite's Cartesian wind file of a vortex centred on the origin: 42 x 42 cell-centred
// points of 2 km (x = (i - 0.5) 2 - 42 km), kmax levels, 50 m/s at 20 km.
inline WindHeader centred_vortex_header(std::int32_t kmax = 1) {
    WindHeader h = grid_header("WIND", 42, 42, kmax);
    h.SX = h.SY = 2;
    h.XZ = h.YZ = 42;
    return h;
}
inline Vortex centred_vortex() {
    return Vortex{.ic = 21.5f, .jc = 21.5f, .spacing = 2, .rmw = 20, .vmax = 50};
}

}  // namespace eyewall::fieldpainter::testing
