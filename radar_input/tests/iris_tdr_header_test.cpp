// The tail radar's extended header: conversion, source choices, ages, plausibility.
#include "radar_input/iris_tdr_header.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/errors.hpp"
#include "test_support/iris_writer.hpp"

namespace eyewall::radar_input {
namespace {

namespace ts = eyewall::test_support;

// A header whose three sources carry different values, so the source of each word shows.
ts::TdrExtendedHeader three_sources() {
    ts::TdrExtendedHeader h;
    // The loader must keep this value unchanged; the byte-order test later checks it again after
    // its words have been swapped.
    h.time_since_sweep_start = 1234;
    // Equal ages of 500 fall inside every source's accepted range in the age cases below, so by
    // default all three sources count as valid.
    h.gps_age = h.irs_age = h.velmo_age = 500;
    h.gps_lat = ts::bam32_from_deg(10.0);
    h.gps_long = ts::bam32_from_deg(-60.0);
    h.gps_alt = 300000;  // 3000 m
    // The GPS velocities differ from the inertial ones, so the default motion results show which
    // source was used.
    h.gps_vel_e = 1000;
    h.gps_vel_n = 2000;
    h.gps_vel_v = 300;
    h.irs_lat = ts::bam32_from_deg(11.0);
    h.irs_long = ts::bam32_from_deg(-61.0);
    h.irs_vel_e = 12000;  // 120 m/s
    h.irs_vel_n = 5000;   // 50 m/s
    // Vertical speeds are in hundredths of m/s, so -150 is read as vgs = -1.5 m/s.
    h.irs_vel_v = -150;
    h.irs_pitch = ts::bam16_from_deg(2.0);
    h.irs_roll = ts::bam16_from_deg(-3.0);
    h.irs_heading = ts::bam16_from_deg(-170.0);
    h.irs_drift = ts::bam16_from_deg(4.0);
    h.irs_wind_dir = ts::bam16_from_deg(45.0);
    // The inertial wind speed of 700 differs from VELMO's 2000, so a default wind speed of 20 m/s
    // shows that VELMO was chosen.
    h.irs_wind_vel = 700;
    h.velmo_lat = ts::bam32_from_deg(12.0);
    h.velmo_long = ts::bam32_from_deg(-62.0);
    // 310000 is 3100 m. It appears as cur.w[21] by default, and as ralt when altitude is taken
    // from VELMO.
    h.velmo_alt = 310000;
    h.velmo_wind_dir = ts::bam16_from_deg(180.0 - 0.0);  // from the south
    h.velmo_wind_vel = 2000;                             // 20 m/s
    // Read as vws = -0.5 m/s.
    h.velmo_wind_vel_v = -50;
    return h;
}

// Counts newline characters, so a listing whose last line is ended by a newline gives its number
// of lines.
std::size_t test_lines(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// Encodes the header into 16-bit words and loads them in native byte order (false), with no
// listing stream.
tdr_ext_header loaded(const ts::TdrExtendedHeader& h) {
    const auto words = ts::encode_tdr_header(h);
    std::vector<std::int16_t> w(words.begin(), words.end());
    tdr_ext_header x;
    load_TDR_hdr(w, x, false, nullptr);
    return x;
}

struct Converted {
    rayheader ray;
    current_tdr_hdr cur;
};

// Runs load and conversion together. With the default flags, each navigation word is taken from
// its usual source.
Converted convert(const ts::TdrExtendedHeader& h, hidden_hdr_flags flags = {}) {
    Converted c;
    read_tdr_hdr(loaded(h), flags, c.cur, c.ray);
    return c;
}

TEST(IrisTdrHeader, LoadKeepsEveryFieldAtItsOffset) {
    const tdr_ext_header x = loaded(three_sources());
    // complete() holds here because the whole 136-byte header is present, as num_bytes shows.
    EXPECT_TRUE(x.complete());
    EXPECT_EQ(x.time_since_sweep_start, 1234);
    EXPECT_EQ(x.num_bytes, 136);
    EXPECT_EQ(x.irs_vel_v, -150);
    EXPECT_EQ(x.irs_heading, ts::bam16_from_deg(-170.0));
    EXPECT_EQ(x.velmo_alt, 310000);
    EXPECT_EQ(x.velmo_wind_vel_v, -50);
}

TEST(IrisTdrHeader, LoadPrintsEveryField) {
    const auto words = ts::encode_tdr_header(three_sources());
    std::vector<std::int16_t> w(words.begin(), words.end());
    tdr_ext_header x;
    std::ostringstream os;
    load_TDR_hdr(w, x, false, &os);
    const std::string s = os.str();
    // An rfind from position 0 matches only at the start, so this checks that the listing opens
    // with the title line and its underline.
    EXPECT_EQ(s.rfind(" TDR extended header words\n -----------------\n", 0), 0u) << s;
    for (const char* name : {"time_since_sweep_start",
                             "cal_sig_level",
                             "num_bytes",
                             "gps_age",
                             "irs_age",
                             "velmo_age",
                             "gps_lat",
                             "gps_long",
                             "gps_alt",
                             "gps_vel_e",
                             "gps_vel_n",
                             "gps_vel_v",
                             "irs_lat",
                             "irs_long",
                             "irs_vel_e",
                             "irs_vel_n",
                             "irs_vel_v",
                             "irs_pitch",
                             "irs_roll",
                             "irs_heading",
                             "irs_drift",
                             "irs_tru_track",
                             "irs_pitch_r",
                             "irs_roll_r",
                             "irs_yaw_r",
                             "irs_wind_vel",
                             "irs_wind_dir",
                             "velmo_lat",
                             "velmo_long",
                             "velmo_alt",
                             "velmo_ground_vel",
                             "time_stamp",
                             "velmo_vel_v",
                             "velmo_pitch",
                             "velmo_roll",
                             "velmo_heading",
                             "velmo_drift",
                             "velmo_track",
                             "velmo_radalt_val",
                             "velmo_wind_vel",
                             "velmo_wind_dir",
                             "velmo_wind_vel_v"}) {
        // The spaces on both sides keep a name such as velmo_wind_vel from matching inside
        // velmo_wind_vel_v.
        EXPECT_NE(s.find(std::string(" ") + name + " "), std::string::npos) << name;
    }
    // Two title lines plus one line for each of the 42 named fields.
    EXPECT_EQ(test_lines(s), 2u + 42u);
}

TEST(IrisTdrHeader, WordsOfTheOtherByteOrder) {
    // A file of the other byte order: each 16-bit word has been swapped by the decoder,
    // so 32-bit fields arrive high word first.
    const auto words = ts::encode_tdr_header(three_sources());
    std::vector<std::int16_t> w(words.begin(), words.end());
    // time_since_sweep_start is 32 bits wide, so its two words are exchanged to imitate a file of
    // the other order.
    std::swap(w[0], w[1]);                                                  // bytes 0..3
    // Swaps the word pairs (8,9) through (28,29), covering the 32-bit fields in bytes 16..59.
    // Loading with the swap flag set must exchange them back, so the values below match the native
    // case.
    for (std::size_t k = 8; k + 1 < 30; k += 2) std::swap(w[k], w[k + 1]);  // bytes 16..59
    tdr_ext_header x;
    load_TDR_hdr(w, x, true, nullptr);
    EXPECT_EQ(x.time_since_sweep_start, 1234);
    EXPECT_EQ(x.gps_alt, 300000);
    EXPECT_EQ(x.irs_vel_v, -150);
    EXPECT_EQ(x.velmo_age, 500);
}

TEST(IrisTdrHeader, DefaultChoicesTakeEachWordFromItsSource) {
    const Converted c = convert(three_sources());
    EXPECT_NEAR(c.ray.rlat, 10.0f, 1e-4f);  // GPS
    EXPECT_NEAR(c.ray.rlon, -60.0f, 1e-4f);
    EXPECT_NEAR(c.ray.ralt, 3000.0f, 1e-3f);
    EXPECT_NEAR(c.ray.gse, 120.0f, 1e-3f);  // inertial
    EXPECT_NEAR(c.ray.gsn, 50.0f, 1e-3f);
    // The ground speed is derived from the inertial components: sqrt(120² + 50²) = 130 m/s.
    EXPECT_NEAR(c.ray.gs, 130.0f, 1e-3f);
    EXPECT_NEAR(c.ray.vgs, -1.5f, 1e-4f);
    EXPECT_NEAR(c.ray.wd, 180.0f, 1e-2f);  // VELMO wind
    EXPECT_NEAR(c.ray.ws, 20.0f, 1e-4f);
    EXPECT_NEAR(c.ray.vws, -0.5f, 1e-4f);
    // Wind from 180 degrees at 20 m/s blows toward the north, giving u = 0 and v = 20.
    EXPECT_NEAR(c.ray.ucom, 0.0f, 1e-3f);  // from the south: blowing north
    EXPECT_NEAR(c.ray.vcom, 20.0f, 1e-3f);
    EXPECT_NEAR(c.ray.pitch, 2.0f, 1e-2f);
    EXPECT_NEAR(c.ray.roll, -3.0f, 1e-2f);
    EXPECT_NEAR(c.ray.heading, -170.0f, 1e-2f);
    EXPECT_NEAR(c.ray.drift, 4.0f, 1e-2f);
    // The current header keeps every source's own words whatever the choice. Word 36 is the GPS
    // age, word 6 the inertial latitude (11) and word 21 the VELMO altitude (3100 m).
    EXPECT_FLOAT_EQ(c.cur.w[36], 500.0f);
    EXPECT_NEAR(c.cur.w[6], 11.0f, 1e-4f);
    EXPECT_NEAR(c.cur.w[21], 3100.0f, 1e-3f);
}

struct AgeCase {
    const char* name;
    int source;  // 0 GPS, 1 inertial, 2 VELMO
    std::int16_t age;
    bool valid;
};

void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << c.name;
}

class IrisTdrAge : public ::testing::TestWithParam<AgeCase> {};

// The conditional yields a reference, so only the chosen source's age is overwritten.
TEST_P(IrisTdrAge, OldOrNegativeAgeMakesTheSourceMissing) {
    const AgeCase& a = GetParam();
    auto h = three_sources();
    (a.source == 0 ? h.gps_age : a.source == 1 ? h.irs_age : h.velmo_age) = a.age;
    const Converted c = convert(h);
    // For a valid age a value must not be the -999 missing marker; for a rejected age it must be.
    auto missing = [&](float v) { return a.valid ? v != -999.0f : v == -999.0f; };
    if (a.source == 0) {
        EXPECT_TRUE(missing(c.ray.rlat) && missing(c.ray.rlon) && missing(c.ray.ralt));
        // Rejecting one source leaves the words taken from the other sources untouched.
        EXPECT_NE(c.ray.wd, -999.0f);
    } else if (a.source == 1) {
        for (float v : {c.ray.gse, c.ray.gsn, c.ray.gs, c.ray.vgs, c.ray.pitch, c.ray.roll,
                        c.ray.drift, c.ray.heading}) {
            EXPECT_TRUE(missing(v)) << v;
        }
        EXPECT_NE(c.ray.rlat, -999.0f);
    } else {
        for (float v : {c.ray.wd, c.ray.ws, c.ray.vws, c.ray.ucom, c.ray.vcom}) {
            EXPECT_TRUE(missing(v)) << v;
        }
        EXPECT_NE(c.ray.gs, -999.0f);
    }
    // The raw age is still recorded in the current header even when it makes the source missing.
    EXPECT_FLOAT_EQ(c.cur.w[36 + a.source], static_cast<float>(a.age));
}

// The limits traced here: GPS 999 is kept and 1001 rejected; VELMO 0 and 1000 are kept, 1001 and
// -1 rejected; an inertial age of 2000 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Ages, IrisTdrAge,
    ::testing::Values(AgeCase{"Velmo1001", 2, 1001, false}, AgeCase{"VelmoMinus1", 2, -1, false},
                      AgeCase{"Velmo1000", 2, 1000, true}, AgeCase{"Velmo0", 2, 0, true},
                      AgeCase{"Inertial2000", 1, 2000, false}, AgeCase{"Gps1001", 0, 1001, false},
                      AgeCase{"Gps999", 0, 999, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IrisTdrHeader, NegativeWindDirectionIsTurnedIntoCompassBearing) {
    auto h = three_sources();
    // In 16-bit angle units, -16384 is a quarter turn backwards. The conversion adds 360 to the
    // negative result, giving 270.
    h.velmo_wind_dir = -16384;  // -90 degrees
    EXPECT_NEAR(convert(h).ray.wd, 270.0f, 1e-3f);
}

TEST(IrisTdrHeader, OtherChoices) {
    hidden_hdr_flags f;
    set_hdr_flags(f, 1, 3, 1, 2, 1);
    Converted c;
    // These preset values show that read_tdr_hdr leaves the ground speed words untouched when
    // motion is chosen from GPS.
    c.ray.gse = 7.0f;
    c.ray.gs = 8.0f;
    read_tdr_hdr(loaded(three_sources()), f, c.cur, c.ray);
    EXPECT_NEAR(c.ray.rlat, 11.0f, 1e-4f);    // inertial position
    EXPECT_NEAR(c.ray.ralt, 3100.0f, 1e-3f);  // VELMO altitude
    EXPECT_FLOAT_EQ(c.ray.gse, 7.0f);         // motion from GPS leaves the words
    EXPECT_FLOAT_EQ(c.ray.gs, 8.0f);
    EXPECT_FLOAT_EQ(c.ray.wd, -999.0f);  // wind only from VELMO
    EXPECT_FLOAT_EQ(c.ray.ucom, -999.0f);
    // The same Converted is reused, so the -999 values below show that the call overwrote the
    // earlier 7 and 8.
    set_hdr_flags(f, 3, 1, 1, 0, 3);
    read_tdr_hdr(loaded(three_sources()), f, c.cur, c.ray);
    EXPECT_NEAR(c.ray.rlat, 12.0f, 1e-4f);  // VELMO position
    EXPECT_FLOAT_EQ(c.ray.ralt, -999.0f);   // the inertial source has no altitude
    EXPECT_FLOAT_EQ(c.ray.gse, -999.0f);    // no motion source
    EXPECT_FLOAT_EQ(c.ray.gs, -999.0f);
}

TEST(IrisTdrHeader, ShortHeaderOfAGroundRadarGivesNoNavigation) {
    // A ground radar's 20-byte extended header: time and calibration level only.
    std::vector<std::int16_t> w(10, 0);
    w[0] = 3672;  // ms since sweep start (low word)
    tdr_ext_header x;
    load_TDR_hdr(w, x, false, nullptr);
    EXPECT_FALSE(x.complete());
    // Only 20 bytes are available, so complete() is false and conversion sets every navigation
    // word to -999.
    EXPECT_EQ(x.available_bytes, 20);
    EXPECT_EQ(x.time_since_sweep_start, 3672);
    Converted c;
    read_tdr_hdr(x, hidden_hdr_flags{}, c.cur, c.ray);
    for (float v : {c.ray.rlat, c.ray.ralt, c.ray.gs, c.ray.wd, c.ray.pitch, c.ray.heading}) {
        EXPECT_FLOAT_EQ(v, -999.0f);
    }
}

TEST(IrisTdrFlags, SetStoresOnlyKnownSources) {
    hidden_hdr_flags f;
    // Choices 0 and 4 are stored as -1. Only 1, 2 and 3 are kept.
    set_hdr_flags(f, 0, 2, 4, 3, 1);
    EXPECT_EQ(f.choice, (std::array<std::int32_t, 5>{-1, 2, -1, 3, 1}));
    std::ostringstream os;
    show_hdr_flags(os, f);
    const std::string s = os.str();
    EXPECT_NE(s.find("TDR haeder choices:"), std::string::npos);
    EXPECT_NE(s.find("Nav from"), std::string::npos);
    // An entry stored as -1 is shown as not set.
    EXPECT_NE(s.find("NOR set!"), std::string::npos);
    EXPECT_NE(s.find("AC motion from VELMO"), std::string::npos);
    EXPECT_NE(s.find("Flight level wind from inertial"), std::string::npos);
    EXPECT_EQ(s.find("Alt from"), std::string::npos);  // the altitude choice is not listed
}

TEST(IrisTdrFlags, OperatorDialogue) {
    hidden_hdr_flags f;  // 2, 2, 1, 1, 3
    // Keep position; altitude 3; keep the rest; not OK; then keep all and OK.
    std::istringstream in("y n 3 y y y n  y y y y y y");
    std::ostringstream out;
    inter_set_hdr_flags(f, in, out);
    EXPECT_EQ(f.choice, (std::array<std::int32_t, 5>{2, 3, 1, 1, 3}));
    const std::string s = out.str();
    EXPECT_NE(s.find("Alt from GPS"), std::string::npos) << s;
    EXPECT_NE(s.find("enter new value (1-3):"), std::string::npos);
    EXPECT_NE(s.find("Try again"), std::string::npos);
    EXPECT_NE(s.find("Alt from VELMO"), std::string::npos);

    // The input runs out partway through the dialogue, which ends with QuietStop.
    std::istringstream ends("y y");
    EXPECT_THROW(inter_set_hdr_flags(f, ends, out), QuietStop);
}

TEST(IrisZavBlocks, FlagsEachWordOutOfRange) {
    rayheader r;
    r.ralt = 3000;
    r.ws = 10;
    r.wd = 90;
    r.vws = 1;
    r.gs = 120;
    r.gse = 100;
    r.gsn = 50;
    r.vgs = 1;
    // Every word is within range, so the mask is 0. Setting gs to 0 alone gives 16, the
    // ground-speed bit.
    EXPECT_EQ(check_zav_blocks(r), 0);
    r.gs = 0;
    EXPECT_EQ(check_zav_blocks(r), 16);
    rayheader m;
    m.ralt = m.ws = m.wd = m.vws = m.gs = m.gse = m.gsn = m.vgs = m.pitch = m.drift = m.roll =
        -999.0f;
    // With every checked word set to -999, ten bits are set, giving 1023.
    EXPECT_EQ(check_zav_blocks(m), 1023);
    std::ostringstream os;
    print_zav_blocks(os, m, 1023);
    EXPECT_NE(os.str().find("Bad Header. Flags: "), std::string::npos);
    EXPECT_NE(os.str().find("pitch,drift,roll,heading: "), std::string::npos);
    // Empties the stream so the next search sees only the good-header text.
    os.str("");
    print_zav_blocks(os, r, 0);
    EXPECT_NE(os.str().find("Good Header"), std::string::npos);
}

TEST(IrisTdrHeader, ListingCarriesTheLabels) {
    const Converted c = convert(three_sources());
    std::ostringstream os;
    print_tdr_header(os, c.cur);
    for (const char* label : {"gps lat, long: ", "airs_tru_track: ", "velm_ground_vel: ",
                              "velmo_wind_vel_v: ", " time_since_sweep_start: ", "velmo_age: "}) {
        EXPECT_NE(os.str().find(label), std::string::npos) << label;
    }
}

}  // namespace
}  // namespace eyewall::radar_input
