/*
 * Checks wrplneu, which appends the plane records of a wind file after the header record that
 * writeheader wrote, and writes knot listings of u and v beside it. Each test fills a WindFields
 * grid, runs write_wind_file (header, then planes, then commit) and reads the bytes back. With IUV
 * 0 each point is packed into five int16 words; with IUV 1 it is written as three floats, an int16
 * and a float. Each level is one record, framed by 4-byte lengths. File names and listing headers
 * come from KnotListingSetup, and a flight id that is not a valid date makes wrplneu throw before
 * it writes any plane.
 */
#include "solvers/xyz/final_planes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::kGridMissing;
using analysis_files::level_density;
using analysis_files::WindFields;
using test_support::lines_of;
using test_support::read_bytes;
using test_support::read_text;
using test_support::ScratchDir;

// These setup values make the "AL07_201009140905" prefix of every listing name and the BEGIN,
// COMPOSITE and END TIME lines. An end time of hour 24, minute 30 is printed as 0030 on the
// following day.
KnotListingSetup storm_seven() {
    KnotListingSetup s;
    s.OLAT = 20.0f;
    s.OLON = -60.0f;
    s.SX = s.SY = 2.0f;
    s.XZ = s.YZ = 11.0f;
    s.begin = {9, 5, 0};
    s.centre = {10, 0, 0};
    s.end = {24, 30, 0};
    s.flight_id = "100914H1";
    s.storm_number = 7;
    return s;
}

// Writes a wind file with header and planes through wrplneu; returns its bytes after the
// header record.
std::vector<std::uint8_t> write_wind_file(const WindFields& f, std::int32_t IUV, float z0, float dz,
                                          const std::vector<std::int32_t>& flags,
                                          const KnotListingSetup& s, std::string* out_text) {
    // Only the grid sizes are set. The RecordWriter that writeheader returns for unit 91 is the
    // one wrplneu goes on writing to.
    analysis_files::WindHeader h;
    h.IMAX = f.IMAX;
    h.JMAX = f.JMAX;
    h.KMAX = f.KMAX;
    std::ostringstream out;
    RecordWriter unit = analysis_files::writeheader(91, "wind.out", h, out);
    wrplneu(unit, f, IUV, z0, dz, flags, s, out);
    unit.commit();
    if (out_text != nullptr) *out_text = out.str();
    const std::vector<std::uint8_t> bytes = read_bytes("wind.out");
    // The first 264 bytes are the header record: ImpossibleDateWritesNothing expects exactly that
    // size for a file holding only a header.
    return {bytes.begin() + 264, bytes.end()};
}

