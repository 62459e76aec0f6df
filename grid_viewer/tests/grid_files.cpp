/*
 * Builds byte images of grid files, and the viewer states the grid-reader tests compare them
 * against. header_file frames the encoded header as the first record. wind_file and packed_file
 * append row records after it, with wind rows built by calling a WordsAt callback for each point,
 * k outer, then j, then i. loaded_state fills a store straight from the same callback, so a test
 * can set a file the reader reads beside the state it should produce. wind_words and
 * truth_vortex_words turn physical winds into the stored words.
 */
#include "grid_viewer/tests/grid_files.hpp"

#include <cmath>
#include <sstream>

#include "foundation/record_file.hpp"
#include "grid_viewer/pointer_coordinates.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::grid_viewer::fixtures {

hdr make_header(const std::string& keyword, std::int32_t IMAX, std::int32_t JMAX,
                std::int32_t KMAX) {
    hdr h;
    h.KEYWORD = keyword;
    h.FLTNAME = "090823H1";
    h.STMNAME = "BILL        ";
    h.RADAR = "TA  ";
    h.EXPERIMENT = "track file                      ";
    h.CREATIME = std::string(32, ' ');
    h.EXTRA1 = std::string(28, ' ');
    h.IMAX = IMAX;
    h.JMAX = JMAX;
    h.KMAX = KMAX;
    h.NMOSM = 1;
    h.STIME = 45296.0f;
    h.ETIME_ = 46000.0f;
    h.SX = 2.0f;
    h.SY = 2.0f;
    h.SZ = 0.5f;
    h.XZ = 10.0f;
    h.YZ = 6.0f;
    h.ZZ = 0.5f;
    h.ROT = 0.0f;
    return h;
}

Words distinct_words(std::int32_t i, std::int32_t j, std::int32_t k) {
    // Slot values grow with each index. For (i, j, k) = (2, 1, 0) the base is 60, giving {60, 61,
    // -62, 63, 64}. Points stay distinct while i < 10, j < 20 and the value fits in 16 bits.
    const auto base = static_cast<std::int16_t>(1000 * k + 50 * j + 5 * i);
    return {base, static_cast<std::int16_t>(base + 1), static_cast<std::int16_t>(-base - 2),
            static_cast<std::int16_t>(base + 3), static_cast<std::int16_t>(base + 4)};
}

void add_record(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& payload) {
    append_record(file, payload);
}

std::vector<std::uint8_t> header_file(const hdr& h) {
    std::vector<std::uint8_t> file;
    add_record(file, analysis_files::encode_wind_header(h));
    return file;
}

std::vector<std::uint8_t> wind_file(const hdr& h, const WordsAt& words, std::int32_t row_points) {
    std::vector<std::uint8_t> file = header_file(h);
    // A negative row_points, the default, writes IMAX points per row. Any other count writes rows
    // that disagree with the header.
    const std::int32_t points = row_points < 0 ? h.IMAX : row_points;
    for (std::int32_t k = 0; k < h.KMAX; ++k)
        for (std::int32_t j = 0; j < h.JMAX; ++j) {
            std::vector<std::uint8_t> row;
            for (std::int32_t i = 0; i < points; ++i)
                for (std::int16_t w : words(i, j, k)) {
                    // Each word goes out low byte first: -62 is 0xFFC2, written as 0xC2 then 0xFF.
                    // A row of 6 points is therefore 6 x 5 x 2 = 60 bytes.
                    const auto u = static_cast<std::uint16_t>(w);
                    row.push_back(static_cast<std::uint8_t>(u & 0xff));
                    row.push_back(static_cast<std::uint8_t>(u >> 8));
                }
            add_record(file, row);
        }
    return file;
}

std::vector<std::uint8_t> packed_file(const hdr& h,
                                      const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> file = header_file(h);
    for (const auto& row : rows) add_record(file, row);
    return file;
}

void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    test_support::write_bytes(p, bytes);
}

chitra framed_state() {
    chitra flic;
    flic.width = 900;
    flic.height = 700;
    flic.pic_left = 64;
    flic.pic_wid = 600;
    flic.pic_ht = 610;
    flic.pic_bottom = 45;
    return flic;
}

chitra loaded_state(const hdr& h, const WordsAt& words) {
    chitra flic = framed_state();
    flic.head = h;
    flic.idim = h.IMAX;
    flic.jdim = h.JMAX;
    flic.kdim = h.KMAX;
    flic.data = GridStore(h.IMAX, h.JMAX, h.KMAX);
    for (std::int32_t k = 0; k < h.KMAX; ++k)
        for (std::int32_t j = 0; j < h.JMAX; ++j)
            for (std::int32_t i = 0; i < h.IMAX; ++i) {
                const Words w = words(i, j, k);
                // copy writes the five words starting at point(k, j, i), visiting points in the
                // same k, j, i order the file rows use.
                std::copy(w.begin(), w.end(), flic.data.point(k, j, i));
            }
    flic.loaded = true;
    // set_ranges prints as the reader does; its messages go to a stream that is discarded.
    std::ostringstream quiet;
    set_ranges(flic, false, quiet);
    // The ARB line spans the whole grid: 12 x 8 km for a 6 x 4 header of 2 km cells.
    flic.x_end = h.SX * static_cast<float>(h.IMAX);
    flic.y_end = h.SY * static_cast<float>(h.JMAX);
    return flic;
}

Words wind_words(double u, double v, double w, double dbz) {
    const double speed = std::hypot(u, v);
    // Direction is where the wind blows from, clockwise from north. For u = 5, v = 0, atan2(-5,
    // -0) = -90 degrees, which is raised to 270.
    double direction = std::atan2(-u, -v) * 180.0 / std::acos(-1.0);
    if (direction < 0.0) direction += 360.0;
    const auto word = [](double value, double scale) {
        return static_cast<std::int16_t>(std::lround(value * scale));
    };
    // Direction and speed are stored in tenths, w in hundredths, and reflectivity in tenths of dBZ
    // (or kNoDataWord below -30). The fifth word is 0.
    Words out{word(direction, 10.0), word(speed, 10.0), word(w, 100.0),
              dbz < -30.0 ? kNoDataWord : word(dbz, 10.0), 0};
    if (out[0] > 3600) out[0] = 0;  // 359.96 degrees rounds to north
    return out;
}

WordsAt truth_vortex_words(const hdr& h) {
    return [h](std::int32_t i, std::int32_t j, std::int32_t k) {
        const test_support::StormModel storm;
        // Gives the point's offset from the storm centre: i = 0 with SX 2 and XZ 10 is x = -10 km.
        // The model is rebuilt on each call and sampled at its centre time.
        const double x = i * static_cast<double>(h.SX) - h.XZ;
        const double y = j * static_cast<double>(h.SY) - h.YZ;
        const double z = h.ZZ + k * static_cast<double>(h.SZ);
        const test_support::StormPoint p = storm.at(x, y, z, storm.t_center);
        return wind_words(p.u, p.v, p.w, p.dbz);
    };
}

double truth_vortex_rmax() {
    return test_support::StormModel{}.rmax;
}

}  // namespace eyewall::grid_viewer::fixtures
