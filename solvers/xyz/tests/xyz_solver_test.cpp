// xyz_solver as a program, in a fixture directory: a 10 x 10 x 8 job, a first guess of a
// known wind and sum files made from that wind with the fall speed along the beams.  The
// analysis must give the known wind back (within the packing of the wind file) wherever
// both beams qualify, and nothing elsewhere.
#include "solvers/xyz/xyz_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/fall_speed.hpp"
#include "analysis_files/sum_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/xyz/assembly.hpp"
#include "solvers/xyz/observation_pass.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

namespace fs = std::filesystem;
using analysis_files::GridDims;
using analysis_files::WindHeader;
using test_support::absent;
using test_support::contains;
using test_support::exists;
using test_support::lacks;
using test_support::ProgramCase;
using test_support::read_bytes;
using test_support::RunResult;

constexpr GridDims kGrid{10, 10, 8};
constexpr float kSX = 2.0f, kSZ = 0.5f, kZZ = 0.5f;
constexpr const char* kOutput = "fixture_xy.w";
const std::vector<std::string> kListings = {
    "AL07_201009142350_level1u.txt", "AL07_201009142350_level1v.txt",
    "AL07_201009142350_level2u.txt", "AL07_201009142350_level2v.txt"};

// The known wind (m/s, physical): its density-weighted u and v are sheared linearly across
// the grid and the same on every level, w = 0.  Every term of the analysis holds exactly
// for it: no divergence, and no second difference for the smoothing to act on.
struct Wind {
    float u, v, w;
};
Wind known(int i, int j, int k) {
    const float rho = analysis_files::level_density(kZZ, kSZ, k);
    return {(10.0f + 0.5f * static_cast<float>(j - 5)) / rho,
            (-5.0f + 0.4f * static_cast<float>(i - 5)) / rho, 0.0f};
}
// Tenths of a dBZ that the reflectivity words must round (181, 206, ... not 180, 205, ...).
float known_dbz(int, int, int k) {
    return 18.06f + 2.5f * static_cast<float>(k);
}

// Where the aft file's observations lie too far off (5 km, beyond XACC = 4 km): these
// points fail the screening.
bool displaced(int i, int j, int k) {
    return (i == 3 && j == 4) || (i == 7 && j == 7 && k == 5);
}

struct Fixture {
    std::string first_guess_keyword = "WIND";
    float FACTZ = 100.0f;
    GridDims job_grid = kGrid;
    GridDims guess_grid = kGrid;
    GridDims sum_grid = kGrid;
    int guess_levels = kGrid.KMAX;  // plane levels written to the first guess
    bool fore_sum_file = true;
    std::string output_file = kOutput;
    bool nan_in_fore = false;  // SUM5 of the fore file's point (3, 4, 2) not a number
};

JobFile fixture_job(const Fixture& f) {
    JobFile j;
    j.flight_id = "991231H9";  // the first guess's flight and storm replace these
    j.experiment = "JOB EXPERIMENT";
    j.time_window = {{23, 50, 0}, {0, 10, 0}};
    j.storm_u = 3.0f;
    j.storm_v = 2.0f;
    j.center_time = {0, 0, 0};
    j.OLAT = 10.0f;
    j.OLON = -50.0f;
    j.SX = j.SY = kSX;
    j.SZ = kSZ;
    j.XZ = j.YZ = 10.0f;
    j.ZZ = kZZ;
    j.ROT = 0.0f;
    j.IMAX = f.job_grid.IMAX;
    j.JMAX = f.job_grid.JMAX;
    j.KMAX = f.job_grid.KMAX;
    j.LUNRT = 4;
    j.IBST = 4;
    j.INOB = 10;
    j.sweep_window = j.time_window;
    j.FACTZ = f.FACTZ;
    j.HTBB = 2.5f;  // the melting band inside the grid: rain, band and ice fall speeds
    j.DBB = 1.0f;
    j.dbz_all_ice = 20.0f;
    j.dbz_all_water = 30.0f;
    j.output_file = f.output_file;
    j.aziin = 270.0f;
    j.aziout = 90.0f;
    j.radarfile = "iris/";
    j.atcf_number = 7;
    return j;
}

