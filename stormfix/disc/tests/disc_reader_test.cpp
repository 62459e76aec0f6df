// The disc reader on files made by the disc writer: the words of a ray and of a tape
// header as the reader delivers them, the gate scalings, the day change, and the rays it
// steps over.
#include "stormfix/disc/disc_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "stormfix/disc/tests/disc_fixture.hpp"

namespace eyewall::stormfix::disc {
namespace {

using namespace testing;

constexpr float kBinary = 180.0f / 32768.0f;

float bam16(double deg) {
    return static_cast<float>(std::lround(deg / kBinary)) * kBinary;
}

TEST(DiscReader, HeaderWordsOfARay) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(12, 0, 0));
    DiscRaySpec r = ray_at(12 * 3600 + 34 * 60 + 56.78);
    r.word4_high = 3;
    r.latitude = 20.5;
    r.longitude = -75.25;
    r.altitude = 3048;
    r.ground_east = 100.0;
    r.ground_north = 50.0;
    r.ground_vertical = 1.5;
    r.wind_east = 10.0;  // from the west
    r.wind_north = 0.0;
    r.wind_vertical = -2.5;
    r.ircu = 7;
    r.angle1 = -10.0;
    r.angle2 = -90.0;
    r.pitch = 2.0;
    r.roll = -3.0;
    r.drift = 4.0;
    r.heading = -20.0;
    const DiscWords ray_words = test_support::disc_ray_words(r);
    w.record(test_support::disc_data_record_words(
        {.sweep = 7, .record_number = 3, .antenna = kTa, .word5_low = 9, .rays = {ray_words}}));
    OpenDisc d(w);

    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    const rayheader& h = d.reader.ray();
    EXPECT_EQ(h.nbytes_rec, 10 + 2 * static_cast<int>(ray_words.size()));
    EXPECT_EQ(h.isweep_ta, 7);
    EXPECT_EQ(h.isweep_lf, 0);
    EXPECT_EQ(h.irecw4, 3);
    EXPECT_EQ(h.irecw5, 9);
    EXPECT_EQ(h.iradar, 2);
    EXPECT_EQ(h.nbytes_ray, 2 * static_cast<int>(ray_words.size()));
    EXPECT_EQ(h.iflag, static_cast<std::int16_t>(0xC000 | (2 << 11) | 5));  // sign-extended
    EXPECT_EQ(h.iantenna, 2);
    EXPECT_EQ(h.itseries, 0);
    EXPECT_EQ(h.iyear, 5);
    EXPECT_EQ(h.imonth, 9);
    EXPECT_EQ(h.iday, 1);
    EXPECT_EQ(h.irayw4, 3);
    EXPECT_EQ(h.raytime, 0.78f + 56.0f + 3600.0f * 12 + 60.0f * 34);
    EXPECT_EQ(h.ihr, 12);
    EXPECT_EQ(h.imin, 34);
    EXPECT_EQ(h.isec, 56);
    EXPECT_EQ(h.ihsec, 78);
    EXPECT_EQ(h.rlat, bam16(20.5));
    EXPECT_EQ(h.rlon, bam16(-75.25));
    EXPECT_EQ(h.ralt, 3048.0f);
    EXPECT_FLOAT_EQ(h.gse, 100.0f);
    EXPECT_FLOAT_EQ(h.gsn, 50.0f);
    EXPECT_FLOAT_EQ(h.gs, std::sqrt(12500.0f));
    EXPECT_FLOAT_EQ(h.vgs, 1.5f);
    EXPECT_FLOAT_EQ(h.ucom, 10.0f);
    EXPECT_FLOAT_EQ(h.vcom, 0.0f);
    EXPECT_FLOAT_EQ(h.wd, 270.0f);  // from the west
    EXPECT_FLOAT_EQ(h.ws, 10.0f);
    EXPECT_FLOAT_EQ(h.vws, -2.5f);
    EXPECT_EQ(h.IRCU, 7);
    EXPECT_EQ(h.angle1, bam16(-10.0));
    EXPECT_EQ(h.angle2, bam16(-90.0) + 360.0f);
    EXPECT_EQ(h.pitch, bam16(2.0));
    EXPECT_EQ(h.roll, bam16(-3.0));
    EXPECT_EQ(h.drift, bam16(4.0));
    EXPECT_EQ(h.heading, bam16(-20.0) + 360.0f);
    EXPECT_EQ(d.reader.position().itime[1], 45296);
    EXPECT_EQ(d.reader.position().isweep[1], 7);
    EXPECT_EQ(d.reader.position().nrec, 1);
}

