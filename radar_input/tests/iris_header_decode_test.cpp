// Header decoding into the ray records, IRIS times, data-type listings and dialogues,
// and the record readers on a written tail-radar file.
#include "radar_input/iris_header_decode.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/tests/iris_tail_fixture.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

// Seconds of the day split into hours, minutes and seconds, and milliseconds become hundredths.
// 50709 s is 14:05:09, and 70 ms is 7 hundredths.
TEST(IrisTime, SplitsAndPrintsTheLine) {
    ymds_time t{14 * 3600 + 5 * 60 + 9, 70, 2009, 8, 23};
    std::ostringstream os;
    const SplitTime s = read_time_structure(&os, t);
    EXPECT_EQ(os.str(), "14:05:09.07 08-23-2009\n");
    EXPECT_EQ(s.hour, 14);
    EXPECT_EQ(s.minute, 5);
    EXPECT_EQ(s.second, 9);
    EXPECT_EQ(s.hundredths, 7);
    EXPECT_EQ(s.year, 2009);
    // Flags in the upper bits of the millisecond word: 0x0C7B is 123 ms.
    t.milliseconds = 0x0C7B;
    // 123 ms gives 12 hundredths, so the value is truncated, not rounded.
    EXPECT_EQ(read_time_structure(nullptr, t).hundredths, 12);
}

// A record 2 with only the range, PRF, sample size and calibration words set. The noise and
// reflectivity calibration words are in sixteenths of a dB: 40/16 = 2.5 and -16/16 = -1.
iris_record_2 task_with_range(std::int32_t first, std::int32_t step, std::int16_t bins) {
    iris_record_2 rec;
    rec.range.first_bin_range = first;
    rec.range.output_step = step;
    rec.range.num_output_bins = bins;
    rec.dsp.prf = 2400;
    rec.dsp.sample_size = 48;
    rec.calib.refl_slope = -12;
    rec.calib.noise_threshold = 40;  // 2.5 dB
    rec.calib.sqi_threshold = 102;
    rec.calib.refl_calibration = -16;  // -1 dBZ
    return rec;
}

// Each range is first + i·step, converted from cm to km. Index 1199 is 15000 + 1199·15000 =
// 18,000,000 cm = 180 km. Entries from num_output_bins up to 2047 are -999.
TEST(IrisTaskHeader, RangeTableAndCalibrationWords) {
    tapeheader tape;
    read_task_hdr(nullptr, task_with_range(15000, 15000, 1200), tape);
    EXPECT_NEAR(tape.ranges_ta[0], 0.15f, 1e-6f);
    EXPECT_NEAR(tape.ranges_ta[1], 0.30f, 1e-6f);
    EXPECT_NEAR(tape.ranges_ta[1199], 180.0f, 1e-4f);  // km
    EXPECT_FLOAT_EQ(tape.ranges_ta[1200], -999.0f);
    EXPECT_FLOAT_EQ(tape.ranges_ta[2047], -999.0f);
    EXPECT_FLOAT_EQ(tape.prf_ta, 2400.0f);
    EXPECT_EQ(tape.sample_size, 48);
    EXPECT_FLOAT_EQ(tape.refl_slope, -12.0f);
    EXPECT_FLOAT_EQ(tape.refl_noise_threshold, 2.5f);
    EXPECT_FLOAT_EQ(tape.sqi_threshold, 102.0f);
    EXPECT_FLOAT_EQ(tape.cal_reflectivity, -1.0f);

    // With 3000 output bins, more than the 2048-entry table, every entry is computed. The last is
    // 15000 + 2047·15000 cm = 307.2 km.
    read_task_hdr(nullptr, task_with_range(15000, 15000, 3000), tape);
    EXPECT_NEAR(tape.ranges_ta[2047], 0.15f * 2048, 1e-3f);  // 2048 computed, no -999.0
}

// Calibration flags of 512 trigger the platform velocity warning, and the dump also prints the
// task DSP fields.
TEST(IrisTaskHeader, DumpWarnsOfRemovedPlatformVelocity) {
    iris_record_2 rec = task_with_range(0, 100, 10);
    rec.calib.flags = 512;
    tapeheader tape;
    std::ostringstream os;
    read_task_hdr(&os, rec, tape);
    EXPECT_NE(os.str().find("Warning! platform vel removed!"), std::string::npos);
    EXPECT_NE(os.str().find("tsk_dsp%prf"), std::string::npos);
}