WindHeader guess_header(const Fixture& f) {
    WindHeader h;
    h.KEYWORD = f.first_guess_keyword;
    h.FLTNAME = "100914H1";
    h.STMNAME = "KNOWN STORM";
    h.RADAR = "TA";
    h.EXPERIMENT = "FIRST GUESS EXPERIMENT";
    h.IMAX = f.guess_grid.IMAX;
    h.JMAX = f.guess_grid.JMAX;
    h.KMAX = f.guess_grid.KMAX;
    h.KOUNT = 17;
    h.NMOSM = 1;
    h.IUNFLD = 2;
    h.IATTEN = 3;
    h.FLAG = 4;
    h.EXTRA2 = 5;
    h.EXTRA3 = 6;
    h.STIME = 1111.0f;  // the job's window replaces these
    h.ETIME_ = 2222.0f;
    h.OLAT = 20.5f;
    h.OLON = -60.25f;
    h.SX = h.SY = kSX;
    h.SZ = kSZ;
    h.XZ = h.YZ = 3.0f;  // the job's offsets, level 1 and rotation replace these
    h.ZZ = 9.0f;
    h.ROT = 45.0f;
    h.RA = 1.5f;
    h.CO1 = 2.5f;
    h.CO2 = 3.5f;
    h.AZMCOR = 4.5f;
    h.ELCOR = 5.5f;
    h.THRESH = 6.5f;
    h.POWERT = 7.5f;
    h.BIEL = 8.5f;
    h.AZBIEL = 9.5f;
    h.ETIME1 = 10.5f;
    h.STIME2 = 11.5f;
    h.EXTRA6 = 12.5f;
    h.EXTRA7 = 13.5f;
    return h;
}

// The first guess: the known wind packed as WIND planes, or its exact twin as RUV planes
// (each value as the packed words decode), so that both read alike.
void write_first_guess(const fs::path& path, const Fixture& f) {
    const GridDims d = f.guess_grid;
    WindHeader h = guess_header(f);
    RecordWriter w(path.string());
    w.write(analysis_files::encode_wind_header(h));
    const bool ruv = f.first_guess_keyword != "WIND";
    for (int k = 1; k <= f.guess_levels; ++k)
        for (int j = 1; j <= d.JMAX; ++j) {
            ByteWriter row;
            for (int i = 1; i <= d.IMAX; ++i) {
                const Wind k0 = known(i, j, k);
                const analysis_files::WindWords words =
                    analysis_files::pack_wind_point(k0.u, k0.v, k0.w, 0.0f, 30.0f, 1.0f);
                if (!ruv) {
                    for (std::int16_t word : words) row.i16le(word);
                    continue;
                }
                const float speed = 0.1f * static_cast<float>(words[1]);
                const float angle = 0.1f * static_cast<float>(words[0]) * 3.14159f / 180.0f;
                row.f32le(-std::sin(angle) * speed);
                row.f32le(-std::cos(angle) * speed);
                row.f32le(0.01f * static_cast<float>(words[2]));
                row.i16le(words[3]);
                row.f32le(0.0f);
            }
            w.write(row);
        }
    w.commit();
}

