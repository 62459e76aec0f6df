// leg_bearing_in and leg_bearing_out: which positions count (flag, bin edges, window
// bounds), the vector mean across north-east and near 360 degrees, the table's layout as
// the leg first pass reads it back, and the job files and position files refused.
#include "tools/leg_bearing/leg_bearing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis_files/leg_azimuth_layout.hpp"
#include "first_pass/leg/leg_azimuth_table.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_write.hpp"
#include "test_support/program_table.hpp"
#include "tools/leg_bearing/bearing_bins.hpp"

namespace eyewall::tools::leg_bearing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

// The leg first pass reads the layout written here.
static_assert(first_pass::leg::kLegAzimuthBins == analysis_files::kLegAzimuthBins);
// The -99.9 text written for an empty bin must read back as the reader's empty value; the tables
// below and expect_read_back depend on it.
static_assert(first_pass::leg::kEmptyAzimuthBin == analysis_files::kEmptyAzimuthBin);

// A line of "inoutradazi.txt" as the first pass writes it, "(I1,2F8.2,X,I2,4I1)".
std::string position(int flag, double distance, double azimuth, int hhmmss) {
    // The hour is written as I2 and the minutes and seconds digit by digit, so 160001 gives 16, 0,
    // 0, 0, 1 and a line of 1 + 16 + 1 + 2 + 4 = 24 characters ending in 160001.
    const int hh = hhmmss / 10000;
    const int mm = hhmmss / 100 % 100;
    const int ss = hhmmss % 100;
    return fortran::format("(I1,2F8.2,X,I2,4I1)",
                           {flag, distance, azimuth, hh, mm / 10, mm % 10, ss / 10, ss % 10}) +
           "\n";
}

// The table with these bins' fields (1 to 200), the others empty.
std::string table(const std::map<int, std::string>& fields) {
    std::string text;
    for (int n = 1; n <= 200; ++n) {
        const auto f = fields.find(n);
        text += f == fields.end() ? " -99.9" : f->second;
        // The fields are 6 characters wide and 12 to a line, so the 200 bins make 16 full lines
        // and a last line of 8.
        if (n % 12 == 0 || n == 200) text += "\n";
    }
    return text;
}

const std::string kJob = "090823H1\nSAMPLE STORM\n153000 163000\n    3.60   -1.20\n";

// Positions of both legs about the window 15:30:00 to 16:30:00.
const std::string kTrack = position(1, 45.0, 30.0, 153000) +    // bin 30, at the window's begin
                           position(1, 45.2, 60.0, 163000) +    // bin 30, at its end: mean 45
                           position(1, 0.74, 10.0, 160000) +    // bin 0
                           position(1, 0.75, 10.0, 160000) +    // bin 1
                           position(1, 300.75, 10.0, 160000) +  // bin 201
                           position(1, 300.7, 350.0, 160000) +  // bin 200
                           position(1, 6.0, 350.0, 160000) +    // bin 4: 350 and 20 average to 5
                           position(1, 6.0, 20.0, 160001) +     //
                           position(1, 7.5, 359.96, 160000) +   // bin 5: prints as 360.0
                           position(1, 4.5, 100.0, 152959) +    // before the window
                           position(1, 4.5, 100.0, 163001) +    // after it
                           position(0, 3.0, 100.0, 160000) +    // on no leg
                           position(2, 3.0, 200.0, 160000) +    // outbound: bin 2
                           position(2, 3.1, 220.0, 160000);     //

// From kTrack, flag 1: bin 1 (0.75 km) is 10, bin 4 is the mean 5 of 350 and 20, bin 5 prints
// 359.96 as 360.0, bin 30 is the mean 45 of the positions at the window's two bounds, and bin 200
// is 350. Bins 0 and 201, the positions outside the window, and flags 0 and 2 add nothing.
const std::string kInboundTable =
    table({{1, "  10.0"}, {4, "   5.0"}, {5, " 360.0"}, {30, "  45.0"}, {200, " 350.0"}});
// Only the flag-2 positions count here: 3.0 and 3.1 km divided by 1.5 both round to bin 2, and 200
// and 220 degrees average to 210.
const std::string kOutboundTable = table({{2, " 210.0"}});

// Table bin n lands at index n - 1 (t[0] is bin 1, t[199] is bin 200); the run's result is not
// looked at, only the file it left.
void expect_read_back(const fs::path& dir, const RunResult&) {
    const first_pass::leg::LegAzimuthTable t =
        first_pass::leg::read_leg_azimuth_table(dir / "aziradin");
    EXPECT_EQ(t[0], 10.0f);
    EXPECT_EQ(t[29], 45.0f);
    EXPECT_EQ(t[199], 350.0f);
    // Bin 2 has no position, so it reads back as the empty value.
    EXPECT_EQ(t[1], -99.9f);
    // The leg first pass's own writer lays it out alike.
    EXPECT_EQ(first_pass::leg::format_leg_azimuth_table(t), read_text(dir / "aziradin"));
}