// A time of 3602 s is 01:00:02, and 250 ms gives 25 hundredths, so raytime is 3602.25. Angles
// scale so that 2^30 is 90 degrees and -2^29 is -45.
TEST(IrisProductHeader, TimeAndRadarPosition) {
    iris_record_1 rec;
    rec.config.ingest_sweep_input_time = ymds_time{3600 + 2, 250, 2009, 8, 24};
    rec.end.latitude = 1073741824;   // 90 degrees
    rec.end.longitude = -536870912;  // -45 degrees
    rec.end.height_above_ground = 120;
    rayheader ray;
    read_product_hdr(nullptr, rec, ray);
    EXPECT_EQ(ray.iyear, 2009);
    EXPECT_EQ(ray.iday, 24);
    EXPECT_EQ(ray.ihr, 1);
    EXPECT_EQ(ray.isec, 2);
    EXPECT_EQ(ray.ihsec, 25);
    EXPECT_NEAR(ray.raytime, 3602.25f, 1e-3f);
    EXPECT_FLOAT_EQ(ray.rlat, 90.0f);
    EXPECT_FLOAT_EQ(ray.rlon, -45.0f);
    EXPECT_FLOAT_EQ(ray.ralt, 120.0f);
    std::ostringstream os;
    read_product_hdr(&os, rec, ray);
    EXPECT_NE(os.str().find("Product Configuration"), std::string::npos);
}

// Each line is the type as two digits and a blank, then its description padded to 72 characters.
// Type 6 gets only blanks, and type 40 gets the out-of-range text.
TEST(IrisDataTypes, ShowDspDbType) {
    std::ostringstream os;
    show_dsp_db_type(os, 9);
    std::string want = "09 DB_DBZ2  Reflectivity  2 byte ";
    want.resize(3 + 72, ' ');
    EXPECT_EQ(os.str(), want + "\n");
    os.str("");
    show_dsp_db_type(os, 40);
    EXPECT_NE(os.str().find("40"), std::string::npos);
    EXPECT_NE(os.str().find("out or range"), std::string::npos);
    os.str("");
    show_dsp_db_type(os, 6);
    EXPECT_EQ(os.str(), "06 " + std::string(72, ' ') + "\n");
}

// Flags as though a sweep had been read that lists these types in this order.
rvp8_data_flags sweep_types(std::initializer_list<int> types) {
    rvp8_data_flags f;
    f.num_fields = static_cast<int>(types.size());
    int k = 0;
    for (int t : types) f.field_type[k++] = t;
    return f;
}

// The input 9 is refused with " no good." because it is not in the sweep. Then 2 fills dBZ and 3
// fills Doppler; 7 is refused and 4 fills width. Text that is not a number throws InputError, and
// end of input throws QuietStop.
TEST(IrisDataTypes, SetDataFlagsAsksUntilTheTypeIsInTheSweep) {
    rvp8_data_flags f = sweep_types({0, 2, 3, 4});
    std::istringstream in("9 2\n3\n7 4\n");
    std::ostringstream out;
    EXPECT_EQ(set_data_flags(f, in, out), 1);
    EXPECT_EQ(f.wanted, (std::array<std::int32_t, 3>{2, 3, 4}));
    const std::string s = out.str();
    EXPECT_NE(s.find("available data types:"), std::string::npos);
    EXPECT_NE(s.find("Enter type for dBZ array:"), std::string::npos);
    EXPECT_NE(s.find("Enter type for Doppler array:"), std::string::npos);
    EXPECT_NE(s.find("Enter type for spectral width array:"), std::string::npos);
    EXPECT_NE(s.find(" no good."), std::string::npos) << s;
    EXPECT_NE(s.find("7 "), std::string::npos);

    std::istringstream bad("x");
    EXPECT_THROW(set_data_flags(f, bad, out), InputError);
    std::istringstream none("");
    EXPECT_THROW(set_data_flags(f, none, out), QuietStop);
}

// With no fields read, both calls give -1. Once a sweep's types are known, show_data_flags writes
// its listing to the unit stream.
TEST(IrisDataTypes, FieldCountIsChecked) {
    rvp8_data_flags f;  // no sweep read yet
    std::istringstream in("2\n");
    std::ostringstream out, unit;
    EXPECT_EQ(set_data_flags(f, in, out), -1);
    EXPECT_NE(out.str().find("Bad # data types. read a ray!"), std::string::npos);
    EXPECT_EQ(show_data_flags(f, unit, out), -1);
    f = sweep_types({9, 10, 11});
    EXPECT_EQ(show_data_flags(f, unit, out), 1);
    EXPECT_NE(unit.str().find("spectal width variable:"), std::string::npos);
    EXPECT_NE(unit.str().find("11 DB_WIDTH2"), std::string::npos);
}