// A sum file of the known wind seen along one beam, d = rho (a u + b v + c (w + vt)).
void write_sum_file(const fs::path& path, const Fixture& f, float azimuth, float elevation,
                    bool aft) {
    const GridDims d = f.sum_grid;
    const float deg = 3.14159265f / 180.0f;
    const float a = std::sin(azimuth * deg) * std::cos(elevation * deg);
    const float b = std::cos(azimuth * deg) * std::cos(elevation * deg);
    const float c = std::sin(elevation * deg);
    const JobFile j = fixture_job(f);
    const std::vector<float> rho = density_table(kZZ, kSZ, d.KMAX);
    analysis_files::SumGrids s(d.IMAX, d.JMAX, d.KMAX);
    for (int k = 1; k <= d.KMAX; ++k)
        for (int jj = 1; jj <= d.JMAX; ++jj)
            for (int i = 1; i <= d.IMAX; ++i) {
                const std::size_t p = s.index(i, jj, k);
                const Wind w = known(i, jj, k);
                const float dbz = known_dbz(i, jj, k);
                const float vt =
                    analysis_files::vterm_new(dbz, level_height(kZZ, kSZ, k), j.HTBB, j.DBB, 0,
                                              j.dbz_all_ice, j.dbz_all_water);
                const float dv =
                    rho[static_cast<std::size_t>(k - 1)] * (a * w.u + b * w.v + c * (w.w + vt));
                const float v[17] = {a * b, b * dv, b * b,  a * dv, a * a, a * c,
                                     b * c, c * c,  c * dv, a,      b,     c,
                                     dv,    dbz,    0.0f,   0.0f,   0.0f};
                auto fields = s.fields();
                for (int q = 0; q < 17; ++q) (*fields[q])[p] = v[q];
                if (aft && displaced(i, jj, k)) s.vels[0][p] = 5.0f;
                if (!aft && f.nan_in_fore && i == 3 && jj == 4 && k == 2)
                    s.SUM5[p] = std::numeric_limits<float>::quiet_NaN();
            }
    std::ostringstream quiet;
    analysis_files::writeabcd(RecordWriter(path.string()), s, 1, quiet);
}

std::function<void(const fs::path&)> fixture(Fixture f = {}) {
    return [f](const fs::path& dir) {
        write_job_file(dir / kJobFileName, fixture_job(f));
        write_first_guess(dir / kFirstGuessFile, f);
        write_sum_file(dir / kAftSumFile, f, 250.0f, 5.0f, true);
        if (f.fore_sum_file) write_sum_file(dir / kForeSumFile, f, 290.0f, -5.0f, false);
    };
}

// Only the job file.
std::function<void(const fs::path&)> job_only(Fixture f) {
    return [f](const fs::path& dir) { write_job_file(dir / kJobFileName, fixture_job(f)); };
}

std::function<void(const fs::path&)> with_job_line(int n, std::string text) {
    return [n, text](const fs::path& dir) {
        fixture()(dir);
        auto lines = test_support::lines_of(test_support::read_text(dir / kJobFileName));
        lines[static_cast<std::size_t>(n - 1)] = text;
        std::string joined;
        for (const auto& l : lines) joined += l + "\n";
        test_support::write_text(dir / kJobFileName, joined);
    };
}

// ---- Reading the results back ----------------------------------------------------------

struct WindFile {
    WindHeader header;
    std::vector<analysis_files::WindWords> words;  // i fastest
};

WindFile read_wind_file(const fs::path& path) {
    analysis_files::OpenedWindFile f = analysis_files::readheader(path.string());
    WindFile r;
    r.header = f.header;
    const GridDims d{f.header.IMAX, f.header.JMAX, f.header.KMAX};
    r.words.resize(d.points());
    analysis_files::read_wind_planes(
        f.unit, d, 0, f.header.ZZ, f.header.SZ,
        [&](const analysis_files::StoredPoint& p) { r.words[d.index(p.i, p.j, p.k)] = p.words; });
    return r;
}

