// The file list, the time search and ray delivery on tail-radar fixture files.
#include "radar_input/iris_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "foundation/errors.hpp"
#include "radar_input/tests/iris_tail_fixture.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

namespace fs = std::filesystem;
using testing::day_time;
using testing::kNoRay;
using testing::TailFile;
using testing::write_tail_file;

struct Reader {
    std::ostringstream out;
    IrisReader reader{out};
    RayRecords rec;

    // Lists the directory and positions the list at its first file.
    bool open(const std::string& dir) {
        return reader.open_rvp8_file(rec, dir) == Rvp8Status::ok &&
               reader.rvp8_search(0.0f) == Rvp8Status::found;
    }
};

// Three files across midnight: 23:58:00 on 23 August (two sweeps), 00:02:00 and 00:06:00
// on 24 August.  Written out of order, with different first three characters.
struct MidnightFlight {
    std::vector<std::string> names;
    MidnightFlight(const fs::path& dir) {
        fs::create_directories(dir);
        TailFile a{day_time(23, 23, 58, 0), {{86280, {0.0, 1.0, 2.0}}, {86290, {0.0, 1.5}}}};
        TailFile b{day_time(24, 0, 2, 0), {{120, {0.0, 1.0}}}};
        TailFile c{day_time(24, 0, 6, 0), {{360, {0.25, 0.5, 0.75}}}};
        names.resize(3);
        names[2] = write_tail_file(dir, c, "AAA");
        names[0] = write_tail_file(dir, a, "ZZZ");
        names[1] = write_tail_file(dir, b, "MMM");
        test_support::write_text(dir / "notes.txt", "not a radar file\n");
    }
};

TEST(IrisFileList, SweepsListIsSortedOnDateAndTimeAcrossMidnight) {
    test_support::ScratchDir scratch;
    MidnightFlight flight(scratch / "leg1");
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "leg1/"), Rvp8Status::ok) << r.out.str();
    const std::string want = "leg1/" + flight.names[0] + "\nleg1/" + flight.names[1] + "\nleg1/" +
                             flight.names[2] + "\n";
    EXPECT_EQ(test_support::read_text("sweeps_list"), want);
    EXPECT_EQ(r.reader.mjd0(), 14480);  // 23 August 2009
    EXPECT_EQ(r.rec.ray.imonth, 8);
    EXPECT_EQ(r.rec.ray.ihr, 23);
    EXPECT_EQ(r.rec.ray.imin, 58);
    EXPECT_FLOAT_EQ(r.rec.ray.raytime, 86280.0f);
    EXPECT_EQ(r.reader.hdr_flags().choice, (std::array<std::int32_t, 5>{2, 2, 1, 1, 3}));
    EXPECT_EQ(r.reader.data_flags().wanted, (std::array<std::int32_t, 3>{9, 10, 11}));
    float start = 0;
    ASSERT_TRUE(iris_name_time(r.reader.file_list()[1], r.reader.mjd0(), start));
    EXPECT_FLOAT_EQ(start, 86520.0f);  // 00:02 on the next day

    // Written afresh: a second open after a file has gone lists only what is there.
    fs::remove(scratch / "leg1" / flight.names[2]);
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "leg1"), Rvp8Status::ok);  // no trailing "/"
    EXPECT_EQ(test_support::lines_of(test_support::read_text("sweeps_list")).size(), 2u);
    EXPECT_EQ(r.reader.file_list()[0], "leg1/" + flight.names[0]);
}

TEST(IrisFileList, OrderIsBytewiseOnTheNameFromItsFourthCharacterThenOnTheWholeName) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    // Same date and time: the key from the fourth character decides bytewise ("B" before
    // "a", whatever the locale), and equal keys fall back to the whole name.
    for (const char* n : {"TDR090823010000.RAWa001", "ZZZ090823010000.RAWB001",
                          "AAA090823010000.RAWB001", "QQQ090823005959.RAWz001"}) {
        test_support::write_text(scratch / "d" / n, "x");
    }
    fs::create_directories(scratch / "d" / "XYZ090823000000.RAWdir");       // not a file
    test_support::write_text(scratch / "d" / ".AB090823000000.RAW1", "x");  // hidden
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "d/"), Rvp8Status::ok) << r.out.str();
    EXPECT_EQ(test_support::read_text("sweeps_list"),
              "d/QQQ090823005959.RAWz001\n"
              "d/AAA090823010000.RAWB001\n"
              "d/ZZZ090823010000.RAWB001\n"
              "d/TDR090823010000.RAWa001\n");
}