// The flight-level wind of the components: where it blows from, and how fast.
TEST(DiscReader, WindDirectionAndSpeed) {
    struct Case {
        float u, v, wd, ws;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},      // calm
        {0.0f, -5.0f, 0.0f, 5.0f},     // blowing south: from the north
        {-10.0f, 0.0f, 90.0f, 10.0f},  // from the east
        {0.0f, 5.0f, 180.0f, 5.0f},    // from the south
        {10.0f, 0.0f, 270.0f, 10.0f},  // from the west
        {3.0f, 4.0f, 180.0f + 36.869896f, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(wdir1(c.u, c.v), c.wd, 2e-4f) << c.u << ", " << c.v;
        EXPECT_FLOAT_EQ(speed1(c.u, c.v), c.ws) << c.u << ", " << c.v;
    }
    // The reader's own factor, 57.295826, not 180 / pi.
    EXPECT_EQ(wdir1(-1.0f, -1.0f), std::atan2(1.0f, 1.0f) * 57.295826f);
}

// Gate bytes: 64 is 0 dBZ, 128 is 0 m/s, 0 is no data (-32 dBZ, -888.88 m/s); velocity in
// steps of the TA Nyquist velocity (12.8 m/s) / 128; gates past the coded ones are empty.
// The fields argument picks the arrays: the others keep what the ray before left.
TEST(DiscReader, GateScalingsAndFields) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(12, 0, 0));
    DiscRaySpec first = ray_at(43200.0, {64, 0, 65, 255}, {128, 0, 192, 1});
    first.width = true;
    first.width_bytes = {0, 128, 255};
    DiscRaySpec second = ray_at(43201.0, {66, 70}, {130});
    second.width = true;
    second.width_bytes = {10};
    DiscRaySpec third = ray_at(43202.0, {80}, {140});
    w.rays(1, kTa, std::vector<DiscRaySpec>{first, second, third});
    OpenDisc d(w);
    const rayheader& h = d.reader.ray();

    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 7), DiscStatus::ray);
    EXPECT_EQ(h.ray_dbz[0], 0.0f);
    EXPECT_EQ(h.ray_dbz[1], -32.0f);
    EXPECT_EQ(h.ray_dbz[2], 0.5f);
    EXPECT_EQ(h.ray_dbz[3], 95.5f);
    EXPECT_EQ(h.ray_dbz[4], -32.0f);
    EXPECT_EQ(h.ray_dbz[511], -32.0f);
    EXPECT_EQ(h.ray_vel[0], 0.0f);
    EXPECT_EQ(h.ray_vel[1], -888.88f);
    EXPECT_FLOAT_EQ(h.ray_vel[2], 6.4f);
    EXPECT_FLOAT_EQ(h.ray_vel[3], -12.7f);
    EXPECT_EQ(h.ray_vel[511], -888.88f);
    EXPECT_EQ(h.ray_width[0], 0.0f);
    EXPECT_FLOAT_EQ(h.ray_width[1], 6.4f);
    EXPECT_FLOAT_EQ(h.ray_width[2], 12.75f);

    // Fields 6: reflectivity and velocity; the width stays the first ray's.
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(h.ray_dbz[0], 1.0f);
    EXPECT_EQ(h.ray_dbz[1], 3.0f);
    EXPECT_FLOAT_EQ(h.ray_vel[0], 0.2f);
    EXPECT_EQ(h.ray_vel[2], -888.88f);
    EXPECT_FLOAT_EQ(h.ray_width[1], 6.4f);

    // Fields 4: reflectivity alone.
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 4), DiscStatus::ray);
    EXPECT_EQ(h.ray_dbz[0], 8.0f);
    EXPECT_FLOAT_EQ(h.ray_vel[0], 0.2f);
}