// Both output headers: the first guess's texts, counters, origin and radar constants, the
// job's grid, offsets and window (235000 - 001000: 85800 to 87000 s).
void expect_output_header(const WindHeader& h) {
    const WindHeader g = guess_header(Fixture{});
    EXPECT_EQ(h.KEYWORD, "WIND");
    EXPECT_EQ(h.FLTNAME, "100914H1");
    EXPECT_EQ(h.STMNAME, "KNOWN STORM ");
    EXPECT_EQ(h.RADAR, "TA  ");
    EXPECT_EQ(h.EXPERIMENT, "FIRST GUESS EXPERIMENT          ");
    EXPECT_EQ(h.CREATIME, std::string(32, ' '));
    EXPECT_EQ(h.EXTRA1, std::string(28, ' '));
    EXPECT_EQ(h.IMAX, 10);
    EXPECT_EQ(h.JMAX, 10);
    EXPECT_EQ(h.KMAX, 8);
    for (auto [got, want] : {std::pair{h.KOUNT, g.KOUNT},
                             {h.NMOSM, g.NMOSM},
                             {h.IUNFLD, g.IUNFLD},
                             {h.IATTEN, g.IATTEN},
                             {h.FLAG, g.FLAG},
                             {h.EXTRA2, g.EXTRA2},
                             {h.EXTRA3, g.EXTRA3}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(h.STIME, 85800.0f);
    EXPECT_EQ(h.ETIME_, 87000.0f);
    EXPECT_EQ(h.OLAT, 20.5f);
    EXPECT_EQ(h.OLON, -60.25f);
    EXPECT_EQ(h.SX, kSX);
    EXPECT_EQ(h.SY, kSX);
    EXPECT_EQ(h.SZ, kSZ);
    EXPECT_EQ(h.XZ, 10.0f);
    EXPECT_EQ(h.YZ, 10.0f);
    EXPECT_EQ(h.ZZ, kZZ);
    EXPECT_EQ(h.ROT, 0.0f);
    for (auto [got, want] : {std::pair{h.RA, g.RA},
                             {h.CO1, g.CO1},
                             {h.CO2, g.CO2},
                             {h.AZMCOR, g.AZMCOR},
                             {h.ELCOR, g.ELCOR},
                             {h.THRESH, g.THRESH},
                             {h.POWERT, g.POWERT},
                             {h.BIEL, g.BIEL},
                             {h.AZBIEL, g.AZBIEL},
                             {h.ETIME1, g.ETIME1},
                             {h.STIME2, g.STIME2},
                             {h.EXTRA6, g.EXTRA6},
                             {h.EXTRA7, g.EXTRA7}})
        EXPECT_EQ(got, want);
}

// The reflectivity word: round(10 dBZ).
std::int16_t dbz_word(int i, int j, int k) {
    return static_cast<std::int16_t>(std::lround(10.0f * known_dbz(i, j, k)));
}

// The analysis: the known wind where both beams qualify, missing elsewhere; the
// reflectivity everywhere.  Direction and speed are truncated to tenths, w to hundredths.
// Without continuity every point is solved on its own and the wind comes back within that
// packing.  With continuity the solve stops at an estimated relative error of 1e-4, which
// leaves up to a few tenths of a m/s in the weakly observed w (beams 5 degrees off the
// horizontal) near the grid's edges: w_tolerance says how much.
void expect_known_wind(const fs::path& dir, float w_tolerance) {
    const WindFile f = read_wind_file(dir / kOutput);
    expect_output_header(f.header);
    int flagged = 0;
    for (int k = 1; k <= kGrid.KMAX; ++k)
        for (int j = 1; j <= kGrid.JMAX; ++j)
            for (int i = 1; i <= kGrid.IMAX; ++i) {
                const auto& w = f.words[kGrid.index(i, j, k)];
                SCOPED_TRACE(testing::Message() << "point " << i << ", " << j << ", " << k);
                EXPECT_EQ(w[3], dbz_word(i, j, k));
                if (displaced(i, j, k)) {
                    EXPECT_EQ(w[0], -32000);
                    EXPECT_EQ(w[1], -32000);
                    EXPECT_EQ(w[2], -32000);
                    EXPECT_EQ(w[4], 32767);
                    continue;
                }
                ++flagged;
                const analysis_files::WindVector v = analysis_files::unpack_wind_point(w, 1.0f);
                const Wind want = known(i, j, k);
                const float uv_tolerance = w_tolerance < 0.1f ? 0.12f : 0.2f;
                EXPECT_NEAR(v.u, want.u, uv_tolerance);
                EXPECT_NEAR(v.v, want.v, uv_tolerance);
                EXPECT_NEAR(v.w, want.w, w_tolerance);
                // Their divergence (1e-5 1/s): one-sided differences at the edges.
                EXPECT_LE(std::abs(w[4]), w_tolerance < 0.1f ? 3 : 40);
            }
    EXPECT_EQ(flagged, 800 - 8 - 1);
}

// "diverfile": calm (missing) wind, the merged reflectivity, and w and divergence words 0
// where the divergence was diagnosed (everywhere when FACTZ > 0), missing elsewhere.
void expect_diverfile(const fs::path& dir, bool diagnosed) {
    const WindFile f = read_wind_file(dir / kDiverFile);
    expect_output_header(f.header);
    for (int k = 1; k <= kGrid.KMAX; ++k)
        for (int j = 1; j <= kGrid.JMAX; ++j)
            for (int i = 1; i <= kGrid.IMAX; ++i) {
                const auto& w = f.words[kGrid.index(i, j, k)];
                SCOPED_TRACE(testing::Message() << "point " << i << ", " << j << ", " << k);
                EXPECT_EQ(w[0], -32000);
                EXPECT_EQ(w[1], -32000);
                EXPECT_EQ(w[2], diagnosed ? 0 : -32000);
                EXPECT_EQ(w[3], dbz_word(i, j, k));
                EXPECT_EQ(w[4], diagnosed ? 0 : 32767);
            }
}

std::vector<test_support::OutputCheck> all_outputs() {
    std::vector<test_support::OutputCheck> o = {exists(kDiverFile), exists(kOutput),
                                                exists("indexnorm"), exists("lastsweep.txt")};
    for (const std::string& l : kListings) o.push_back(exists(l));
    return o;
}

// Every file a run writes but "indexnorm" (the solver's checkpoint "solution" too, which a
// solve as short as the fixture's does not write).
std::vector<std::string> earlier_run_files() {
    std::vector<std::string> names = {kDiverFile, kOutput, "lastsweep.txt", "solution"};
    names.insert(names.end(), kListings.begin(), kListings.end());
    return names;
}

std::vector<test_support::OutputCheck> no_outputs() {
    return {absent(kDiverFile), absent(kOutput), absent("indexnorm"), absent("lastsweep.txt")};
}

Fixture with(std::function<void(Fixture&)> edit) {
    Fixture f;
    edit(f);
    return f;
}

const ProgramCase kCases[] = {
    {.name = "fixture: the known wind comes back",
     .setup = fixture(),
     .status = 0,
     .out = contains({"Flight name entered is: 991231H9", "Start time for file   1 is 2350 0",
                      "End time for file   1 is  010 0",
                      " STIME,ETIME,TSTART,TEND =    85800.0000       87000.0000       "
                      "85800.0000       87000.0000    ",
                      "Horizontal/vertical filter factors are    0.010",
                      "Horizontal/vertical filter factors are  100.000",
                      " 4th order continuity factor is    100.000000    ",
                      " FINAL FILE STIME,ETIME =    85800.0000       87000.0000    "}) +
            lacks({"WARNING"}),
     .err = test_support::empty(),
     .outputs = all_outputs(),
     .check =
         [](const fs::path& dir, const RunResult&) {
             expect_known_wind(dir, 0.2f);
             expect_diverfile(dir, true);
             const std::string listing =
                 test_support::read_text(dir / "AL07_201009142350_level1u.txt");
             EXPECT_EQ(test_support::lines_of(listing).at(0), "AL072010");
             EXPECT_EQ(test_support::lines_of(listing).at(1), "2010 09 14 2350 BEGIN TIME");
             // The time lines move the date on only for hours past 23.
             EXPECT_EQ(test_support::lines_of(listing).at(3), "2010 09 14 0010 END TIME");
         }},
    {.name = "RUV first guess reads as its WIND twin",
     .setup = fixture(with([](Fixture& f) { f.first_guess_keyword = "RUV "; })),
     .status = 0,
     .outputs = all_outputs(),
     .check =
         [](const fs::path& dir, const RunResult&) {
             const auto ruv_out = read_bytes(dir / kOutput);
             const auto ruv_div = read_bytes(dir / kDiverFile);
             test_support::ScratchDir twin;
             fixture()(twin.path());
             const RunResult r = test_support::run_program(run_xyz_solver, {});
             ASSERT_EQ(r.status, 0) << r.err;
             EXPECT_EQ(ruv_out, read_bytes(twin / kOutput));
             EXPECT_EQ(ruv_div, read_bytes(twin / kDiverFile));
         }},
    {.name = "FACTZ 0: no continuity, the observations alone",
     .setup = fixture(with([](Fixture& f) { f.FACTZ = 0.0f; })),
     .status = 0,
     .out = contains({" DIVERGENCE ERROR, RMS ERROR =                        NaN"}),
     .outputs = all_outputs(),
     .check =
         [](const fs::path& dir, const RunResult&) {
             expect_known_wind(dir, 0.011f);
             expect_diverfile(dir, false);
         }},
    {.name = "an earlier output file is replaced",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             test_support::write_text(dir / kOutput, "an earlier analysis");
         },
     .status = 0,
     .check = [](const fs::path& dir,
                 const RunResult&) { EXPECT_EQ(fs::file_size(dir / kOutput), 264u + 80u * 108u); }},

    // Refused before any input is read.
    {.name = "IMAX 201",
     .setup = job_only(with([](Fixture& f) { f.job_grid.IMAX = 201; })),
     .status = 2,
     .out = lacks({"INSIDE LDPLNW", "N1,NCHECK"}),
     .err = test_support::lines(
         {"xyz_solver: jobfile_radar, line 9: job grid 201 x 10 x 8 is outside the solver's "
          "limits: 5 to 200 points along x and y, 5 to 80 levels"}),
     .outputs = no_outputs()},
    {.name = "KMAX 81",
     .setup = job_only(with([](Fixture& f) { f.job_grid.KMAX = 81; })),
     .status = 2,
     .err = contains({"jobfile_radar, line 9: job grid 10 x 10 x 81"}),
     .outputs = no_outputs()},
    {.name = "four levels",
     .setup = job_only(with([](Fixture& f) { f.job_grid.KMAX = 4; })),
     .status = 2,
     .err = contains({"jobfile_radar, line 9: job grid 10 x 10 x 4"}),
     .outputs = no_outputs()},
    {.name = "no job file",
     .status = 2,
     .err = contains({"xyz_solver: jobfile_radar: "}),
     .outputs = no_outputs()},
    {.name = "job line 19 not a number",
     .setup = with_job_line(19, "continuity"),
     .status = 2,
     .err = contains({"xyz_solver: jobfile_radar, line 19"}),
     .outputs = no_outputs()},
    {.name = "job file cut before line 26",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             auto lines = test_support::lines_of(test_support::read_text(dir / kJobFileName));
             std::string text;
             for (std::size_t n = 0; n + 1 < lines.size(); ++n) text += lines[n] + "\n";
             test_support::write_text(dir / kJobFileName, text);
         },
     .status = 2,
     .err = contains({"xyz_solver: jobfile_radar, line 26"}),
     .outputs = no_outputs()},
    {.name = "line 22 blank",
     .setup = with_job_line(22, "   "),
     .status = 2,
     .err = contains({"jobfile_radar, line 22: no output wind file named"}),
     .outputs = no_outputs()},
    {.name = "line 22 names a directory",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             fs::create_directory(dir / kOutput);
         },
     .status = 2,
     .out = lacks({"INSIDE LDPLNW"}),
     .err = contains({"jobfile_radar, line 22: the output wind file \"fixture_xy.w\" exists and "
                      "is not a regular file"}),
     .outputs = {absent(kDiverFile)}},
    {.name = "line 22 names a link",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             fs::create_symlink(kFirstGuessFile, dir / kOutput);
         },
     .status = 2,
     .err = contains({"is not a regular file"}),
     .outputs = {absent(kDiverFile)}},
    {.name = "line 22 in a folder that does not exist",
     .setup = with_job_line(22, "analyses/fixture_xy.w"),
     .status = 2,
     .err = contains({"jobfile_radar, line 22: the folder of the output wind file "
                      "\"analyses/fixture_xy.w\" does not exist"}),
     .outputs = {absent(kDiverFile)}},
    {.name = "line 22 in a folder",
     .setup =
         [](const fs::path& dir) {
             with_job_line(22, "analyses/fixture_xy.w")(dir);
             fs::create_directory(dir / "analyses");
         },
     .status = 0,
     .outputs = {exists("analyses/fixture_xy.w")}},
    {.name = "line 22 is taken as it stands: no expansion",
     .setup = with_job_line(22, "$HOME_~*.w"),
     .status = 0,
     .outputs = {exists("$HOME_~*.w"), absent(kOutput)}},
    {.name = "line 22 with blanks around the name",
     .setup = with_job_line(22, "  fixture_xy.w   "),
     .status = 0,
     .outputs = {exists(kOutput)}},
    {.name = "line 22 naming the first guess",
     .setup = with_job_line(22, "./first_guess_fourier_xy.w"),
     .status = 2,
     .out = lacks({"INSIDE LDPLNW"}),
     .err = test_support::lines({"xyz_solver: jobfile_radar, line 22: the output wind file "
                                 "\"./first_guess_fourier_xy.w\" is the run's input "
                                 "\"first_guess_fourier_xy.w\"; name another file"}),
     .outputs = no_outputs()},
    {.name = "line 22 naming the progress file",
     .setup = with_job_line(22, "lastsweep.txt"),
     .status = 2,
     .err = contains({"\"lastsweep.txt\" is \"lastsweep.txt\", which the run writes itself"}),
     .outputs = no_outputs()},
    // The journal through which the run's files go in place, by any spelling: the run
    // removes it once they are, and took the wind file with it.
    {.name = "line 22 naming the run's journal",
     .setup = with_job_line(22, "xyz_solver.commit"),
     .status = 2,
     .out = lacks({"INSIDE LDPLNW"}),
     .err = test_support::lines({"xyz_solver: jobfile_radar, line 22: the output wind file "
                                 "\"xyz_solver.commit\" is \"xyz_solver.commit\", which the "
                                 "run writes itself; name another file"}),
     .outputs = no_outputs()},
    {.name = "line 22 naming the run's journal by another path",
     .setup =
         [](const fs::path& dir) {
             with_job_line(22, (dir / "analyses/../xyz_solver.commit").string())(dir);
             fs::create_directory(dir / "analyses");
         },
     .status = 2,
     .err = contains({"xyz_solver.commit\" is \"xyz_solver.commit\", which the run writes "
                      "itself"}),
     .outputs = no_outputs()},
    {.name = "line 22 naming a knot listing",
     .setup = with_job_line(22, "AL07_201009142350_level2v.txt"),
     .status = 2,
     .err = contains({"xyz_solver: jobfile_radar, line 22: the output wind file "
                      "\"AL07_201009142350_level2v.txt\" is \"AL07_201009142350_level2v.txt\", "
                      "which the run writes itself"}),
     .outputs = no_outputs()},

    // The run's files go in place together: a run refused at any step leaves every file of
    // the earlier run as it was (a directory where "indexnorm" goes, which the solve could
    // not replace, is found before anything is written).
    {.name = "a directory in place of indexnorm leaves the earlier run's files",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             test_support::write_earlier_outputs(earlier_run_files());
             fs::create_directory(dir / "indexnorm");
         },
     .status = 2,
     .out = lacks({"calling wzero"}),
     .err = test_support::lines({"xyz_solver: indexnorm: is a directory, not a file the run "
                                 "can replace; nothing was written"}),
     .outputs = test_support::untouched(earlier_run_files())},

    // The first guess.
    {.name = "no first guess",
     .setup =
         [](const fs::path& dir) {
             fixture()(dir);
             fs::remove(dir / kFirstGuessFile);
         },
     .status = 2,
     .err = contains({"xyz_solver: first_guess_fourier_xy.w"}),
     .outputs = no_outputs()},
    {.name = "first guess on another grid",
     .setup = fixture(with([](Fixture& f) { f.guess_grid.IMAX = 11; })),
     .status = 2,
     .err = contains({"first_guess_fourier_xy.w: the first guess lies on a grid of 11 x 10 x 8"}),
     .outputs = no_outputs()},
    {.name = "first guess with too few planes",
     .setup = fixture(with([](Fixture& f) { f.guess_levels = 7; })),
     .status = 2,
     .err = contains({"first_guess_fourier_xy.w"}),
     .outputs = no_outputs()},

    // The sum files.
    {.name = "no fore sum file",
     .setup = fixture(with([](Fixture& f) { f.fore_sum_file = false; })),
     .status = 2,
     .err = contains({"xyz_solver: SUMFILE_fore_helped"}),
     .outputs = no_outputs()},
    {.name = "a sum that is not a number",
     .setup = fixture(with([](Fixture& f) { f.nan_in_fore = true; })),
     .status = 2,
     .err = test_support::lines(
         {"xyz_solver: SUMFILE_fore_helped: value 5 of point (3, 4, 2) is not a finite "
          "number"}),
     .outputs = no_outputs()},
    {.name = "sum files on another grid",
     .setup = fixture(with([](Fixture& f) { f.sum_grid.JMAX = 11; })),
     .status = 1,
     .out = contains({" SUMFILE ERROR", " IMAX,JMAX,KMAX =           10          10           8"}),
     .outputs = no_outputs()},
    {.name = "sum files beyond the reader's tables",
     .setup = fixture(with([](Fixture& f) {
         f.sum_grid = {201, 5, 5};
     })),
     .status = 1,
     .out = contains({" ITEST FAILED"}),
     .outputs = no_outputs()},
};
EYEWALL_PROGRAM_TABLE(XyzSolverProgram, run_xyz_solver, kCases);