struct SearchCase {
    const char* name;
    float t;
    int named;  // index of the file named
    int next;   // index of the list's next line (3: none)
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class IrisSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(IrisSearch, NamesTheFileHoldingTheTime) {
    const SearchCase& c = GetParam();
    test_support::ScratchDir scratch;
    MidnightFlight flight(scratch / "leg1");
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "leg1/"), Rvp8Status::ok);
    ASSERT_EQ(r.reader.rvp8_search(c.t), Rvp8Status::found) << r.out.str();
    EXPECT_EQ(r.reader.files().name, "leg1/" + flight.names[c.named]);
    EXPECT_EQ(r.reader.files().open_flag, 0);
    EXPECT_EQ(r.reader.next_in_list(), static_cast<std::size_t>(c.next));
}

INSTANTIATE_TEST_SUITE_P(Cases, IrisSearch,
                         ::testing::Values(SearchCase{"BeforeFirst", 100.0f, 0, 1},
                                           SearchCase{"EqualToFirst", 86280.0f, 0, 1},
                                           SearchCase{"BetweenFirstAndSecond", 86500.0f, 0, 1},
                                           SearchCase{"EqualToThird", 86760.0f, 1, 2},
                                           SearchCase{"InsideLastFile", 86800.0f, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IrisFileList, DirectoryNameIsOnlyAName) {
    test_support::ScratchDir scratch;
    const std::string dir = "leg 1; touch x $(touch y) `touch z` 'q\"";
    fs::create_directories(scratch / dir);
    const std::string name =
        write_tail_file(scratch / dir, {day_time(23, 12, 0, 0), {{43200, {0.0}}}});
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, dir), Rvp8Status::ok) << r.out.str();
    EXPECT_EQ(test_support::read_text("sweeps_list"), dir + "/" + name + "\n");
    for (const char* f : {"x", "y", "z"}) EXPECT_FALSE(fs::exists(scratch / f)) << f;
    ASSERT_EQ(r.reader.rvp8_search(0.0f), Rvp8Status::found);
    EXPECT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::ray) << r.out.str();
}

TEST(IrisFileList, EmptyDirectoryAndNamesWithoutRawAreReported) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "empty");
    Reader r;
    EXPECT_EQ(r.reader.open_rvp8_file(r.rec, "empty/"), Rvp8Status::empty_list);
    EXPECT_NE(r.out.str().find("No IRIS raw files"), std::string::npos);
    EXPECT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::no_file);

    fs::create_directories(scratch / "odd");
    test_support::write_text(scratch / "odd" / "XYZ090823003418_RAW1", "x");
    Reader r2;
    EXPECT_EQ(r2.reader.open_rvp8_file(r2.rec, "odd/"), Rvp8Status::no_raw_name);
    EXPECT_EQ(r2.reader.rvp8_search(0.0f), Rvp8Status::no_raw_name);

    EXPECT_THROW((void)r2.reader.open_rvp8_file(r2.rec, "no_such_dir/"), IoError);
}

TEST(IrisFileList, FailedSearchIsReportedAndNothingIsOpened) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "leg");
    write_tail_file(scratch / "leg", {day_time(23, 12, 0, 0), {{43200, {0.0}}}});
    test_support::write_text(scratch / "leg" / "TDR0908231300AB.RAW0001", "bad date");
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "leg/"), Rvp8Status::ok);
    const Rvp8Status st = r.reader.rvp8_search(50000.0f);
    EXPECT_EQ(st, Rvp8Status::list_error);
    EXPECT_NE(r.out.str().find("ERROR reading files list"), std::string::npos);
    EXPECT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::no_file);
    EXPECT_EQ(r.out.str().find("Can't open"), std::string::npos);
}

// Writes the file with its volume altered, and after it a whole file of one ray at
// 01:05:00.1; returns the altered file's name.
template <class Alter>
std::string write_altered_then_whole(const fs::path& dir, const TailFile& f, Alter alter) {
    auto volume = testing::tail_volume(f);
    alter(volume);
    const std::string name = test_support::iris_file_name(f.start);
    test_support::write_iris_raw(dir / name, volume);
    write_tail_file(dir, {day_time(23, 1, 5, 0), {{3900, {0.1}}}});
    return name;
}

// Delivers every ray until the end of data; returns the statuses and ray times.  A cut
// file is counted and reading goes on.
struct Delivered {
    std::vector<Rvp8Status> status;
    std::vector<float> time;
    std::vector<int> sweep;  // isweep_ta
    std::vector<float> dbz1;
    int cuts = 0;  // file_ended_early statuses
    Rvp8Status end_status = Rvp8Status::ray;
};