// A header-only read leaves the gates; radardata_disc then decodes that same ray, and the
// next read goes on after it.  Without a header-only read before, it does nothing.
TEST(DiscReader, HeaderOnlyReadThenTheGates) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(12, 0, 0));
    w.rays(1, kTa,
           std::vector<DiscRaySpec>{ray_at(43200.0, {70}, {130}), ray_at(43201.0, {72}, {132})});
    OpenDisc d(w);
    const rayheader& h = d.reader.ray();
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 0), DiscStatus::ray);
    EXPECT_EQ(h.raytime, 43200.0f);
    EXPECT_EQ(h.ray_dbz[0], -32.0f);
    d.reader.radardata_disc(6);
    EXPECT_EQ(h.ray_dbz[0], 3.0f);
    EXPECT_FLOAT_EQ(h.ray_vel[0], 0.2f);
    d.reader.radardata_disc(6);  // nothing pending
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(h.raytime, 43201.0f);
    EXPECT_EQ(h.ray_dbz[0], 4.0f);
    EXPECT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::end_of_data);
}

DiscTapeHeaderSpec full_header() {
    DiscTapeHeaderSpec h = header_at(12, 34, 56);
    h.tape_number = 7;
    h.word4 = 321;
    h.word37 = 11;
    h.code38 = 8;
    h.aircraft = 43;
    h.flight_id = "050914I1";
    h.text = "AB";
    h.lf = {.word1 = 3,
            .dual_prf_index = 1,
            .range_delay_km = 2,
            .variable_spacing = 1,
            .gate_spacing_m = 150,
            .spacing_multiplier = 1,
            .range_delay_fraction = 5000,
            .gate_count = 300,
            .wavelength = 532,
            .prf = 1000};
    h.ta = {.word1 = 4,
            .dual_prf_index = 2,
            .word3 = 8192,
            .word4 = 40,
            .word6 = 512,
            .word7 = -32,
            .word8 = 8,
            .word15 = 15,
            .range_delay_km = 1,
            .gate_spacing_m = 150,
            .spacing_multiplier = 250,  // 37500 m: beyond 16 bits
            .range_delay_fraction = 2500,
            .gate_count = 400,
            .word59 = 59,
            .wavelength = 320,
            .prf = 1600,
            .word92 = -35};
    return h;
}