// The screening's reach and the top layer follow the grid spacing; a vertical reach below
// 1 km is raised to 1 km.
TEST(XyzSolverJob, ReachAndTopLayerFollowTheSpacing) {
    struct Case {
        double SZ;
        float ZACC, top_thickness;
    };
    for (const Case c :
         {Case{0.4, 1.0f, 401.0f}, Case{0.5, 1.0f, 501.0f}, Case{1.0, 2.0f, 1001.0f}}) {
        SCOPED_TRACE(testing::Message() << "SZ " << c.SZ);
        test_support::ScratchDir dir;
        JobFile j = fixture_job(Fixture{});
        j.SX = 1.5;
        j.SY = 2.5;
        j.SZ = c.SZ;
        write_job_file(dir / kJobFileName, j);
        std::ostringstream out;
        const SolverJob s = read_solver_job(kJobFileName, out);
        EXPECT_EQ(s.screening.XACC, 3.0f);
        EXPECT_EQ(s.screening.YACC, 5.0f);
        EXPECT_EQ(s.screening.ZACC, c.ZACC);
        EXPECT_FLOAT_EQ(s.assembly.top_thickness, c.top_thickness);
        EXPECT_EQ(s.N1, 10 * 10 * 8 + 1000);
        EXPECT_EQ(s.nn1, 3 * 10 * 10 * 8 + 5000);
    }
}

}  // namespace
}  // namespace eyewall::xyz_solver