Delivered deliver_all(Reader& r, int antenna = 2, int max_calls = 1000) {
    Delivered d;
    for (int k = 0; k < max_calls; ++k) {
        const Rvp8Status st = r.reader.radar_rvp8_read(r.rec, antenna);
        if (st == Rvp8Status::file_ended_early) {
            ++d.cuts;
            continue;
        }
        if (st != Rvp8Status::ray && st != Rvp8Status::empty_ray) {
            d.end_status = st;
            break;
        }
        d.status.push_back(st);
        d.time.push_back(r.rec.ray.raytime);
        d.sweep.push_back(r.rec.ray.isweep_ta);
        d.dbz1.push_back(r.rec.ray.ray_dbz[0]);
    }
    return d;
}

TEST(IrisDelivery, RaysOfAllFilesInTimeOrderThenEndOfData) {
    test_support::ScratchDir scratch;
    MidnightFlight flight(scratch / "leg1");
    Reader r;
    ASSERT_TRUE(r.open("leg1/")) << r.out.str();
    const Delivered d = deliver_all(r);
    ASSERT_EQ(d.end_status, Rvp8Status::end_of_data) << r.out.str();
    const std::vector<float> want = {86280.0f, 86281.0f, 86282.0f,  86290.0f, 86291.5f,
                                     86520.0f, 86521.0f, 86760.25f, 86760.5f, 86760.75f};
    ASSERT_EQ(d.time.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(d.time[k], want[k], 0.01) << k;
    EXPECT_EQ(d.sweep, (std::vector<int>{1, 1, 1, 2, 2, 3, 3, 4, 4, 4}));
    EXPECT_NE(r.out.str().find("End of the IRIS file list"), std::string::npos);
    // One time line per sweep read.
    EXPECT_NE(r.out.str().find("23:58:00.00 08-23-2009"), std::string::npos);
    EXPECT_NE(r.out.str().find("00:02:00.00 08-24-2009"), std::string::npos);
    EXPECT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::end_of_data);  // and stays there
    // The last ray's words: next-day hours are not wrapped.
    EXPECT_EQ(r.rec.ray.ihr, 24);
    EXPECT_EQ(r.rec.ray.imin, 6);
    EXPECT_EQ(r.rec.ray.isec, 0);
    EXPECT_EQ(r.rec.ray.ihsec, 75);
}

TEST(IrisDelivery, WithoutASearchEveryFileIsReadOnce) {
    test_support::ScratchDir scratch;
    MidnightFlight flight(scratch / "leg1");
    Reader r;
    ASSERT_EQ(r.reader.open_rvp8_file(r.rec, "leg1/"), Rvp8Status::ok);
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    EXPECT_EQ(d.time.size(), 10u);
}

