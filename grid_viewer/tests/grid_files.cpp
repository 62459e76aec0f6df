#include "grid_viewer/tests/grid_files.hpp"

#include "foundation/record_file.hpp"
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
    const std::int32_t points = row_points < 0 ? h.IMAX : row_points;
    for (std::int32_t k = 0; k < h.KMAX; ++k)
        for (std::int32_t j = 0; j < h.JMAX; ++j) {
            std::vector<std::uint8_t> row;
            for (std::int32_t i = 0; i < points; ++i)
                for (std::int16_t w : words(i, j, k)) {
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

}  // namespace eyewall::grid_viewer::fixtures
