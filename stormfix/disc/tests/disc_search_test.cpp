// Positioning the disc file: by time (on from the current ray, or from the start again for
// an earlier time), by sweep number, record by record, at a multiple of a sweep number;
// and the sweep index kept on the way.
#include <gtest/gtest.h>

#include "foundation/errors.hpp"
#include "stormfix/disc/disc_reader.hpp"
#include "stormfix/disc/tests/disc_fixture.hpp"

namespace eyewall::stormfix::disc {
namespace {

using namespace testing;

// Sweeps 1 to 4 of the tail radar, a minute apart from 12:00:00, three rays each 10 s
// apart, two rays to a record; an LF record between sweeps 2 and 3.
DiscFileWriter four_sweeps() {
    DiscFileWriter w;
    w.tape_header(header_at(11, 59, 0));
    for (int s = 0; s < 4; ++s) {
        const double t = 43200.0 + 60.0 * s;
        const std::vector<DiscRaySpec> rays = {ray_at(t), ray_at(t + 10), ray_at(t + 20)};
        const std::size_t two_rays = 10 + 4 * test_support::disc_ray_words(rays[0]).size();
        w.rays(static_cast<std::int16_t>(s + 1), kTa, rays, static_cast<int>(two_rays));
        if (s == 1) w.rays(1, kLf, std::vector<DiscRaySpec>{ray_at(t + 30)});
    }
    return w;
}

TEST(DiscSearch, ByTimeOnwardAndBackward) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchTime, 43275.5f, 0), DiscStatus::ray);
    const std::string header =
        " tape header record read at 115900\n"
        " 050901I1 tape#    1\n"
        " maximum range of the LF radar=  76.80\n"
        " GTLN=   0.150 RDEL=   0.00 # bins= 512\n"
        " maximum range of the TA radar=  76.80\n"
        " GTLN1=   0.150 GTLN2=   0.000 GTLN3=   0.000 RDEL=   0.00 # bins= 512\n";
    EXPECT_EQ(d.messages(), header +
                                " 120000 radar (1=lf,2=ta):2 sweep#     1\n"
                                " 120100 radar (1=lf,2=ta):2 sweep#     2\n");
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43280.0f);  // the first ray at or after 12:01:15

    // A later target goes on from the current position: the ray just read is peeked again.
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchTime, 43330.0f, 0), DiscStatus::ray);
    EXPECT_EQ(d.messages(), " 120200 radar (1=lf,2=ta):2 sweep#     3\n");
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43330.0f);

    // An earlier one rewinds and searches from the start.
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchTime, 43205.0f, 0), DiscStatus::ray);
    EXPECT_EQ(d.messages(), " searching for=120005 read time 120210\n" + header +
                                " 120000 radar (1=lf,2=ta):2 sweep#     1\n");
    EXPECT_EQ(read_all_times(d.reader),
              (std::vector<float>{43210, 43220, 43260, 43270, 43280, 43320, 43330, 43340, 43380,
                                  43390, 43400}));

    // Past the end: the end of the data.
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchTime, 50000.0f, 0), DiscStatus::end_of_data);
}

TEST(DiscSearch, BySweepNumber) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchSweep, 3.0f, 0), DiscStatus::ray);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43320.0f);
    EXPECT_EQ(d.reader.ray().isweep_ta, 3);
    (void)d.messages();

    // Back to sweep 2: from the start again.
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchSweep, 2.0f, 0), DiscStatus::ray);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43260.0f);

    // Before the first sweep after the header: said, and from the start.
    (void)d.messages();
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchSweep, 0.0f, 0), DiscStatus::ray);
    EXPECT_EQ(d.messages().substr(0, 66),
              " searching for=     0 sweep#      2 1st sweep after header=     1\n");
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43200.0f);
}

// The record-by-record search (status 20): each peek starts with a fresh record, so the
// file is positioned at the first ray of the first record at or after the target.
TEST(DiscSearch, RecordByRecord) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    ASSERT_EQ(d.reader.discsearch(kTa, kSearchTime, 43215.0f, kRecordByRecord), DiscStatus::ray);
    EXPECT_EQ(d.reader.ierrinone(), kRecordByRecord);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43220.0f);  // the second record's first ray
}

TEST(DiscSearch, MultipleOfASweepNumber) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    ASSERT_EQ(d.reader.getsweepn_disc(kTa, 2), DiscStatus::ray);
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43260.0f);
    (void)d.messages();
    EXPECT_EQ(d.reader.getsweepn_disc(kTa, 7), DiscStatus::end_of_data);
    EXPECT_NE(d.messages().find(" end of data:     -2\n"), std::string::npos);
}

TEST(DiscSearch, IllegalRequestsLeaveTheFileWhereItIs) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    (void)d.messages();
    EXPECT_EQ(d.reader.discsearch(kTa, 3, 43300.0f, 0), DiscStatus::ray);
    EXPECT_EQ(d.reader.discsearch(3, kSearchTime, 43300.0f, 0), DiscStatus::ray);
    EXPECT_EQ(d.messages(), " illegal search option=      3\n wrong radar id specified\n");
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43210.0f);

    d.reader.radardiscrewind();
    EXPECT_EQ(d.messages(), " rewinding file!!\n");
    ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
    EXPECT_EQ(d.reader.ray().raytime, 43200.0f);
}

TEST(DiscSearch, SweepIndex) {
    test_support::ScratchDir dir;
    OpenDisc d(four_sweeps());
    (void)read_all_times(d.reader);
    const tsearch& s = d.reader.position();
    EXPECT_EQ(s.isweep1[1], 1);
    EXPECT_EQ(s.isweep1[0], 1);
    EXPECT_EQ(s.nkey[1], 4);
    // Records: sweep 1 at 1-2, sweep 2 at 3-4, the LF record 5, sweep 3 at 6-7, sweep 4 at
    // 8-9.
    EXPECT_EQ(s.keyta.record[0], 1);
    EXPECT_EQ(s.keyta.record[1], 3);
    EXPECT_EQ(s.keyta.record[2], 6);
    EXPECT_EQ(s.keyta.record[3], 8);
    EXPECT_EQ(s.keyta.time[3], 43380);
    EXPECT_EQ(s.keylf.record[0], 5);
    EXPECT_EQ(s.keylf.time[0], 43290);
    EXPECT_EQ(s.thdrtime, 11 * 3600 + 59 * 60);
}

// More sweeps after one tape header than the index holds end the run with the reader's
// message: 4096 TA sweeps fit, the 4097th does not.
TEST(DiscSearch, TooManySweepsAfterOneHeader) {
    for (const int last : {4096, 4097}) {
        test_support::ScratchDir dir;
        DiscFileWriter w;
        w.tape_header(header_at(12, 0, 0));
        w.rays(1, kTa, std::vector<DiscRaySpec>{ray_at(43200.0)});
        w.rays(static_cast<std::int16_t>(last), kTa, std::vector<DiscRaySpec>{ray_at(43201.0)});
        OpenDisc d(w);
        ASSERT_EQ(d.reader.radardiscread1(kTa, 0, 6), DiscStatus::ray);
        if (last == 4096) {
            EXPECT_EQ(read_all_times(d.reader), std::vector<float>{43201.0f});
            EXPECT_EQ(d.reader.position().keyta.record[4095], 2);
        } else {
            EXPECT_THROW((void)d.reader.radardiscread1(kTa, 0, 6), FatalStop);
            EXPECT_NE(d.messages().find("\n **increase keyta size**\n"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace eyewall::stormfix::disc