TEST(IrisDelivery, RayWordsFromHeaderAndExtendedHeader) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    write_tail_file(scratch / "d", {day_time(23, 14, 5, 9), {{50709, {0.5, 1.5}, 300}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::ray) << r.out.str();
    const rayheader& ray = r.rec.ray;
    const tapeheader& tape = r.rec.tape;
    EXPECT_EQ(ray.iflag, 0xF000);
    EXPECT_EQ(ray.iradar, 2);
    EXPECT_EQ(tape.nbins, 300);
    EXPECT_EQ(tape.nbins_ta, 300);
    EXPECT_NEAR(ray.ray_dbz[0], 10.0f, 0.01f);
    EXPECT_NEAR(ray.ray_dbz[299], 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(ray.ray_dbz[300], -999.0f);
    EXPECT_FLOAT_EQ(ray.ray_vel[300], -999.0f);
    EXPECT_FLOAT_EQ(ray.ray_width[2047], -999.0f);
    EXPECT_NEAR(ray.ray_width[0], 1.0f, 0.01f);
    EXPECT_NEAR(ray.raytime, 50709.5f, 0.001f);
    EXPECT_EQ(ray.ihr, 14);
    EXPECT_EQ(ray.imin, 5);
    EXPECT_EQ(ray.isec, 9);
    EXPECT_EQ(ray.ihsec, 50);
    EXPECT_NEAR(ray.angle1, 20.0f, 0.01f);  // tilt
    EXPECT_NEAR(ray.angle2, 0.0f, 0.01f);   // rotation
    // Default sources: GPS position and altitude, inertial motion and attitude, VELMO wind.
    EXPECT_NEAR(ray.rlat, 25.5f, 1e-4f);
    EXPECT_NEAR(ray.rlon, -80.25f, 1e-4f);
    EXPECT_NEAR(ray.ralt, 3000.0f, 0.01f);
    EXPECT_NEAR(ray.gse, 100.0f, 0.01f);
    EXPECT_NEAR(ray.gsn, 50.0f, 0.01f);
    EXPECT_NEAR(ray.gs, std::hypot(100.0f, 50.0f), 0.01f);
    EXPECT_NEAR(ray.wd, 90.0f, 0.01f);
    EXPECT_NEAR(ray.ws, 10.0f, 0.01f);
    EXPECT_NEAR(ray.ucom, -10.0f, 0.01f);
    EXPECT_NEAR(ray.vcom, 0.0f, 0.01f);
    EXPECT_NEAR(ray.heading, 30.0f, 0.01f);
    EXPECT_NEAR(ray.drift, 5.0f, 0.01f);
    // Geometry of the file.
    EXPECT_NEAR(tape.GTLN1, 0.15f, 1e-5f);
    EXPECT_NEAR(tape.RDEL, 0.15f, 1e-5f);
    EXPECT_NEAR(tape.ranges_ta[299], 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(tape.ranges_ta[300], -999.0f);
    EXPECT_FLOAT_EQ(tape.prf_ta, 3200.0f);
    EXPECT_NEAR(tape.vnyq_ta, 0.25f * 0.032f * 3200.0f, 1e-4f);

    ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 1), Rvp8Status::ray);  // antenna 1 words
    EXPECT_EQ(r.rec.ray.iflag, 0xE800);
    EXPECT_EQ(r.rec.tape.nbins_lf, 300);
    EXPECT_NEAR(r.rec.ray.angle2, 20.0f, 0.01f);
    EXPECT_NEAR(r.rec.ray.angle1, 90.0f - 10.0f, 0.01f);
}

TEST(IrisDelivery, FileWithoutExtendedHeadersCarriesNoNavigationOfTheFileBefore) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.1}}}});
    // A ground radar's file: the same sweep without the extended-header field.
    TailFile g{day_time(23, 1, 5, 0), {{3900, {0.1, kNoRay, 0.3}}}};
    auto volume = testing::tail_volume(g);
    volume.fields.erase(volume.fields.begin());
    for (auto& ray : volume.sweeps[0].rays) ray.fields.erase(ray.fields.begin());
    test_support::write_iris_raw(scratch / "d" / test_support::iris_file_name(g.start, "GRD"),
                                 volume);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::ray);
    EXPECT_NEAR(r.rec.ray.rlat, 25.5f, 1e-4f);
    EXPECT_NEAR(r.rec.ray.heading, 30.0f, 0.01f);
    const rayheader& ray = r.rec.ray;
    const std::vector<const float*> navigation = {
        &ray.rlat, &ray.rlon, &ray.ralt, &ray.gse, &ray.gsn,   &ray.gs,   &ray.vgs,   &ray.ucom,
        &ray.vcom, &ray.wd,   &ray.ws,   &ray.vws, &ray.pitch, &ray.roll, &ray.drift, &ray.heading};
    // The ground file's rays, with data and empty, have no navigation.
    for (Rvp8Status want : {Rvp8Status::ray, Rvp8Status::empty_ray, Rvp8Status::ray}) {
        ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 2), want) << r.out.str();
        for (const float* w : navigation) EXPECT_FLOAT_EQ(*w, -999.0f);
    }
    EXPECT_NEAR(r.rec.ray.raytime, 3900.0f, 0.001f);  // time from the ray header
    EXPECT_NEAR(r.rec.ray.ray_dbz[0], 12.0f, 0.01f);  // its data are read
}

// The reader keeps its ray table from sweep to sweep: a ray that carries no extended header
// in a sweep that has the field is read as one without it, whatever the table's entry held
// for the sweep before.  Compared with the same sweep read by a reader that met nothing else.
TEST(IrisDelivery, RayWithoutItsExtendedHeaderTakesNothingFromTheSweepBefore) {
    test_support::ScratchDir scratch;
    auto second_sweep_bare = [](test_support::IrisVolume& v) {
        v.sweeps.back().rays[0].fields[0] = test_support::empty_field_ray();
    };
    fs::create_directories(scratch / "two");
    TailFile two{day_time(23, 1, 0, 0), {{3600, {0.1, 0.2}}, {3700, {0.5, 0.6}}}};
    auto volume = testing::tail_volume(two);
    second_sweep_bare(volume);
    test_support::write_iris_raw(scratch / "two" / test_support::iris_file_name(two.start), volume);
    fs::create_directories(scratch / "one");
    TailFile one{day_time(23, 1, 0, 0), {{3700, {0.5, 0.6}}}};
    volume = testing::tail_volume(one);
    second_sweep_bare(volume);
    test_support::write_iris_raw(scratch / "one" / test_support::iris_file_name(one.start), volume);

    Reader after, alone;
    ASSERT_TRUE(after.open("two/")) << after.out.str();
    ASSERT_TRUE(alone.open("one/")) << alone.out.str();
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(after.reader.radar_rvp8_read(after.rec, 2), Rvp8Status::ray);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(after.reader.radar_rvp8_read(after.rec, 2), Rvp8Status::ray) << k;
        ASSERT_EQ(alone.reader.radar_rvp8_read(alone.rec, 2), Rvp8Status::ray) << k;
        const rayheader& a = after.rec.ray;
        const rayheader& b = alone.rec.ray;
        for (auto m : {&rayheader::rlat, &rayheader::rlon, &rayheader::ralt, &rayheader::gse,
                       &rayheader::heading, &rayheader::raytime}) {
            EXPECT_EQ(a.*m, b.*m) << "ray " << k;
        }
    }
    EXPECT_NEAR(after.rec.ray.rlat, 25.5f, 1e-4f);  // the sweep's second ray has its header
}

