// The field tables of the IRIS structures: every table lies inside its structure, in
// offset order without overlaps; the tables decode bytes written by hand in either byte
// order and print the dumps the readers' print flag asks for.
#include "radar_input/iris_fields.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/byte_io.hpp"
#include "radar_input/iris_structures.hpp"
#include "radar_input/iris_tdr_header.hpp"

namespace eyewall::radar_input {
namespace {

// Bytes a field takes in the file.
template <class S, class F>
std::size_t stored_size(const F& f) {
    return std::visit(
        [](auto m) -> std::size_t {
            if constexpr (std::is_same_v<decltype(m), TextAt<S>>) {
                return m.length;
            } else {
                using T = std::remove_cvref_t<decltype(std::declval<S&>().*m)>;
                if constexpr (std::is_integral_v<T>) {
                    return sizeof(T);
                } else {
                    return IrisLayout<T>::info.bytes;
                }
            }
        },
        f.member);
}

template <class S>
void check_table() {
    SCOPED_TRACE(IrisLayout<S>::info.what);
    std::size_t end = 0;
    for (const auto& f : IrisLayout<S>::fields) {
        EXPECT_GE(f.offset, end) << f.name << " overlaps the field before it";
        end = f.offset + stored_size<S>(f);
        EXPECT_LE(end, IrisLayout<S>::info.bytes) << f.name << " runs past the structure";
    }
}

TEST(IrisFieldTables, EveryFieldLiesInsideItsStructureInOffsetOrder) {
    check_table<struct_header>();
    check_table<ymds_time>();
    check_table<product_configuration>();
    check_table<product_end>();
    check_table<ingest_configuration>();
    check_table<task_sched_info>();
    check_table<task_dsp_info>();
    check_table<task_calib_info>();
    check_table<task_range_info>();
    check_table<task_scan_words>();
    check_table<task_misc_info>();
    check_table<task_end_info>();
    check_table<raw_prod_bhdr>();
    check_table<ingest_data_hdr>();
    check_table<tdr_ext_header>();
}

// An ingest data header written field by field, in either byte order.
std::vector<std::uint8_t> ingest_data_header_bytes(bool big) {
    ByteWriter w;
    auto i16 = [&](std::int16_t v) { big ? w.i16be(v) : w.i16le(v); };
    auto i32 = [&](std::int32_t v) { big ? w.i32be(v) : w.i32le(v); };
    i16(24);      // structure id
    i16(3);       // format version
    i32(76);      // bytes
    i16(0);       // reserved
    i16(1);       // flags
    i32(50709);   // sweep start: seconds
    i16(0x0C7B);  // milliseconds and flags
    i16(2009);    // year
    i16(8);       // month
    i16(23);      // day
    i16(2);       // sweep number
    i16(360);     // rays per 360
    i16(0);       // first ray index
    i16(360);     // rays expected
    i16(359);     // rays present
    i16(0x4000);  // fixed angle: 90 degrees
    i16(16);      // bits per bin
    i16(9);       // data type: DB_DBZ2
    w.zeros(36);  // spare
    return w.take();
}

TEST(IrisFieldTables, DecodeInEitherByteOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "other byte order" : "machine order");
        const auto bytes = ingest_data_header_bytes(big);
        ASSERT_EQ(bytes.size(), 76u);
        const auto h = decode_structure<ingest_data_hdr>(bytes, big);
        EXPECT_EQ(h.hdr.structure_id, 24);
        EXPECT_EQ(h.hdr.bytes_in_structure, 76);
        EXPECT_EQ(h.sweep_start_time.seconds, 50709);
        EXPECT_EQ(h.sweep_start_time.milliseconds, 0x0C7B);
        EXPECT_EQ(h.sweep_start_time.day, 23);
        EXPECT_EQ(h.sweep_number, 2);
        EXPECT_EQ(h.rays_expected, 360);
        EXPECT_EQ(h.rays_present, 359);
        EXPECT_EQ(h.fixed_angle, 0x4000);
        EXPECT_EQ(h.bits_per_bin, 16);
        EXPECT_EQ(h.data_type, 9);
    }
    const std::vector<std::uint8_t> short_bytes(75);
    EXPECT_THROW(decode_structure<ingest_data_hdr>(short_bytes, false), FormatError);
}

TEST(IrisFieldTables, DumpsFromTheTables) {
    const auto bytes = ingest_data_header_bytes(false);
    IrisFile f("dump", bytes);
    ingest_data_hdr h;
    std::ostringstream os;
    get_ingest_data_hdr(f, h, false, &os);
    const std::string s = os.str();
    EXPECT_EQ(s.rfind(" Ingest data header:\n --------------------\n", 0), 0u) << s;
    EXPECT_NE(s.find(" hdr%structure_id          24\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" sweep_start_time%seconds       50709 s\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" fixed_angle       16384   90.0000000     deg\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" data_type           9 DB_DBZ2 \n"), std::string::npos) << s;

    ByteWriter r;
    r.i32le(15000);   // first bin, cm
    r.i32le(180000);  // last bin, cm
    r.zeros(152);
    IrisFile rf("range", r.take());
    task_range_info range;
    std::ostringstream ros;
    get_task_range_info(rf, range, false, &ros);
    EXPECT_EQ(ros.str(), "first and last bin range bin ranges: 15000 180000 \n");
    EXPECT_EQ(range.raw[4], 0x20);  // the raw bytes are kept: 180000 = 0x2BF20
}

}  // namespace
}  // namespace eyewall::radar_input