TEST(DiscReader, TapeHeaderWordsAndGeometry) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(full_header());
    w.rays(1, kTa, std::vector<DiscRaySpec>{ray_at(45296.0)});
    OpenDisc d(w);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    const tapeheader& t = d.reader.tape();
    EXPECT_EQ(t.nbytes_hdr, 2048);
    EXPECT_EQ(t.itape, 7);
    EXPECT_EQ(t.word4, 321);
    EXPECT_EQ(t.thh, 12);
    EXPECT_EQ(t.tmm, 34);
    EXPECT_EQ(t.tss, 56);
    EXPECT_EQ(t.word37, 11);
    EXPECT_EQ(t.code38, 1);
    EXPECT_EQ(t.NAIRCRAFT, 43);
    EXPECT_EQ(std::string(t.flight_id.data(), 8), "050914I1");
    EXPECT_EQ(std::string(t.text.data(), 16), "AB              ");
    EXPECT_EQ(t.block_word1[0], 3);
    EXPECT_EQ(t.block_word1[1], 4);
    EXPECT_EQ(t.block_word3[1], 2.0f);
    EXPECT_EQ(t.block_word4[1], 2.5f);
    EXPECT_EQ(t.block_word6[1], 2.0f);
    EXPECT_EQ(t.block_word7[1], -2.0f);
    EXPECT_EQ(t.block_word8[1], 0.5f);
    EXPECT_EQ(t.block_word15[1], 15);
    EXPECT_EQ(t.block_word59[1], 59);
    EXPECT_FLOAT_EQ(t.block_word92[1], 3.5f);
    EXPECT_EQ(t.idual_lf, 1);
    EXPECT_EQ(t.idual_ta, 2);
    EXPECT_EQ(t.prf_lf, 1000.0f);
    EXPECT_EQ(t.prf_ta, 1600.0f);
    EXPECT_FLOAT_EQ(t.vnyq_lf, 0.0532f * 1000.0f * 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(t.vnyq_ta, 0.032f * 1600.0f * 3.0f / 4.0f);
    // LF: its variable flag describes no known layout; the table is filled as fixed.
    EXPECT_EQ(t.ivar_lf, 1);
    EXPECT_FLOAT_EQ(t.GTLN, 0.15f);
    EXPECT_FLOAT_EQ(t.RDEL[0], 2.5f);
    EXPECT_FLOAT_EQ(t.ranges_lf[0], 2.65f);
    EXPECT_FLOAT_EQ(t.ranges_lf[299], 2.5f + 300 * 0.15f);
    EXPECT_EQ(t.ranges_lf[300], 0.0f);
    EXPECT_EQ(t.nbins_lf, 300);
    EXPECT_FLOAT_EQ(t.rmax_lf, 47.5f);
    // TA: the spacing product beyond 16 bits, the first gate one spacing out.
    EXPECT_EQ(t.ivar_ta, 0);
    EXPECT_FLOAT_EQ(t.GTLN1, 37.5f);
    EXPECT_EQ(t.GTLN2, 0.0f);
    EXPECT_EQ(t.GTLN3, 0.0f);
    EXPECT_FLOAT_EQ(t.RDEL[1], 1.25f);
    EXPECT_FLOAT_EQ(t.ranges_ta[0], 38.75f);
    EXPECT_EQ(t.nbins_ta, 400);
    EXPECT_EQ(t.nbins, 400);
    EXPECT_FLOAT_EQ(t.rmax_ta, 1.25f + 400 * 37.5f);
    EXPECT_EQ(t.rdelcor_lf, 0.0f);
    EXPECT_EQ(t.RDELCORTA, 0.0f);
    EXPECT_EQ(t.rawhdr[0], 0);  // no copy asked for

    EXPECT_EQ(d.messages(),
              " tape header record read at 123456\n"
              " 050914I1 tape#    7\n"
              " Flag for LF variable bin spacing is on,**VAR. RANGES ARE UNDEFINED AT THE "
              "MOMENT**\n"
              " maximum range of the LF radar=  47.50\n"
              " GTLN=   0.150 RDEL=   2.50 # bins= 300\n"
              " maximum range of the TA radar= ******\n"
              " GTLN1=  37.500 GTLN2=   0.000 GTLN3=   0.000 RDEL=   1.25 # bins= 400\n");
}