TEST(IrisDelivery, EmptyRayKeepsThePreviousTime) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.1, 0.2, kNoRay, 0.4}}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.status, (std::vector<Rvp8Status>{Rvp8Status::ray, Rvp8Status::ray,
                                                 Rvp8Status::empty_ray, Rvp8Status::ray}));
    EXPECT_NEAR(d.time[2], 3600.2f, 0.001f);
    EXPECT_FLOAT_EQ(d.dbz1[2], -999.0f);
}

TEST(IrisDelivery, EmptyRayAtSweepStartHasTheSweepStartTime) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    // The ray numbers rise with time from ray 3; ray 2 is empty and comes last.
    write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.5, kNoRay, 0.1, 0.2}}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    ASSERT_EQ(d.status.size(), 4u);
    EXPECT_EQ(d.status, (std::vector<Rvp8Status>{Rvp8Status::ray, Rvp8Status::ray, Rvp8Status::ray,
                                                 Rvp8Status::empty_ray}));
    EXPECT_NEAR(d.time[0], 3600.1f, 0.001f);
    EXPECT_NEAR(d.time[2], 3600.5f, 0.001f);
    EXPECT_NEAR(d.time[3], 3600.5f, 0.001f);
}

TEST(IrisDelivery, NyquistOfZeroIsReported) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {0.1}}}};
    f.prf = 0;
    write_tail_file(scratch / "d", f);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    EXPECT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::ray);
    EXPECT_NE(r.out.str().find("Nyquist velocity"), std::string::npos) << r.out.str();
    EXPECT_FLOAT_EQ(r.rec.tape.vnyq_ta, 0.0f);
}

// A cut file (cut in its first sweep start, inside a ray, or at the end of a sweep while
// the header announces more) delivers the rays before the cut, then file_ended_early
// once, naming the file and where it ends; the next file is read on.
TEST(IrisDelivery, FileCutInsideTheFirstSweepStartEndsEarlyWithoutRays) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    const std::string a =
        write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.1, 0.2}}}});
    write_tail_file(scratch / "d", {day_time(23, 1, 5, 0), {{3900, {0.1, 0.2}}}});
    // The first file loses its data records; the second is whole.
    auto bytes = test_support::read_bytes(scratch / "d" / a);
    bytes.resize(2 * 6144 + 100);
    test_support::write_bytes(scratch / "d" / a, bytes);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Rvp8Status first = r.reader.radar_rvp8_read(r.rec, 2);
    EXPECT_EQ(first, Rvp8Status::file_ended_early) << r.out.str();
    ASSERT_EQ(r.reader.cuts().size(), 1u);
    const IrisCut& cut = r.reader.last_cut();
    EXPECT_EQ(cut.file, "d/" + a);
    EXPECT_EQ(cut.offset, 2 * 6144 + 100);
    EXPECT_EQ(cut.sweep, 1);
    EXPECT_EQ(cut.sweeps, 1);
    EXPECT_EQ(cut.rays_used, 0);
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    EXPECT_EQ(d.cuts, 0);  // reported once
    ASSERT_EQ(d.time.size(), 2u);
    EXPECT_NEAR(d.time[0], 3900.1f, 0.001f);
}