// One row at a level where rho is 0.5 (to single precision): every packing rule the
// writer applies, with the point flags.
TEST(Wrplneu, PacksOneRowWithThePointFlags) {
    ScratchDir dir;
    // Because rho is about 0.5, every wind is doubled before packing. So u = 2.5 becomes 5 m/s,
    // packed as speed word 50 (tenths) and direction word 2700 (tenths of a degree, wind from the
    // west). And w = 1 becomes 2 m/s, packed as word 200 (hundredths).
    const float z0 = 6.6413f;  // rho = 0.4999956
    ASSERT_NEAR(level_density(z0, 1.0f, 1), 0.5f, 1e-5f);
    struct Point {
        const char* what;
        float u, v, w, div, dbz;
        std::int32_t flag;
        std::int16_t words[5];
    };
    // A calm point gets -32000 in both direction and speed. Flag 0 puts -32000 in words 1 to 3 and
    // 32767 in word 5, but keeps reflectivity. w = ±200 is ±400 m/s and packs as -32000. dBZ -100
    // is kept as -1000, while -100.01 becomes -32000. Divergence 0.05 gives 10000 and 0.1 gives
    // 20000; 0.2 saturates at 32767, as does missing divergence.
    const Point points[] = {
        {"calm", 0.0f, 0.0f, 1.0f, 0.05f, 10.0f, 1, {-32000, -32000, 200, 100, 10000}},
        {"flag 0", 2.5f, 2.5f, 1.0f, 0.01f, 20.0f, 0, {-32000, -32000, -32000, 200, 32767}},
        {"dBZ -100", 2.5f, 0.0f, 0.0f, 0.0f, -100.0f, 1, {2700, 50, 0, -1000, 0}},
        {"dBZ -100.01", 2.5f, 0.0f, 0.0f, 0.0f, -100.01f, 1, {2700, 50, 0, -32000, 0}},
        {"div 0.2", 2.5f, 0.0f, 0.0f, 0.2f, 0.0f, 1, {2700, 50, 0, 0, 32767}},
        {"div 0.1", 2.5f, 0.0f, 0.0f, 0.1f, 0.0f, 1, {2700, 50, 0, 0, 20000}},
        {"from north", 0.0f, -2.5f, 0.0f, 0.0f, 0.0f, 1, {0, 50, 0, 0, 0}},
        {"w 400", 2.5f, 0.0f, 200.0f, 0.0f, 0.0f, 1, {2700, 50, -32000, 0, 0}},
        {"w -400", 2.5f, 0.0f, -200.0f, 0.0f, 0.0f, 1, {2700, 50, -32000, 0, 0}},
        {"missing w, div",
         2.5f,
         0.0f,
         kGridMissing,
         kGridMissing,
         0.0f,
         1,
         {2700, 50, -32000, 0, 32767}},
    };
    constexpr std::int32_t n = std::size(points);
    // One row of n points on a single level, so the whole plane is one record.
    WindFields f(n, 1, 1);
    std::vector<std::int32_t> flags;
    for (std::int32_t i = 0; i < n; ++i) {
        const Point& p = points[i];
        f.u[i] = p.u;
        f.v[i] = p.v;
        f.w[i] = p.w;
        f.fifth[i] = p.div;
        f.dBZ[i] = p.dbz;
        flags.push_back(p.flag);
    }
    const std::vector<std::uint8_t> planes =
        write_wind_file(f, 0, z0, 1.0f, flags, storm_seven(), nullptr);
    // 8 bytes are the leading and trailing length words around 10 payload bytes per point.
    ASSERT_EQ(planes.size(), 8u + 10u * n) << "one record of 10 bytes a point";
    ByteReader r(planes);
    EXPECT_EQ(r.i32le(), 10 * n);
    for (const Point& p : points) {
        for (int word = 0; word < 5; ++word) {
            EXPECT_EQ(r.i16le(), p.words[word]) << p.what << ", word " << word + 1;
        }
    }
    EXPECT_EQ(r.i32le(), 10 * n);
}