// The written name is the prefix followed by YYMMDDhhmmss. A path padded with blanks to 132
// characters opens as the unpadded name.
TEST(IrisRecords, BlankPaddedNameAndCountersAtTheFirstSweep) {
    test_support::ScratchDir scratch;
    const std::string name = testing::write_tail_file(
        scratch.path(), {testing::day_time(23, 0, 34, 18), {{2058, {0.0, 1.0}}}}, "XYZ");
    EXPECT_EQ(name, "XYZ090823003418.RAW0001");
    std::string padded = (scratch.path() / name).string();
    padded.resize(132, ' ');
    IrisFile f;
    std::ostringstream out;
    ASSERT_NO_THROW(open_iris_file(f, padded, out)) << out.str();
    EXPECT_EQ(f.name(), (scratch.path() / name).string());
    iris_record_1 r1;
    iris_record_2 r2;
    read_iris_record_1(f, false, nullptr, r1);
    read_iris_record_2(f, false, nullptr, r2);
    RayCounters c{0, 2 * kIrisRecordWords};
    EXPECT_EQ(c.words_read, 6144);
    EXPECT_EQ(f.pos(), 2u * 6144);
    std::vector<ingest_data_hdr> h(4);
    raw_prod_bhdr b;
    read_iris_sweep_start(f, false, nullptr, b, h, 4, c.words_left, c.words_read);
    // A record holds 3072 words. The sweep start takes a 6-word block header and four ingest
    // headers of 38 words (76 bytes) each, so 3066 - 152 words are left in the record.
    EXPECT_EQ(c.words_left, 3066 - 38 * 4);
    EXPECT_EQ(c.words_read, 6144 + 6 + 38 * 4);
    EXPECT_EQ(h[0].data_type, 0);
    EXPECT_EQ(h[1].data_type, 9);
    EXPECT_EQ(h[3].rays_expected, 2);
    EXPECT_EQ(r2.scan.num_sweeps, 1);
    EXPECT_EQ(r2.ingest.num_associated_files, 4);
    EXPECT_EQ(r1.config.ingest_sweep_input_time.seconds, 2058);

    // A file that cannot be opened ends the run, with both messages printed once.
    EXPECT_THROW(open_iris_file(f, "no/such/file.RAW1", out), FatalStop);
    EXPECT_EQ(out.str(), "Can't open no/such/file.RAW1\n  Coild not open file. adios \n");
}

// The first structure is written big-endian and decoded as swapped. The time is decoded unswapped
// and then put through swap_time_str, and it must equal a direct swapped decode.
TEST(IrisRecords, ByteSwapping) {
    EXPECT_EQ(swap_short(0x1234), 0x3412);
    EXPECT_EQ(swap_long(0x11223344), 0x44332211);
    // A structure header and a time written in the other byte order.
    ByteWriter w;
    w.i16be(27);
    w.i16be(8);
    w.i32be(640);
    w.i16be(0);
    w.i16be(3);
    const struct_header h = decode_structure<struct_header>(w.data(), true);
    EXPECT_EQ(h.structure_id, 27);
    EXPECT_EQ(h.bytes_in_structure, 640);
    EXPECT_EQ(h.flags, 3);
    // A time read in the other byte order comes back whole.
    ByteWriter tw;
    tw.i32be(50709);
    tw.u16be(0x0C7B);
    tw.i16be(2009);
    tw.i16be(8);
    tw.i16be(23);
    const ymds_time t = swap_time_str(decode_structure<ymds_time>(tw.data(), false));
    EXPECT_EQ(t.seconds, 50709);
    EXPECT_EQ(t.milliseconds, 0x0C7B);
    EXPECT_EQ(t.year, 2009);
    EXPECT_EQ(t.month, 8);
    EXPECT_EQ(t.day, 23);
    const ymds_time d = decode_structure<ymds_time>(tw.data(), true);
    EXPECT_EQ(d.seconds, 50709);
    EXPECT_EQ(d.day, 23);
    IrisFile swapped("swapped", w.take());
    // Only the first word is read. A value of 27 means no swapping, and in both cases the position
    // stays at the start.
    EXPECT_EQ(check_byte_swapping(swapped), 1);  // 27 read as 0x1B00
    ByteWriter le;
    le.i16le(27);
    IrisFile plain("plain", le.take());
    EXPECT_EQ(check_byte_swapping(plain), 0);
    EXPECT_EQ(plain.pos(), 0u);
}

// Each cut falls inside a different structure. The FormatError names the structure being read
// where the bytes ran out, and the file.
TEST(IrisRecords, TruncatedHeadersNameTheStructure) {
    test_support::ScratchDir scratch;
    const std::string name = testing::write_tail_file(
        scratch.path(), {testing::day_time(23, 0, 34, 18), {{2058, {0.0}}}});
    auto bytes = test_support::read_bytes(scratch / name);
    struct Cut {
        std::size_t at;
        const char* what;
    };
    for (Cut cut :
         {Cut{5, "structure header"}, Cut{400, "product end"},
          Cut{6144 + 700, "task DSP information"}, Cut{6144 + 6000, "rest of record 2"}}) {
        IrisFile f("cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut.at));
        iris_record_1 r1;
        iris_record_2 r2;
        try {
            read_iris_record_1(f, false, nullptr, r1);
            read_iris_record_2(f, false, nullptr, r2);
            ADD_FAILURE() << "no error for a cut at " << cut.at;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(cut.what), std::string::npos) << e.what();
            EXPECT_EQ(e.file(), "cut");
        }
    }
}

}  // namespace
}  // namespace eyewall::radar_input