TEST(IrisDelivery, FileCutInsideARayDeliversTheRaysBeforeTheCut) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {0.1, 0.2, 0.3}}, {3630, {0.1}}}};
    auto encoded = test_support::encode_iris_raw(testing::tail_volume(f));
    // Cut the file in the middle of sweep 1, ray 3, field 2.
    std::size_t cut = 0;
    for (const auto& p : encoded.placements) {
        if (p.sweep == 0 && p.ray == 2 && p.field == 1) {
            cut = std::size_t(p.record) * 6144 + std::size_t(p.word) * 2 + 6;
        }
    }
    ASSERT_GT(cut, 0u);
    encoded.bytes.resize(cut);
    const std::string name = test_support::iris_file_name(f.start);
    test_support::write_bytes(scratch / "d" / name, encoded.bytes);
    write_tail_file(scratch / "d", {day_time(23, 1, 5, 0), {{3900, {0.1}}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    std::vector<Rvp8Status> statuses;
    for (int k = 0; k < 5; ++k) statuses.push_back(r.reader.radar_rvp8_read(r.rec, 2));
    // Rays 1 and 2, the cut, then the next file's ray and the end of the data.
    EXPECT_EQ(statuses, (std::vector<Rvp8Status>{Rvp8Status::ray, Rvp8Status::ray,
                                                 Rvp8Status::file_ended_early, Rvp8Status::ray,
                                                 Rvp8Status::end_of_data}))
        << r.out.str();
    EXPECT_NEAR(r.rec.ray.raytime, 3900.1f, 0.001f);
    ASSERT_EQ(r.reader.cuts().size(), 1u);
    const IrisCut& c = r.reader.last_cut();
    EXPECT_EQ(c.offset, static_cast<std::int64_t>(cut));
    EXPECT_EQ(c.sweep, 1);
    EXPECT_EQ(c.sweeps, 2);
    EXPECT_EQ(c.rays_used, 2);
    EXPECT_EQ(cut_warning(c), "Warning: IRIS file d/" + name + " ends early at byte " +
                                  std::to_string(cut) +
                                  " (in sweep 1 of 2): the rays before the cut are used");
    const std::string s = r.out.str();
    EXPECT_NE(s.find("err in reading ray"), std::string::npos) << s;
    EXPECT_NE(s.find("Ray 3 of sweep 1 in d/" + name + ": the file ends inside the ray"),
              std::string::npos)
        << s;
}

TEST(IrisDelivery, SweepCountRunningOffTheFileEndsEarly) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {0.1, 0.2}}}};
    const std::string name = write_altered_then_whole(scratch / "d", f, [](auto& volume) {
        volume.sweep_count = 3;  // the header announces three sweeps; the file holds one
        volume.associated_files = 12;
    });
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    ASSERT_EQ(d.time.size(), 3u);  // the one sweep, then the next file
    EXPECT_NEAR(d.time[2], 3900.1f, 0.001f);
    EXPECT_EQ(d.cuts, 1);
    ASSERT_EQ(r.reader.cuts().size(), 1u);
    EXPECT_EQ(r.reader.last_cut().sweep, 2);
    EXPECT_EQ(r.reader.last_cut().sweeps, 3);
    EXPECT_EQ(r.reader.last_cut().offset,
              static_cast<std::int64_t>(fs::file_size(scratch / "d" / name)));
}

TEST(IrisDelivery, SweepOfMoreRaysThanTheTablesHoldDropsTheRestWithAMessage) {
    // 1003 rays announced and written: the first kMaxRaysHeld are delivered, the others
    // are decoded to keep step and dropped; the next sweep is read whole.
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {}, 1}, {3700, {0.1, 0.2}, 1}}};
    for (int k = 0; k < 1003; ++k) f.sweeps[0].ray_times.push_back(0.001 * k);
    write_tail_file(scratch / "d", f);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r, 2, 2000);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    ASSERT_EQ(d.time.size(), static_cast<std::size_t>(kMaxRaysHeld) + 2) << r.out.str();
    for (int k = 1; k < kMaxRaysHeld; ++k) ASSERT_GT(d.time[k], d.time[k - 1]) << k;
    EXPECT_NEAR(d.time[kMaxRaysHeld - 1], 3600.0f + 0.001f * (kMaxRaysHeld - 1), 0.002);
    EXPECT_NEAR(d.time[kMaxRaysHeld], 3700.1f, 0.001f);
    EXPECT_EQ(d.sweep[kMaxRaysHeld], 2);
    EXPECT_NE(r.out.str().find("announces 1003 rays"), std::string::npos) << r.out.str();
    EXPECT_EQ(r.out.str().find("err in reading ray"), std::string::npos) << r.out.str();
}

