/*
 * Checks the disc-format decoders against a tape header built word by word, then against copies of
 * it changed to reach other cases. hand_tape_header gives the raw words and hand_tape_header_spec
 * gives the same content as a writer spec, so one test checks the decoding and another checks that
 * the test writer yields identical words. Later tests cover record kinds, gate-range tables, the
 * byte-to-unit scalings and how locate_disc_ray checks each ray against the record around it.
 */
#include "radar_input/disc_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/record_file.hpp"
#include "radar_input/disc_records.hpp"
#include "test_support/disc_writer.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using Words = std::vector<std::int16_t>;
using test_support::DiscRaySpec;
using test_support::DiscTapeHeaderSpec;

// Keeps the 16-bit pattern, so hex values from 0x8000 up become negative words.
std::int16_t w(unsigned v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// A tape header worked out word by word.
Words hand_tape_header() {
    // Word 2 is the record length in bytes, 2048 for these 1024 words. put takes word numbers
    // counted from 1.
    Words h(1024, 0);
    auto put = [&](int n, std::int16_t v) { h[static_cast<std::size_t>(n - 1)] = v; };
    put(1, 0);
    put(2, 2048);
    put(3, 7);  // tape 7
    put(4, 321);
    // The year is stored without its century and decodes as 2005.
    put(6, 5);  // 2005
    put(7, 9);
    put(8, 14);
    put(9, 12);
    put(10, 34);
    put(11, 56);
    // Word 38 holds 8, which code38 turns into 1.
    put(37, 11);
    put(38, 8);
    put(39, 43);
    put(40, w(0x3530));  // "05", low byte first
    put(41, w(0x3930));  // "09"
    put(42, w(0x3431));  // "14"
    put(43, w(0x3149));  // "I1"
    put(81, w(0x4241));  // "AB", then blanks
    for (int n = 82; n <= 88; ++n) put(n, w(0x2020));
    // LF block (word 100 + j).
    put(101, 3);
    // The dual-PRF index sits in the high byte.
    put(102, w(0x0100));  // dual-PRF index 1
    put(141, 2);
    put(142, 1);  // variable flag: the LF table is filled as fixed
    // 150 m gates with multiplier 1. The range delay is word 141 in km plus word 146 in units of
    // 0.0001 km, here 2 + 0.5.
    put(143, 150);
    put(145, 1);
    put(146, 5000);
    put(149, 600);  // more gates than the tables hold
    // 532 in units of 0.0001 m is 0.0532 m. With PRF 1000 and index 1 the Nyquist velocity is
    // 0.0532 x 1000 x 2 / 4 = 26.6.
    put(172, 532);
    put(174, 1000);
    // TA block (word 400 + j).
    put(401, 4);
    put(402, w(0x0200));  // dual-PRF index 2
    put(403, 8192);       // / 4096 = 2
    put(404, 40);         // / 16 = 2.5
    put(406, 512);        // / 256 = 2
    put(407, -32);        // / 16 = -2
    put(408, 8);          // / 16 = 0.5
    put(415, 15);
    put(441, 1);
    put(443, 150);
    put(445, 250);  // 150 m x 250 = 37500 m, beyond 16 bits
    put(446, 2500);
    put(449, 400);
    put(459, 59);
    // 320 is 0.032 m, and the TA range delay is 1 + 2500 x 0.0001 = 1.25 km.
    put(472, 320);
    put(474, 1600);
    put(492, -35);  // |-35| x 0.1 = 3.5
    return h;
}

// The same header as writer input: the year is given in full and word 38 as its raw 8.
DiscTapeHeaderSpec hand_tape_header_spec() {
    DiscTapeHeaderSpec s;
    s.tape_number = 7;
    s.word4 = 321;
    s.year = 2005;
    s.month = 9;
    s.day = 14;
    s.hour = 12;
    s.minute = 34;
    s.second = 56;
    s.word37 = 11;
    s.code38 = 8;
    s.aircraft = 43;
    s.flight_id = "050914I1";
    s.text = "AB";
    s.lf = {.word1 = 3,
            .dual_prf_index = 1,
            .range_delay_km = 2,
            .variable_spacing = 1,
            .gate_spacing_m = 150,
            .spacing_multiplier = 1,
            .range_delay_fraction = 5000,
            .gate_count = 600,
            .wavelength = 532,
            .prf = 1000};
    s.ta = {.word1 = 4,
            .dual_prf_index = 2,
            .word3 = 8192,
            .word4 = 40,
            .word6 = 512,
            .word7 = -32,
            .word8 = 8,
            .word15 = 15,
            .range_delay_km = 1,
            .variable_spacing = 0,
            .gate_spacing_m = 150,
            .spacing_multiplier = 250,
            .range_delay_fraction = 2500,
            .gate_count = 400,
            .word59 = 59,
            .wavelength = 320,
            .prf = 1600,
            .word92 = -35};
    return s;
}

TEST(DiscTapeHeader, DecodesTheWordsWorkedOutByHand) {
    const Words words = hand_tape_header();
    ASSERT_EQ(disc_record_kind(words), DiscRecordKind::tape_header);
    const DiscTapeHeader h = decode_disc_tape_header(words);
    EXPECT_EQ(h.tape_number(), 7);
    EXPECT_EQ(h.word(tape_word::kWord4), 321);
    EXPECT_EQ(h.year(), 2005);
    EXPECT_EQ(h.month(), 9);
    EXPECT_EQ(h.day(), 14);
    EXPECT_EQ(h.hour(), 12);
    EXPECT_EQ(h.minute(), 34);
    EXPECT_EQ(h.second(), 56);
    EXPECT_EQ(h.word(tape_word::kWord37), 11);
    EXPECT_EQ(h.code38(), 1);
    EXPECT_EQ(h.aircraft(), 43);
    EXPECT_EQ(h.flight_id(), "050914I1");
    // Words 81 to 88 give 16 characters: "AB" and 14 blanks.
    EXPECT_EQ(h.text(), "AB              ");

    const DiscAntennaBlock ta = h.block(DiscAntenna::ta);
    EXPECT_EQ(ta.word(block_word::kWord1), 4);
    EXPECT_EQ(ta.dual_prf_index(), 2);
    EXPECT_FLOAT_EQ(ta.word3_scaled(), 2.0f);
    EXPECT_FLOAT_EQ(ta.word4_scaled(), 2.5f);
    EXPECT_FLOAT_EQ(ta.word6_scaled(), 2.0f);
    EXPECT_FLOAT_EQ(ta.word7_scaled(), -2.0f);
    EXPECT_FLOAT_EQ(ta.word8_scaled(), 0.5f);
    EXPECT_EQ(ta.word(block_word::kWord15), 15);
    EXPECT_EQ(ta.word(block_word::kWord59), 59);
    EXPECT_FLOAT_EQ(ta.word92_scaled(), 3.5f);
    EXPECT_EQ(ta.gate_count(), 400);
    EXPECT_FLOAT_EQ(ta.range_delay_km(), 1.25f);
    // An extra delay passed in is added: 1.25 + 0.5.
    EXPECT_FLOAT_EQ(ta.range_delay_km(0.5f), 1.75f);
    EXPECT_FLOAT_EQ(ta.fixed_gate_spacing_km(), 37.5f);
    EXPECT_FLOAT_EQ(ta.wavelength_m(), 0.032f);
    EXPECT_FLOAT_EQ(ta.prf_hz(), 1600.0f);
    // Index 2 gives the factor 3.
    EXPECT_FLOAT_EQ(ta.nyquist_velocity(), 0.032f * 1600.0f * 3.0f / 4.0f);

    const DiscAntennaBlock lf = h.block(DiscAntenna::lf);
    EXPECT_EQ(lf.word(block_word::kWord1), 3);
    EXPECT_EQ(lf.dual_prf_index(), 1);
    EXPECT_FLOAT_EQ(lf.nyquist_velocity(), 0.0532f * 1000.0f * 2.0f / 4.0f);
    EXPECT_TRUE(lf.variable_spacing());
}

TEST(DiscTapeHeader, TheWriterMakesTheSameWords) {
    EXPECT_EQ(test_support::disc_tape_header_words(hand_tape_header_spec()), hand_tape_header());
}

TEST(DiscTapeHeader, Code38AndRecordKinds) {
    Words h = hand_tape_header();
    // Word 38 values 8 and 9 map to 1 and 2, and any other value maps to 0. h[37] is word 38.
    const std::pair<int, int> codes[] = {{8, 1}, {9, 2}, {7, 0}, {0, 0}};
    for (const auto& [word, code] : codes) {
        h[37] = static_cast<std::int16_t>(word);
        EXPECT_EQ(decode_disc_tape_header(h).code38(), code) << word;
    }

    struct Case {
        Words words;
        DiscRecordKind kind;
    };
    Words other_length = hand_tape_header();
    other_length[1] = 2046;
    // A tape header needs id 0, a length of 2048 bytes and enough words, while id 1 gives a data
    // record.
    const Case cases[] = {
        {hand_tape_header(), DiscRecordKind::tape_header},
        {other_length, DiscRecordKind::other},  // id 0 of another length
        {Words{1, 10, 1, 1, w(0x0200)}, DiscRecordKind::data},
        {Words{0, 2048, 1, 1}, DiscRecordKind::other},  // too few words for a tape header
        {Words{5, 8, 0, 0}, DiscRecordKind::other},
        {Words{1}, DiscRecordKind::other},
    };
    for (const Case& c : cases) EXPECT_EQ(disc_record_kind(c.words), c.kind);
    // Decoding a record that is not a tape header throws rather than reading wrong words.
    EXPECT_THROW(decode_disc_tape_header(other_length), InputError);
}

// With fixed spacing, gate i (from 0) lies at delay + (i + 1) x spacing. For TA that is 1.25 + 400
// x 37.5 = 15001.25 km for the last gate, which is also rmax.
TEST(DiscGateGeometry, FixedSpacingIsTheThirtyTwoBitProduct) {
    const DiscTapeHeader h = decode_disc_tape_header(hand_tape_header());
    const DiscGateGeometry ta = ta_gate_geometry(h.block(DiscAntenna::ta));
    EXPECT_FALSE(ta.variable);
    EXPECT_FLOAT_EQ(ta.GTLN1, 37.5f);
    EXPECT_EQ(ta.GTLN2, 0.0f);
    EXPECT_EQ(ta.GTLN3, 0.0f);
    ASSERT_EQ(ta.ranges.size(), 400u);
    // The first gate lies one spacing beyond the range delay.
    EXPECT_FLOAT_EQ(ta.ranges[0], 1.25f + 37.5f);
    EXPECT_FLOAT_EQ(ta.ranges[399], 1.25f + 400.0f * 37.5f);
    EXPECT_FLOAT_EQ(ta.rmax, 1.25f + 400.0f * 37.5f);

    // LF: 600 gates of 0.15 km; the flag for variable spacing leaves the fixed table, and
    // the table holds 512 gates.
    const DiscGateGeometry lf = lf_gate_geometry(h.block(DiscAntenna::lf), 0.25f);
    EXPECT_FALSE(lf.variable);
    EXPECT_FLOAT_EQ(lf.RDEL, 2.75f);
    EXPECT_EQ(lf.nbins, 600);
    ASSERT_EQ(lf.ranges.size(), 512u);
    EXPECT_FLOAT_EQ(lf.ranges[511], 2.75f + 512.0f * 0.15f);
    EXPECT_FLOAT_EQ(lf.rmax, 2.75f + 600.0f * 0.15f);
}

TEST(DiscGateGeometry, VariableTaSpacingHasThreeSegments) {
    Words words = hand_tape_header();
    // Indexes are word numbers minus 1: TA word 442 is the variable flag, 443 the first spacing
    // and 449 the gate count.
    words[400 + 41] = 1;    // TA block word 42: variable
    words[400 + 42] = 250;  // word 43: 250 m for the first 256 gates
    words[400 + 48] = 100;  // the gate count does not matter
    const DiscGateGeometry ta =
        ta_gate_geometry(decode_disc_tape_header(words).block(DiscAntenna::ta));
    EXPECT_TRUE(ta.variable);
    EXPECT_FLOAT_EQ(ta.GTLN1, 0.25f);
    EXPECT_FLOAT_EQ(ta.GTLN2, 0.15f);
    EXPECT_FLOAT_EQ(ta.GTLN3, 0.3f);
    // 256 gates at 0.25 km, then 128 at 0.15 and 128 at 0.3 make 512 entries. Gate 255 lies at
    // 1.25 + 64 = 65.25 km.
    ASSERT_EQ(ta.ranges.size(), 512u);
    EXPECT_FLOAT_EQ(ta.ranges[0], 1.25f + 0.25f);
    EXPECT_FLOAT_EQ(ta.ranges[255], 1.25f + 256.0f * 0.25f);
    EXPECT_NEAR(ta.ranges[256] - ta.ranges[255], 0.15f, 1e-4f);
    EXPECT_NEAR(ta.ranges[383] - ta.ranges[255], 128 * 0.15f, 1e-4f);
    EXPECT_NEAR(ta.ranges[384] - ta.ranges[383], 0.3f, 1e-4f);
    EXPECT_NEAR(ta.ranges[511] - ta.ranges[383], 128 * 0.3f, 1e-4f);
    EXPECT_NEAR(ta.rmax, ta.ranges[511], 1e-4f);
}

// Reflectivity is byte / 2 - 32. Velocity is (byte - 128) / 128 times Nyquist, so byte 1 gives
// -127/128 x 16 = -15.875. Width is byte / 256 times Nyquist. Byte 0 is no data, giving velocity
// -888.88 and width 0.
TEST(DiscScalings, GateBytes) {
    struct Case {
        std::int32_t byte;
        float dbz, vel, width;
    };
    const float nyq = 16.0f;
    const Case cases[] = {
        {0, -32.0f, -888.88f, 0.0f},  // no data
        {64, 0.0f, -8.0f, 4.0f},      // 0 dBZ
        {128, 32.0f, 0.0f, 8.0f},     // zero velocity
        {1, -31.5f, -15.875f, 0.0625f}, {255, 95.5f, 15.875f, 15.9375f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(disc_dbz(c.byte), c.dbz) << c.byte;
        EXPECT_FLOAT_EQ(disc_velocity(c.byte, nyq), c.vel) << c.byte;
        EXPECT_FLOAT_EQ(disc_width(c.byte, nyq), c.width) << c.byte;
    }
    // The factor is the index plus one.
    EXPECT_EQ(dual_prf_factor(0), 1);
    EXPECT_EQ(dual_prf_factor(1), 2);
    EXPECT_EQ(dual_prf_factor(2), 3);
    EXPECT_EQ(dual_prf_factor(3), 4);
}

TEST(DiscRays, LocateChecksEveryRayAgainstItsRecord) {
    // A record of header words and rays: [5 header words][ray of 24 words][...].
    auto ray = [](int words, std::int16_t last) {
        Words r(static_cast<std::size_t>(words), 0);
        r[0] = static_cast<std::int16_t>(2 * words);
        r.back() = last;
        return r;
    };
    auto record = [](std::initializer_list<Words> rays) {
        Words rec{1, 0, 1, 1, w(0x0200)};
        for (const Words& r : rays) rec.insert(rec.end(), r.begin(), r.end());
        rec[1] = static_cast<std::int16_t>(2 * rec.size());
        return rec;
    };
    struct Case {
        const char* name;
        Words rec;
        std::size_t consumed;
        DiscRayCheck check;
        std::int32_t isize;
    };
    // The record has 5 + 24 = 29 words. One byte rounds down to no words, and 60 bytes claim 30
    // words, more than the record holds, so both give bad_size.
    Words zero_length = record({ray(24, 1)});
    zero_length[5] = 1;  // one byte: no words
    Words huge = record({ray(24, 1)});
    huge[5] = 2 * 30;  // more words than the record holds
    const Case cases[] = {
        {"good", record({ray(24, 1), ray(23, 1)}), 5, DiscRayCheck::good, 24},
        {"second ray", record({ray(24, 1), ray(23, 1)}), 29, DiscRayCheck::good, 23},
        {"no end word", record({ray(24, 7)}), 5, DiscRayCheck::no_end_word, 24},
        {"no words", zero_length, 5, DiscRayCheck::bad_size, 0},
        {"larger than the record", huge, 5, DiscRayCheck::bad_size, 30},
        {"too short for its header", record({ray(10, 1), ray(24, 1)}), 5, DiscRayCheck::too_short,
         10},
        {"nothing left", record({ray(24, 1)}), 29, DiscRayCheck::bad_size, 0},
    };
    for (const Case& c : cases) {
        const DiscRaySlot slot = locate_disc_ray(c.rec, c.consumed);
        EXPECT_EQ(slot.check, c.check) << c.name;
        EXPECT_EQ(slot.isize, c.isize) << c.name;
        if (c.check == DiscRayCheck::good) {
            EXPECT_EQ(slot.words.size(), static_cast<std::size_t>(c.isize)) << c.name;
            // The slot's words point into the record itself, starting at the consumed offset.
            EXPECT_EQ(slot.words.data(), c.rec.data() + c.consumed) << c.name;
        } else {
            EXPECT_TRUE(slot.words.empty()) << c.name;
        }
    }
    // A ray that starts late enough to end past the record, though it is not longer than
    // the record.
    Words late = record({ray(24, 1), ray(23, 1)});
    // The record has 5 + 24 + 23 = 52 words. 24 words starting at 29 would end at 53, beyond the
    // record, though 24 alone fits within 52.
    late[29] = 2 * 24;
    const DiscRaySlot slot = locate_disc_ray(late, 29);
    EXPECT_EQ(slot.check, DiscRayCheck::beyond_record);
    EXPECT_EQ(slot.isize, 24);
}

}  // namespace
}  // namespace eyewall::radar_input