// A refused run must leave an earlier "aziradin" unchanged, as the cases that supply one check;
// the cases expecting absent("aziradin") show that no table is created.
const ProgramCase kInCases[] = {
    {.name = "the inbound positions of the window",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", kTrack}},
     .status = 0,
     .out = empty(),
     .err = empty(),
     .outputs = {bytes("aziradin", kInboundTable), absent("aziradout")},
     .check = expect_read_back},
    {.name = "the window needs only three lines",
     .files = {{"jobfile_radar_in", "090823H1\nSAMPLE STORM\n153000 163000"},
               {"inoutradazi.txt", kTrack}},
     .status = 0,
     .outputs = {bytes("aziradin", kInboundTable)}},
    {.name = "blank first lines of the job file",
     .files = {{"jobfile_radar_in", "\n\n153000 163000\n    3.60   -1.20\n"},
               {"inoutradazi.txt", kTrack}},
     .status = 0,
     .outputs = {bytes("aziradin", kInboundTable)}},
    {.name = "extra items and blank lines in the positions",
     .files = {{"jobfile_radar_in", kJob},
               {"inoutradazi.txt", "\n0   45.00   30.00 153000    1.50    2.50\n   \n" + kTrack}},
     .status = 0,
     .outputs = {bytes("aziradin", kInboundTable)}},
    {.name = "a window across midnight keeps nothing",
     .files = {{"jobfile_radar_in", "090823H1\nSAMPLE STORM\n235000 001000\n"},
               {"inoutradazi.txt", position(1, 45.0, 30.0, 235500) + position(1, 45.0, 30.0, 500)}},
     .status = 0,
     .outputs = {bytes("aziradin", table({}))}},
    {.name = "no positions file",
     .files = {{"jobfile_radar_in", kJob}},
     .status = 0,
     .out = lines({" inoutradazi.txt is missing: every bin of aziradin is empty (-99.9)"}),
     .outputs = {bytes("aziradin", table({})), absent("inoutradazi.txt")}},
    {.name = "an empty positions file",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", ""}},
     .status = 0,
     .out = empty(),
     .outputs = {bytes("aziradin", table({}))}},
    {.name = "no job file",
     .files = {{"inoutradazi.txt", kTrack}, {"aziradin", "an earlier table\n"}},
     .status = 2,
     .err = lines({"leg_bearing_in: jobfile_radar_in: cannot open: No such file or directory"}),
     .outputs = {bytes("aziradin", "an earlier table\n"), absent("jobfile_radar_in")}},
    {.name = "a job file of two lines",
     .files = {{"jobfile_radar_in", "090823H1\nSAMPLE STORM\n"}, {"inoutradazi.txt", kTrack}},
     .status = 2,
     .err = lines({"leg_bearing_in: jobfile_radar_in, line 3: missing: the file ends after "
                   "line 2 (time window)"}),
     .outputs = {absent("aziradin")}},
    {.name = "a window that is not hhmmss",
     .files = {{"jobfile_radar_in", "090823H1\nSAMPLE STORM\n15h000 163000\n"},
               {"inoutradazi.txt", kTrack}},
     .status = 2,
     .err = contains({"leg_bearing_in: jobfile_radar_in, line 3: "}),
     .outputs = {absent("aziradin")}},
    {.name = "a position that is not a number",
     .files = {{"jobfile_radar_in", kJob},
               {"inoutradazi.txt", kTrack + "1   12.34  abc.de 153000\n"},
               {"aziradin", "an earlier table\n"}},
     .status = 2,
     .err = contains({"leg_bearing_in: inoutradazi.txt, line 15: "}),
     .outputs = {bytes("aziradin", "an earlier table\n")}},
    // A line cut short: read in free format its time would be 00:15:30.
    {.name = "a cut line",
     .files = {{"jobfile_radar_in", kJob},
               {"inoutradazi.txt", kTrack + "1   45.00   30.00 1530\n"}},
     .status = 2,
     .err = lines({"leg_bearing_in: inoutradazi.txt, line 15: a track line of 24 characters "
                   "(leg flag, radius, azimuth, time) was expected, 22 found"}),
     .outputs = {absent("aziradin")}},
    {.name = "a position of three numbers",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", "1   12.34  100.00\n" + kTrack}},
     .status = 2,
     .err = contains({"leg_bearing_in: inoutradazi.txt, line 1: "}),
     .outputs = {absent("aziradin")}},
    {.name = "a flag that is not a digit",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", "x   12.34  100.00 153000\n"}},
     .status = 2,
     .err = contains({"leg_bearing_in: inoutradazi.txt, line 1: "}),
     .outputs = {absent("aziradin")}},
    {.name = "a position with a value left out",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", "1           100.00 153000\n"}},
     .status = 2,
     .err = lines({"leg_bearing_in: inoutradazi.txt, line 1: the radius (columns 2 to 9) is "
                   "missing"}),
     .outputs = {absent("aziradin")}},
    {.name = "a distance that is not finite",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", "1     NaN  100.00 153000\n"}},
     .status = 2,
     .err = contains({"leg_bearing_in: inoutradazi.txt, line 1: "}),
     .outputs = {absent("aziradin")}},
};
// Each inbound case is run against run_leg_bearing_in.
EYEWALL_PROGRAM_TABLE(LegBearingInProgram, run_leg_bearing_in, kInCases);