TEST(IrisDelivery, FieldCountBeyondOneRecordSkipsTheFile) {
    // 81 fields per sweep cannot have their ingest data headers in one record.
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {0.1, 0.2}}}};
    const std::string bad = write_altered_then_whole(
        scratch / "d", f, [](auto& volume) { volume.associated_files = 81; });
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    ASSERT_EQ(d.time.size(), 1u);
    EXPECT_NEAR(d.time[0], 3900.1f, 0.001f);
    const std::string s = r.out.str();
    EXPECT_NE(s.find("Skipping IRIS file"), std::string::npos) << s;
    EXPECT_NE(s.find(bad), std::string::npos) << s;
    EXPECT_NE(s.find("81 data files"), std::string::npos) << s;
}

TEST(IrisDelivery, EmptyRayZeroesEveryGateCountWhicheverAntenna) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.1, kNoRay}, 300}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 2), Rvp8Status::ray);
    EXPECT_EQ(r.rec.tape.nbins_ta, 300);
    r.rec.tape.nbins_lf = 77;  // as a previous antenna-1 ray would leave it
    ASSERT_EQ(r.reader.radar_rvp8_read(r.rec, 1), Rvp8Status::empty_ray);
    EXPECT_EQ(r.rec.tape.nbins, 0);
    EXPECT_EQ(r.rec.tape.nbins_lf, 0);
    EXPECT_EQ(r.rec.tape.nbins_ta, 0);
    EXPECT_EQ(r.rec.ray.iflag, 0xE800);
    EXPECT_FLOAT_EQ(r.rec.ray.ray_vel[0], -999.0f);
    EXPECT_FLOAT_EQ(r.rec.ray.ray_width[2047], -999.0f);
}

TEST(IrisDelivery, FallingNumbersFromTheLastRayComeInTimeOrder) {
    // Ray 4 is the earliest and ray 1 the latest: the index rule would deliver 4, 1, 2, 3.
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.4, 0.3, 0.2, 0.1}}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    ASSERT_EQ(d.time.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.time[k], 3600.1f + 0.1f * k, 0.001f) << k;
    // Ray r carries reflectivity 10 + (r - 1) dBZ: rays 4, 3, 2, 1.
    EXPECT_NEAR(d.dbz1[0], 13.0f, 0.01f);
    EXPECT_NEAR(d.dbz1[3], 10.0f, 0.01f);
}

TEST(IrisDelivery, UndecodableRayEndsItsSweepAndTheNextSweepIsFound) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {0.1, 0.2, 0.3}}, {3630, {0.1, 0.2}}}};
    auto encoded = test_support::encode_iris_raw(testing::tail_volume(f));
    // The first control word of sweep 1, ray 2, field 1 becomes 40: "lost".
    for (const auto& p : encoded.placements) {
        if (p.sweep == 0 && p.ray == 1 && p.field == 0) {
            const std::size_t at = std::size_t(p.record) * 6144 + std::size_t(p.word) * 2;
            encoded.bytes[at] = 40;
            encoded.bytes[at + 1] = 0;
        }
    }
    test_support::write_bytes(scratch / "d" / test_support::iris_file_name(f.start), encoded.bytes);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    ASSERT_EQ(d.time.size(), 3u) << r.out.str();
    EXPECT_NEAR(d.time[0], 3600.1f, 0.001f);
    EXPECT_NEAR(d.time[1], 3630.1f, 0.001f);
    EXPECT_NEAR(d.time[2], 3630.2f, 0.001f);
    EXPECT_EQ(d.sweep, (std::vector<int>{1, 2, 2}));
    EXPECT_NE(r.out.str().find("err in reading ray"), std::string::npos);
    EXPECT_NE(r.out.str().find(" Lost? n_data = 40"), std::string::npos);
}

TEST(IrisDelivery, SweepThatRunsShortOfItsRecordsIsFollowedByTheNextSweepStart) {
    // Sweep 1 announces 2 rays but 30 fill two records: after its 2 rays the reader meets
    // a record of ray data where the next sweep should start, says so, and finds sweep 2.
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    TailFile f{day_time(23, 1, 0, 0), {{3600, {}, 60}, {3630, {0.1, 0.2}, 60}}};
    for (int k = 0; k < 30; ++k) f.sweeps[0].ray_times.push_back(0.1 * (k + 1));
    auto volume = testing::tail_volume(f);
    volume.sweeps[0].rays_expected = 2;
    auto encoded = test_support::encode_iris_raw(volume);
    int last_record_of_sweep_1 = 0;
    for (const auto& p : encoded.placements) {
        if (p.sweep == 0) last_record_of_sweep_1 = std::max(last_record_of_sweep_1, p.record);
    }
    ASSERT_GE(last_record_of_sweep_1, 3);  // sweep 1 spans more than one record
    const std::string name = test_support::iris_file_name(f.start);
    test_support::write_bytes(scratch / "d" / name, encoded.bytes);
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    const Delivered d = deliver_all(r);
    EXPECT_EQ(d.end_status, Rvp8Status::end_of_data);
    const std::string s = r.out.str();
    ASSERT_EQ(d.time.size(), 4u) << s;
    const std::vector<float> want = {3600.1f, 3600.2f, 3630.1f, 3630.2f};
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(d.time[k], want[k], 0.001f) << k;
    EXPECT_NEAR(d.dbz1[2], 10.0f, 0.01f);  // ray 1 of sweep 2
    EXPECT_NE(s.find("does not start a sweep: looking for the next sweep"), std::string::npos) << s;
    EXPECT_EQ(s.find("err in reading ray"), std::string::npos) << s;
}

