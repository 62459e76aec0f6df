// Damaged disc files: every size read from the file is checked before it is used.  Each
// damaged record, ray or tape header is reported and stepped over, and the good rays
// around it are delivered (under the sanitizers: without a read or write out of bounds).
#include <gtest/gtest.h>

#include <functional>

#include "foundation/errors.hpp"
#include "stormfix/disc/disc_reader.hpp"
#include "stormfix/disc/tests/disc_fixture.hpp"

namespace eyewall::stormfix::disc {
namespace {

using namespace testing;

// Keeps the low 16 bits of v as a signed disc word, so values with the top bit set, such as
// word(0x8000 | 10), fit a DiscWords entry; 0x800A becomes -32758.
std::int16_t word(unsigned v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// A data record of the tail radar, sweep 1, record number 2, holding these rays' words.
DiscWords record_of(std::vector<DiscWords> rays, int antenna = kTa) {
    // Every record built here is sweep 1, record number 2, which is why the expected messages
    // quote rec#= 2 and sweep#= 1.
    return test_support::disc_data_record_words(
        {.sweep = 1, .record_number = 2, .antenna = antenna, .rays = std::move(rays)});
}

// Gate bytes 70 and 80 decode to 3 and 8 dBZ, and 130 and 140 to 0.2 and 1.2 m/s, at the TA
// Nyquist step of 0.1 m/s; the test checks these values on every delivered ray.
DiscWords good_ray(double t) {
    return test_support::disc_ray_words(ray_at(t, {70, 80}, {130, 140}));
}

// One damage is written between the good rays at 43200 and 43300. The message is matched as a
// substring of all the reader said, and times lists every ray delivered, in order.
struct HostileCase {
    const char* name;
    std::function<void(DiscFileWriter&)> damage;  // written between the good rays
    std::string message;                          // what the reader says about it
    std::vector<float> times;                     // of the rays delivered
};

const HostileCase kCases[] = {
    {"record over 8192 bytes",
     [](DiscFileWriter& w) {
         // 4500 words make 9000 bytes, above the 8192 that the case name sets. Word 1 gives that
         // 9000, which is the size the message quotes.
         DiscWords r(4500, 0);
         r[0] = 1;
         r[1] = 9000;
         r[2] = 1;
         r[3] = 2;
         r[4] = word(0x0200);
         w.record(r);
     },
     " radar(1=LF,2=TA):2 corrupted record size=   9000 rec#=      2 sweep#=      1 record "
     "skipped\n",
     {43200, 43300}},
    {"tape header with 600 gates",
     [](DiscFileWriter& w) {
         // The header time 12:01:00 gives the "tape header of 120100" in the message. The header
         // is skipped whole, so the TA geometry from the first header stays in use.
         DiscTapeHeaderSpec h = header_at(12, 1, 0);
         h.ta.gate_count = 600;
         w.tape_header(h);
     },
     " radar(1=LF,2=TA):2 corrupted gate count=    600 in the tape header of 120100 skipped\n",
     {43200, 43300}},
    {"tape header with a negative gate count",
     [](DiscFileWriter& w) {
         DiscTapeHeaderSpec h = header_at(12, 1, 0);
         h.lf.gate_count = -4;
         w.tape_header(h);
     },
     " radar(1=LF,2=TA):1 corrupted gate count=     -4 in the tape header of 120100 skipped\n",
     {43200, 43300}},
    {"tape header with dual-PRF index 3",
     [](DiscFileWriter& w) {
         DiscTapeHeaderSpec h = header_at(12, 1, 0);
         h.ta.dual_prf_index = 3;
         w.tape_header(h);
     },
     " radar(1=LF,2=TA):2 corrupted dual-PRF index=      3 in the tape header of 120100 "
     "skipped\n",
     {43200, 43300}},
    {"ray running past its record",
     [](DiscFileWriter& w) {
         DiscWords late = good_ray(43250);
         // Word 0 is the ray's length in bytes. Twenty bytes over the ray's own size runs 10 words
         // past the record. Only this ray is lost: the ray at 43240 before it is still delivered,
         // and the expected text stops before the size because that size depends on the ray's word
         // count.
         late[0] = static_cast<std::int16_t>(2 * late.size() + 20);  // 10 words too long
         w.record(record_of({good_ray(43240), late}));
     },
     " radar(1=LF,2=TA):2 corrupted size=     ",
     {43200, 43240, 43300}},
    {"ray longer than its record",
     [](DiscFileWriter& w) {
         DiscWords ray = good_ray(43250);
         // 20000 bytes is reported as size= 10000, in words. In the same way, the -8 below is
         // reported as -4 and the 20 as 10.
         ray[0] = 20000;
         w.record(record_of({ray}));
     },
     " radar(1=LF,2=TA):2 corrupted size=  10000 rec#=      2 sweep#=      1\n",
     {43200, 43300}},
    {"ray of a negative length",
     [](DiscFileWriter& w) {
         DiscWords ray = good_ray(43250);
         ray[0] = -8;
         w.record(record_of({ray}));
     },
     " radar(1=LF,2=TA):2 corrupted size=     -4 rec#=      2 sweep#=      1\n",
     {43200, 43300}},
    {"ray too short for its header",
     [](DiscFileWriter& w) {
         DiscWords ray = good_ray(43250);
         // The ray is cut to 10 words but keeps 1 as its last word. The only fault left is a
         // length too short for a ray header.
         ray.resize(10);
         ray[0] = 20;
         ray[9] = 1;
         w.record(record_of({ray}));
     },
     " radar(1=LF,2=TA):2 corrupted size=     10 rec#=      2 sweep#=      1\n",
     {43200, 43300}},
    {"coded run past the end of its ray",
     [](DiscFileWriter& w) {
         DiscRaySpec r = ray_at(43250);
         r.coded_words = DiscWords{word(0x8000 | 10), 0x4050, 1};
         // Only this ray is skipped ("ray skipped"). The good ray at 43260 in the same record is
         // still delivered.
         w.record(record_of({test_support::disc_ray_words(r), good_ray(43260)}));
     },
     " radar(1=LF,2=TA):2 corrupted size=     25 coded run past end of ray rec#=      2 "
     "sweep#=      1 ray skipped\n",
     {43200, 43260, 43300}},
    {"coded words without their end",
     [](DiscFileWriter& w) {
         DiscRaySpec r = ray_at(43250);
         // Two runs and no closing code before the end word: the reader runs off the ray and
         // reports it the same way as an overlong run.
         r.coded_words = DiscWords{word(0x8000 | 1), 0x4050, word(0x8000 | 1), 1};
         w.record(record_of({test_support::disc_ray_words(r), good_ray(43260)}));
     },
     " coded run past end of ray",
     {43200, 43260, 43300}},
    {"length word beyond the record's framing",
     [](DiscFileWriter& w) {
         DiscWords r = record_of({good_ray(43250)});
         // The record's framing is still sound; only its own length word disagrees with it, so the
         // record is skipped and reading goes on.
         r[1] = 4000;  // more words than the record holds
         w.record(r);
     },
     " radar(1=LF,2=TA):2 corrupted record size=   4000 rec#=      2 sweep#=      1 record "
     "skipped\n",
     {43200, 43300}},
    {"record of antenna 7",
     [](DiscFileWriter& w) { w.record(record_of({good_ray(43250)}, 7)); },
     " radar(1=LF,2=TA):7 corrupted antenna=      7 rec#=      2 sweep#=      1 record "
     "skipped\n",
     {43200, 43300}},
    {"data record without its header",
     [](DiscFileWriter& w) {
         // A record with only three words. The reader's "Ierr=" message quotes word 1, here 6.
         w.record(DiscWords{1, 6, 1});
     },
     " Ierr=     6\n",
     {43200, 43300}},
    {"record of another id",
     [](DiscFileWriter& w) {
         // Ierr quotes word 1 again, here 8.
         w.record(DiscWords{5, 8, 0, 0});
     },
     " Ierr=     8\n",
     {43200, 43300}},
    {"id 0 of another length",
     [](DiscFileWriter& w) {
         DiscWords r(50, 0);
         r[1] = 100;
         w.record(r);
     },
     " Ierr=   100\n",
     {43200, 43300}},
};

class HostileDisc : public ::testing::TestWithParam<HostileCase> {};

// The layout is a tape header at 12:00:00, a good ray, the damage, and a good ray, all read as TA
// rays with fields 6. Each delivered ray must decode to the good ray's gates, so no damaged word
// reaches a good ray.
TEST_P(HostileDisc, ReportedSkippedAndReadOn) {
    const HostileCase& c = GetParam();
    test_support::ScratchDir dir;
    DiscFileWriter w;
    w.tape_header(header_at(12, 0, 0));
    w.record(record_of({good_ray(43200)}));
    c.damage(w);
    w.record(record_of({good_ray(43300)}));
    OpenDisc d(w);
    std::vector<float> times;
    while (d.reader.radardiscread1(kTa, 0, 6) == DiscStatus::ray) {
        times.push_back(d.reader.ray().raytime);
        EXPECT_EQ(d.reader.ray().ray_dbz[0], 3.0f) << times.back();
        EXPECT_EQ(d.reader.ray().ray_dbz[2], -32.0f);
        EXPECT_FLOAT_EQ(d.reader.ray().ray_vel[1], 1.2f);
    }
    EXPECT_EQ(times, c.times);
    const std::string said = d.messages();
    // The message is found as a substring, since the reader also prints the tape header lines.
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(d.reader.tape().nbins_ta, 512) << "a damaged header replaced the geometry";
}

// Test names may hold only letters, digits and '_'. Each other character becomes '_', so "dual-PRF
// index 3" gives "dual_PRF_index_3".
INSTANTIATE_TEST_SUITE_P(Cases, HostileDisc, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A last record cut short by the end of the file (a file copied while it was still being
// recorded) is the end of the file: the rays before it are delivered, and the reader says
// where the cut record starts.
TEST(HostileDisc, ACutLastRecordIsTheEndOfTheFile) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> tail;
    } cases[] = {
        {"payload cut", {0x10, 0x00, 0x00, 0x00, 1, 0, 16, 0}},
        {"trailing marker cut", {0x04, 0x00, 0x00, 0x00, 5, 0, 4, 0, 0x04, 0x00}},
        {"leading marker cut", {0x10, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchDir dir;
        DiscFileWriter w;
        w.tape_header(header_at(12, 0, 0));
        w.record(record_of({good_ray(43200)}));
        // whole is the length of the intact part, so it is the byte where the cut record starts.
        // The reader must report exactly this offset.
        const auto whole = static_cast<std::int64_t>(w.bytes().size());
        w.raw(c.tail);
        OpenDisc d(w);
        EXPECT_EQ(read_all_times(d.reader), std::vector<float>{43200});
        ASSERT_TRUE(d.reader.cut().has_value());
        EXPECT_EQ(d.reader.cut()->file, "fix.dat");
        EXPECT_EQ(d.reader.cut()->offset, whole);
        EXPECT_EQ(cut_warning(*d.reader.cut()),
                  "Warning: disc file fix.dat ends inside its last record, at byte " +
                      std::to_string(whole) + ": the records before it are used");
        // Once the cut is met, a later read gives end_of_data again instead of trying the cut
        // record a second time.
        EXPECT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::end_of_data) << "and stays";
    }
}

// Framing that does not hold elsewhere (lengths that disagree, a length beyond any disc
// record) leaves no next record to go on to: the read stops with an error naming the file.
TEST(HostileDisc, BrokenFramingNamesTheFile) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> tail;
    } cases[] = {
        {"lengths that disagree", {0x04, 0, 0, 0, 5, 0, 4, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a length beyond any disc record", {0x00, 0x40, 0x00, 0x00, 1, 0, 16, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchDir dir;
        DiscFileWriter w;
        w.tape_header(header_at(12, 0, 0));
        w.record(record_of({good_ray(43200)}));
        w.raw(c.tail);
        // This good record after the broken framing is never reached, because the reader throws
        // before it.
        w.record(record_of({good_ray(43300)}));
        OpenDisc d(w);
        // The first read still delivers the ray at 43200. The error comes only from the read that
        // meets the broken framing.
        ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
        try {
            (void)d.reader.radardiscread1(kTa, 0, 6);
            // Reached only if the read returned without throwing FormatError.
            ADD_FAILURE() << "no error";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), "fix.dat");
            EXPECT_NE(std::string(e.what()).find("fix.dat"), std::string::npos) << e.what();
        }
        // Broken framing is an error, not a cut file, so cut() stays empty.
        EXPECT_FALSE(d.reader.cut().has_value());
    }
}

}  // namespace
}  // namespace eyewall::stormfix::disc