// Variable TA spacing: 256 gates at the block's spacing, 128 at 0.15 km, 128 at 0.3 km;
// the maximum range is that of gate 512.  The header-copy flag copies the whole header.
TEST(DiscReader, VariableTailSpacingAndTheRawCopy) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    DiscTapeHeaderSpec spec = header_at(12, 0, 0);
    spec.ta.variable_spacing = 1;
    spec.ta.gate_spacing_m = 300;
    spec.ta.spacing_multiplier = 4;  // not used by the variable layout
    spec.ta.range_delay_km = 1;
    w.tape_header(spec);
    w.rays(1, kTa, std::vector<DiscRaySpec>{ray_at(43200.0)});
    OpenDisc d(w);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 1, 6), DiscStatus::ray);
    const tapeheader& t = d.reader.tape();
    EXPECT_EQ(t.ivar_ta, 1);
    EXPECT_FLOAT_EQ(t.GTLN1, 0.3f);
    EXPECT_FLOAT_EQ(t.GTLN2, 0.15f);
    EXPECT_FLOAT_EQ(t.GTLN3, 0.3f);
    EXPECT_FLOAT_EQ(t.ranges_ta[0], 1.3f);
    EXPECT_FLOAT_EQ(t.ranges_ta[255], 1.0f + 256 * 0.3f);
    EXPECT_NEAR(t.ranges_ta[256] - t.ranges_ta[255], 0.15f, 1e-5f);
    EXPECT_NEAR(t.ranges_ta[383], 1.0f + 256 * 0.3f + 128 * 0.15f, 1e-4f);
    EXPECT_NEAR(t.ranges_ta[384] - t.ranges_ta[383], 0.3f, 1e-4f);
    EXPECT_NEAR(t.ranges_ta[511], 1.0f + 256 * 0.3f + 128 * 0.15f + 128 * 0.3f, 1e-4f);
    EXPECT_NEAR(t.rmax_ta, t.ranges_ta[511], 1e-4f);
    EXPECT_NE(d.messages().find("\n Flag for TA variable bin spacing is on.\n"), std::string::npos);
    const DiscWords header = test_support::disc_tape_header_words(spec);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), t.rawhdr.begin()));
}

// Ray times across midnight: a drop of more than 80000 s adds a day to that time and every
// later one (hours 24 and more); a shifted time above 122400 s goes back a day.
TEST(DiscReader, TimesAcrossMidnight) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(23, 59, 0));
    w.rays(1, kTa,
           std::vector<DiscRaySpec>{ray_at(86399.5), ray_at(0.5), ray_at(1.0), ray_at(36000.0),
                                    ray_at(36001.0)});
    OpenDisc d(w);
    struct Expected {
        float rtime;
        std::int32_t ihr;
    };
    const Expected expected[] = {
        {86399.5f, 23}, {86400.5f, 24}, {86401.0f, 24}, {122400.0f, 34}, {36001.0f, 10}};
    for (const Expected& e : expected) {
        ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
        EXPECT_EQ(d.reader.ray().raytime, e.rtime);
        EXPECT_EQ(d.reader.ray().ihr, e.ihr);
        EXPECT_EQ(d.reader.position().itime[1], static_cast<std::int32_t>(e.rtime));
    }
}

TEST(DayChange, ShiftsAfterMidnightAndResetsOnALargerDrop) {
    std::ostringstream out;
    DayChange c;
    auto next = [&](float t) {
        c.chktm1(t, out);
        return t;
    };
    EXPECT_EQ(next(86000.0f), 86000.0f);
    EXPECT_EQ(next(85990.0f), 85990.0f);  // a small drop: no midnight
    EXPECT_EQ(next(10.0f), 86410.0f);     // midnight
    EXPECT_EQ(next(20.0f), 86420.0f);
    // A drop of more than a day after at most 49 shifted times clears the shift.
    EXPECT_EQ(next(-100.0f), -100.0f);
    EXPECT_FALSE(c.shifting());
    EXPECT_EQ(out.str(), " RESETTING ICHNGTM,ICHNGCOUNTER\n");

    // After 50 shifted times, such a drop shifts like any other.
    DayChange d;
    float t = 86000.0f;
    d.chktm1(t, out);
    for (int k = 0; k < 50; ++k) {
        t = static_cast<float>(k);
        d.chktm1(t, out);
        EXPECT_EQ(t, 86400.0f + static_cast<float>(k));
    }
    t = -1000.0f;
    d.chktm1(t, out);
    EXPECT_EQ(t, 85400.0f);
    EXPECT_TRUE(d.shifting());
}

TEST(DiscReader, TimeOfDay) {
    EXPECT_EQ(timsec_disc(0, 0, 0, 0), 0.0f);
    EXPECT_EQ(timsec_disc(12, 34, 56, 78), 45296.78f);
    EXPECT_EQ(timsec_disc(23, 59, 59, 99), 86399.99f);
}