TEST(IrisDelivery, MissingFileEndsWithTheSystemMessage) {
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "d");
    const std::string a = write_tail_file(scratch / "d", {day_time(23, 1, 0, 0), {{3600, {0.1}}}});
    Reader r;
    ASSERT_TRUE(r.open("d/")) << r.out.str();
    fs::remove(scratch / "d" / a);
    EXPECT_THROW((void)r.reader.radar_rvp8_read(r.rec, 2), FatalStop);
    EXPECT_NE(r.out.str().find(" Coild not open file. adios "), std::string::npos);
}

// ---- delivery order ----

std::vector<float> times_of(const std::vector<int>& order_by_time, int n) {
    // order_by_time[k] is the ray (1-based) that comes k-th in time.
    std::vector<float> t(n, -1.0f);
    for (std::size_t k = 0; k < order_by_time.size(); ++k) t[order_by_time[k] - 1] = float(k);
    return t;
}

std::vector<int> range(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int k = from; step > 0 ? k <= to : k >= to; k += step) v.push_back(k);
    return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

struct OrderCase {
    const char* name;
    std::vector<int> in_time_order;  // rays in the order of their times
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class IrisDeliveryOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(IrisDeliveryOrder, FollowsTheTimes) {
    const auto& c = GetParam();
    const int n = static_cast<int>(c.in_time_order.size());
    EXPECT_EQ(delivery_order(times_of(c.in_time_order, n)), c.in_time_order);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, IrisDeliveryOrder,
    ::testing::Values(
        // Rising from ray 100, wrapping to ray 1 (the index rule agrees).
        OrderCase{"RisingWrapped", join({range(100, 360), range(1, 99)})},
        // Falling with the ray number, earliest ray 50 (the index rule agrees).
        OrderCase{"FallingWrapped", join({range(50, 1, -1), range(360, 51, -1)})},
        // Plain time order: the index rule would give 1, 360, 359, ..., 2.
        OrderCase{"PlainTimeOrder", range(1, 360)},
        // Falling numbers whose earliest ray is the last: the rule would give 360, 1, ...
        OrderCase{"FallingFromLast", range(360, 1, -1)}, OrderCase{"TwoRays", {2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IrisDeliveryOrderEdge, EmptyRaysStayBehindTheirPredecessor) {
    // Rays 1..6 rising from ray 3; ray 5 has no time.
    std::vector<float> t = {4.0f, 5.0f, 1.0f, 2.0f, -1.0f, 3.0f};
    EXPECT_EQ(delivery_order(t), (std::vector<int>{3, 4, 5, 6, 1, 2}));
    // No or one timed ray: file order.
    EXPECT_EQ(delivery_order({-1.0f, -1.0f, -1.0f}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(delivery_order({-1.0f, 7.0f, -1.0f}), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(delivery_order({}).empty());
    // Neither way round in order: sorted by time.
    EXPECT_EQ(delivery_order({3.0f, 1.0f, 4.0f, 2.0f}), (std::vector<int>{2, 4, 1, 3}));
}

TEST(IrisConvertTime, SplitsWithoutWrapping) {
    int h = 0, m = 0, s = 0;
    convert_time(90061.5f, h, m, s);
    EXPECT_EQ(h, 25);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 1);
    float lo = 0, hi = 0;
    const std::vector<float> v = {-999.0f, 3.0f, -2.0f, 7.5f};
    get_ray_min_max(v, -999.0f, lo, hi);
    EXPECT_FLOAT_EQ(lo, -2.0f);
    EXPECT_FLOAT_EQ(hi, 7.5f);
    get_ray_min_max(std::vector<float>{-999.0f}, -999.0f, lo, hi);
    EXPECT_FLOAT_EQ(lo, 999.0f);
    EXPECT_FLOAT_EQ(hi, -999.0f);
}

}  // namespace
}  // namespace eyewall::radar_input