// RUV planes: reals divided by rho, point flags applied; the listings get their header
// lines only.
TEST(Wrplneu, RealPlanesAndHeaderOnlyListings) {
    ScratchDir dir;
    // Two points on each of two levels; fifth holds the divergence, written as the last float of
    // each point.
    WindFields f(2, 1, 2, 0.0f);
    for (std::size_t p = 0; p < 4; ++p) {
        f.u[p] = 4.0f;
        f.v[p] = -2.0f;
        f.w[p] = 1.0f;
        f.fifth[p] = 0.001f;
        f.dBZ[p] = 12.35f;
    }
    // Flags follow grid order, so only the second point of level 1 is flagged 0.
    const std::vector<std::int32_t> flags = {1, 0, 1, 1};
    const std::vector<std::uint8_t> planes =
        write_wind_file(f, 1, 0.0f, 1.0f, flags, storm_seven(), nullptr);
    // Each level is one record of 2 points at 18 bytes each (three floats, an int16, a float),
    // plus its two length words.
    ASSERT_EQ(planes.size(), 2u * (8u + 18u * 2u));
    ByteReader r(planes);
    EXPECT_EQ(r.i32le(), 36);
    EXPECT_FLOAT_EQ(r.f32le(), 4.0f);  // rho = 1 at level 1
    EXPECT_FLOAT_EQ(r.f32le(), -2.0f);
    EXPECT_FLOAT_EQ(r.f32le(), 1.0f);
    // Reflectivity is written in tenths: 12.35 rounds to 124.
    EXPECT_EQ(r.i16le(), 124);
    EXPECT_FLOAT_EQ(r.f32le(), 0.001f);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(r.f32le(), kGridMissing) << "flag 0, component " << m;
    EXPECT_EQ(r.i16le(), 124) << "reflectivity ignores the flag";
    EXPECT_EQ(r.f32le(), kGridMissing);
    EXPECT_EQ(r.i32le(), 36);
    const float rho2 = level_density(0.0f, 1.0f, 2);
    // This skips level 2's leading length word. Its first u is 4 divided by the level-2 density,
    // so the division happens level by level.
    r.skip(4);
    EXPECT_FLOAT_EQ(r.f32le(), 4.0f / rho2);

    // With two levels only the level1 listings exist, and each holds just its ten header lines,
    // with no rows of values.
    for (const char* name : {"AL07_201009140905_level1u.txt", "AL07_201009140905_level1v.txt"}) {
        EXPECT_EQ(lines_of(read_text(name)).size(), 10u) << name;
    }
}

// The four listings of a three-level grid, one of them in full.
TEST(Wrplneu, KnotListingsOfLevelsTwoAndThree) {
    ScratchDir dir;
    const float z0 = 0.5f, dz = 0.5f;
    // Three levels give listings for grid levels 2 and 3, named level1 and level2. Grid level 1
    // gets no listing.
    WindFields f(12, 2, 3, 0.0f);
    std::vector<std::int32_t> flags(f.u.size(), 1);
    for (std::int32_t k = 1; k <= 3; ++k) {
        // Multiplying by rho cancels wrplneu's division, so every level lists the same knots: 10
        // m/s is 19.4 kt.
        const float rho = level_density(z0, dz, k);
        for (std::int32_t j = 1; j <= 2; ++j) {
            for (std::int32_t i = 1; i <= 12; ++i) {
                const std::size_t p = f.index(i, j, k);
                f.u[p] = 10.0f * rho;  // 19.4 knots
                f.v[p] = -5.0f * rho;  // -9.7 knots
            }
        }
        // This point sets MIN to 10 kt. MAX is 22 because the speed at other points is sqrt(19.4²
        // + 9.7²) ≈ 21.7 kt.
        f.u[f.index(2, 1, k)] = 5.2f * rho;  // 10.1 knots, the slowest
        f.v[f.index(2, 1, k)] = 0.0f;
        // A missing u, a zero point flag and a calm point are each listed as -9999.0 and kept out
        // of MAX and MIN.
        f.u[f.index(12, 1, k)] = kGridMissing;
        flags[f.index(3, 1, k)] = 0;
        f.u[f.index(4, 1, k)] = f.v[f.index(4, 1, k)] = 0.0f;  // calm
    }
    std::string out;
    write_wind_file(f, 0, z0, dz, flags, storm_seven(), &out);

    // Grid level 2 lies at z0 + dz = 1.0 km, printed as 3281 feet. Rows of 12 values are written
    // 11 to a line, so the twelfth value of each row wraps onto its own line.
    const std::string level1u = read_text("AL07_201009140905_level1u.txt");
    EXPECT_EQ(level1u,
              "AL072010\n"
              "2010 09 14 0905 BEGIN TIME\n"
              "2010 09 14 1000 COMPOSITE TIME\n"
              "2010 09 15 0030 END TIME\n"
              "3281 FEET ALTITUDE\n"
              "19.910  -60.096 SW CORNER\n"
              "0.018000 0.019155 LATITUDE, LONGITUDE, RESOLUTION IN DEGREES\n"
              "12  2 IMAX,JMAX WHERE FILE IS READ AS ((WINDSPEED(I,J),I=1,IMAX),J=1,JMAX)\n"
              " 22 10 MAX, MIN, WINDSPEED KNOTS\n"
              "EAST-WEST COMPONENT IN KNOTS, WHERE I,J =1,1 IS SW CORNER   \n"
              "   19.4   10.1-9999.0-9999.0   19.4   19.4   19.4   19.4   19.4   19.4   19.4\n"
              "-9999.0\n"
              "   19.4   19.4   19.4   19.4   19.4   19.4   19.4   19.4   19.4   19.4   19.4\n"
              "   19.4\n");
    const std::vector<std::string> level1v = lines_of(read_text("AL07_201009140905_level1v.txt"));
    ASSERT_EQ(level1v.size(), 14u);
    EXPECT_EQ(level1v[9], "NORTH-SOUTH COMPONENT IN KNOTS, WHERE I,J =1,1 IS SW CORNER ");
    EXPECT_EQ(level1v[10],
              "   -9.7    0.0-9999.0-9999.0   -9.7   -9.7   -9.7   -9.7   -9.7   -9.7   -9.7");
    for (const char* name : {"AL07_201009140905_level2u.txt", "AL07_201009140905_level2v.txt"}) {
        const std::vector<std::string> lines = lines_of(read_text(name));
        ASSERT_EQ(lines.size(), 14u) << name;
        EXPECT_EQ(lines[4], "4922 FEET ALTITUDE") << name;
    }
    // No listing is named after a level 0.
    EXPECT_FALSE(std::filesystem::exists("AL07_201009140905_level0u.txt"));

    const std::vector<std::string> lines = lines_of(out);
    // The log marks the first listing with this line, then prints the flight name and opens unit
    // 89 for the level1u file.
    const auto first =
        std::find(lines.begin(), lines.end(), " ilu,lufile =            1          89");
    ASSERT_LE(first + 4, lines.end());
    EXPECT_EQ(first[1], " flight name is ");
    EXPECT_EQ(first[2], "100914H1");
    EXPECT_EQ(first[3], " about to open           89 AL07_201009140905_level1u.txt");
}