// Rays before any tape header come with no gates (nbins 0) and no Nyquist velocity; a
// record of the other antenna is counted and indexed, then skipped whole.
TEST(DiscReader, DataBeforeAHeaderAndTheOtherAntenna) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.rays(4, kTa, std::vector<DiscRaySpec>{ray_at(43200.0, {80}, {150})});
    w.rays(9, kLf, std::vector<DiscRaySpec>{ray_at(43201.0, {80}, {150})});
    w.rays(4, kTa, std::vector<DiscRaySpec>{ray_at(43202.0, {80}, {150})});
    OpenDisc d(w);
    const rayheader& h = d.reader.ray();
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.tape().nbins, 0);
    EXPECT_EQ(d.reader.tape().vnyq_ta, 0.0f);
    EXPECT_EQ(h.ray_dbz[0], -32.0f);
    EXPECT_EQ(h.ray_vel[0], -888.88f);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(h.raytime, 43202.0f);
    EXPECT_EQ(h.isweep_lf, 9);
    EXPECT_EQ(h.isweep_ta, 4);
    EXPECT_EQ(d.reader.position().isweep[0], 9);
    EXPECT_EQ(d.reader.position().nrec, 3);
    EXPECT_EQ(d.reader.position().keylf.record[0], 2);  // first LF sweep at record 2
    EXPECT_EQ(d.reader.position().keylf.time[0], 43201);

    // Antenna 0 takes both.
    OpenDisc both(w, "both.dat");
    EXPECT_EQ(read_all_times(both.reader), (std::vector<float>{43200.0f, 43202.0f}));
    std::vector<std::int32_t> antennas;
    OpenDisc any(w, "any.dat");
    while (any.reader.radardiscread1(0, 0, 6) == DiscStatus::ray)
        antennas.push_back(any.reader.ray().iradar);
    EXPECT_EQ(antennas, (std::vector<std::int32_t>{2, 1, 2}));
}

// Rays the reader steps over: a ray whose last word is not 1 (the rest of its record with
// it) and a time-series ray; the end of the file, reported once per read.
TEST(DiscReader, RaysSteppedOverAndTheEnd) {
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(12, 0, 0));
    DiscRaySpec bad_end = ray_at(43200.0, {70});
    bad_end.end_word = 5;
    DiscRaySpec series = ray_at(43202.0, {70});
    series.time_series = true;
    w.rays(1, kTa, std::vector<DiscRaySpec>{bad_end, ray_at(43201.0)});
    w.rays(1, kTa, std::vector<DiscRaySpec>{series, ray_at(43203.0)});
    OpenDisc d(w);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43203.0f);
    const std::size_t bad_words = test_support::disc_ray_words(bad_end).size();
    char line[128];
    std::snprintf(line, sizeof line,
                  " radar(1=LF,2=TA):2 corrupted size= %6zuend of ray not 1 sweep#      1\n",
                  bad_words);
    const std::string said = d.messages();
    EXPECT_EQ(said.substr(said.find(" radar(")),
              std::string(line) + " Time series data flag; not set up to read time series.\n");
    EXPECT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::end_of_data);
    EXPECT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::end_of_data);
    EXPECT_EQ(d.messages(),
              "  -2 End of disc file occurred:120003\n  -2 End of disc file occurred:120003\n");
}

TEST(DiscReader, AFileThatCannotBeOpened) {
    test_support::ScratchDir dir;
    std::ostringstream out, terminal;
    DiscReader reader(out);
    const DiscOpen o = reader.openradarfile("missing.dat", terminal);
    EXPECT_FALSE(o.ok());
    EXPECT_NE(o.reason.find("missing.dat"), std::string::npos);
    EXPECT_EQ(terminal.str(), "Error opening file:      2\n");  // ENOENT
    EXPECT_EQ(reader.radardiscread1(kTa, 0, 6), DiscStatus::end_of_data);
}

}  // namespace
}  // namespace eyewall::stormfix::disc