// The outbound build reads only "jobfile_radar_out" and flag 2; a "jobfile_radar_in" that is not a
// window goes unread, and without "jobfile_radar_out" the run fails even though the inbound job
// file exists.
const ProgramCase kOutCases[] = {
    {.name = "the outbound positions of the window",
     .files = {{"jobfile_radar_out", kJob},
               {"jobfile_radar_in", "not read\n"},
               {"inoutradazi.txt", kTrack}},
     .status = 0,
     .outputs = {bytes("aziradout", kOutboundTable), absent("aziradin")}},
    {.name = "no job file",
     .files = {{"jobfile_radar_in", kJob}, {"inoutradazi.txt", kTrack}},
     .status = 2,
     .err = lines({"leg_bearing_out: jobfile_radar_out: cannot open: No such file or directory"}),
     .outputs = {absent("aziradout")}},
};
// The outbound cases are run against run_leg_bearing_out.
EYEWALL_PROGRAM_TABLE(LegBearingOutProgram, run_leg_bearing_out, kOutCases);

TEST(LegBearingBins, RadiusBinsRoundHalvesAwayFromZero) {
    // The distance divided by 1.5 is rounded half away from zero: 0.75 gives 0.5 and so bin 1,
    // 2.25 gives bin 2, and 299.25 gives 199.5 and so bin 200. 300.75 gives 200.5, bin 201, which
    // lies past the table and gives 0, the same as negative, huge and NaN distances.
    const std::vector<std::pair<float, int>> cases = {
        {0.74f, 0},    {0.75f, 1},   {2.24f, 1}, {2.25f, 2}, {299.25f, 200},
        {300.7f, 200}, {300.75f, 0}, {-1.0f, 0}, {1e30f, 0}, {NAN, 0}};
    for (const auto& [r, bin] : cases) EXPECT_EQ(radius_bin(r), bin) << r;
}

TEST(LegBearingBins, MeansAreVectorMeansFromZeroTo360) {
    // add and count take the bin number from 1, while means() is indexed from 0, so bin 1 is t[0].
    BearingBins bins;
    bins.add(1, 30.0f);
    bins.add(1, 60.0f);
    bins.add(2, 170.0f);
    // A vector mean: plain averaging would also give 180 here, but the same sum keeps 350 and 20
    // at 5 rather than 185.
    bins.add(2, 190.0f);  // 180
    bins.add(3, 300.0f);
    bins.add(3, 320.0f);  // 310, from a negative angle
    bins.add(4, 80.0f);
    bins.add(4, 100.0f);
    bins.add(4, 90.0f);  // 90
    const LegAzimuths t = bins.means();
    // Within 1e-3 degrees, since the sine and cosine sums are in float.
    EXPECT_NEAR(t[0], 45.0f, 1e-3f);
    EXPECT_NEAR(t[1], 180.0f, 1e-3f);
    EXPECT_NEAR(t[2], 310.0f, 1e-3f);
    EXPECT_NEAR(t[3], 90.0f, 1e-3f);
    // Bin 5 is never added to, so it keeps the empty value rather than a mean of nothing.
    EXPECT_EQ(t[4], -99.9f);
    // The count is of positions, not of their vector length: three for bin 4.
    EXPECT_EQ(bins.count(4), 3.0f);
    // A filled mean must lie in [0, 360); 359.96 in kTrack stays below 360 and becomes 360.0 only
    // in the table's one-decimal text.
    for (float v : t) {
        if (v != -99.9f) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
}

}  // namespace
}  // namespace eyewall::tools::leg_bearing