TEST(Wrplneu, OneOrTwoLevels) {
    // One level gives no listings; two levels give only the level1 pair.
    for (std::int32_t kmax : {1, 2}) {
        ScratchDir dir;
        WindFields f(3, 3, kmax, 1.0f);
        write_wind_file(f, 0, 0.0f, 1.0f, std::vector<std::int32_t>(f.u.size(), 1), storm_seven(),
                        nullptr);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        if (kmax == 1) {
            EXPECT_EQ(names, std::vector<std::string>{"wind.out"});
        } else {
            EXPECT_EQ(names,
                      (std::vector<std::string>{"AL07_201009140905_level1u.txt",
                                                "AL07_201009140905_level1v.txt", "wind.out"}));
        }
    }
}

// A flight id that is not a date stops the writer before the first plane record.
TEST(Wrplneu, ImpossibleDateWritesNothing) {
    ScratchDir dir;
    WindFields f(3, 3, 3, 1.0f);
    KnotListingSetup s = storm_seven();
    // The flight id's date digits do not form a valid date, so the listing name and times cannot
    // be built.
    s.flight_id = "101314H1";
    analysis_files::WindHeader h;
    std::ostringstream out;
    RecordWriter unit = analysis_files::writeheader(91, "wind.out", h, out);
    EXPECT_THROW(wrplneu(unit, f, 0, 0.0f, 1.0f, std::vector<std::int32_t>(27, 1), s, out),
                 InputError);
    unit.commit();
    // After commit the file holds only the header record, so no plane record was written before
    // the throw.
    EXPECT_EQ(read_bytes("wind.out").size(), 264u);
    EXPECT_FALSE(std::filesystem::exists("AL07_201013140905_level1u.txt"));
}

}  // namespace
}  // namespace eyewall::xyz_solver
