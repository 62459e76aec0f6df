// grid_exporter: the lists, the values of both plane forms, the remapping onto the common
// longitude axis, the file as ncdump and xarray see it, and the failures of a pair.  The
// files are read back with the netCDF C API as a second reader.
#include "converters/grid_exporter.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "analysis_files/wind_header.hpp"
#include "converters/netcdf_export.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using namespace eyewall::test_support;
using analysis_files::WindHeader;

// Builds a small header with the keyword and sizes given. Its STIME becomes the single time value
// and its KOUNT of -150 comes out as 100, as the first test checks.
WindHeader small_header(const char* keyword, std::int32_t imax, std::int32_t jmax,
                        std::int32_t kmax) {
    WindHeader h;
    h.KEYWORD = keyword;
    h.FLTNAME = "090823H1";
    h.STMNAME = "SAMPLE";
    h.RADAR = "TA";
    h.EXPERIMENT = "EXPORT TEST";
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    h.KOUNT = -150;
    h.STIME = 43200.0f;
    h.ETIME_ = 43500.0f;
    h.OLAT = 20.0f;
    h.OLON = -70.0f;
    h.SX = 2.0f;
    h.SY = 0.0f;  // every row at one latitude: no remapping
    h.SZ = 0.5f;
    h.XZ = 2.0f;
    h.ZZ = 0.5f;
    h.ETIME1 = 1.0f;
    h.STIME2 = 2.0f;
    return h;
}

// A wind file of WIND points (five words each) or RUV points, rows in file order.
void write_wind(const std::string& name, const WindHeader& h,
                const std::vector<std::array<std::int16_t, 5>>& words) {
    // The header is the first record; after it, each row is one record of IMAX points, and point i
    // of row r is words[r * IMAX + i].
    std::vector<std::uint8_t> file;
    append_record(file, analysis_files::encode_wind_header(h));
    for (std::int32_t row = 0; row < h.JMAX * h.KMAX; ++row) {
        ByteWriter r;
        for (std::int32_t i = 0; i < h.IMAX; ++i)
            for (std::int16_t w : words[static_cast<std::size_t>(row * h.IMAX + i)]) r.i16le(w);
        append_record(file, r.data());
    }
    write_bytes(name, file);
}
struct Ruv {
    float u, v, w;
    std::int16_t dbz;
};
// Each point is written as three floats, the reflectivity word and a fifth float, 18 bytes, in the
// same one-record-per-row framing as write_wind.
void write_ruv(const std::string& name, const WindHeader& h, const std::vector<Ruv>& points) {
    std::vector<std::uint8_t> file;
    append_record(file, analysis_files::encode_wind_header(h));
    for (std::int32_t row = 0; row < h.JMAX * h.KMAX; ++row) {
        ByteWriter r;
        for (std::int32_t i = 0; i < h.IMAX; ++i) {
            const Ruv& p = points[static_cast<std::size_t>(row * h.IMAX + i)];
            r.f32le(p.u);
            r.f32le(p.v);
            r.f32le(p.w);
            r.i16le(p.dbz);
            // The fifth value is always zero; only U, V, W and reflectivity are read back.
            r.f32le(0.0f);
        }
        append_record(file, r.data());
    }
    write_bytes(name, file);
}

// A variable read back through the C API, in its stored order.
std::vector<float> nc_read(const std::string& file, const char* var) {
    // Opens the file read-only on each call, multiplies the dimension lengths to size the buffer
    // and reads every value as float. Failures are non-fatal expectations, so the test goes on
    // after one.
    int ncid = 0, id = 0, ndims = 0;
    EXPECT_EQ(nc_open(file.c_str(), NC_NOWRITE, &ncid), NC_NOERR) << file;
    EXPECT_EQ(nc_inq_varid(ncid, var, &id), NC_NOERR) << var;
    int dims[NC_MAX_VAR_DIMS];
    nc_inq_var(ncid, id, nullptr, nullptr, &ndims, dims, nullptr);
    // n starts at 1, so a variable without dimensions yields one value.
    std::size_t n = 1;
    for (int d = 0; d < ndims; ++d) {
        std::size_t len = 0;
        nc_inq_dimlen(ncid, dims[d], &len);
        n *= len;
    }
    std::vector<float> v(n);
    EXPECT_EQ(nc_get_var_float(ncid, id, v.data()), NC_NOERR);
    nc_close(ncid);
    return v;
}

// Runs the command through the shell and gathers all of its standard output. If the pipe cannot be
// opened, the text is empty and status is left as the caller set it.
std::string command_output(const std::string& command, int* status = nullptr) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return text;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int st = pclose(p);
    if (status) *status = st;
    return text;
}

// command -v succeeds only when the shell finds the tool; its output is discarded and only the
// exit status counts.
bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// infiles names three inputs but outfiles only two, so only two pairs run. c.w need not exist, the
// status is still 0 with no error text, and no c.nc appears.
TEST(GridExporter, ValuesOfBothFormsAndTheLists) {
    ScratchDir dir;
    // WIND: 4 x 1 x 1 points.
    const WindHeader hw = small_header("WIND", 4, 1, 1);
    write_wind("a.w", hw,
               {{900, 100, 50, -1000, 0},     // dBZ -1000: all four missing
                {900, 100, 50, -999, 0},      // dBZ -999: -99.9, wind kept
                {-9990, 100, 50, 100, 0},     // direction -999.0 degrees: a value
                {900, 100, -9990, 100, 0}});  // w -9990: missing, and the wind with it
    // The keyword is four characters, so RUV carries a trailing space.
    const WindHeader hr = small_header("RUV ", 3, 1, 1);
    // A u of -1e10 makes point 1 missing in every field; word -32000 removes only the reflectivity
    // of point 2; word 250 becomes 25.0 dBZ at point 3.
    write_ruv("b.w", hr, {{-1e10f, 1, 1, 100}, {3, 4, 0.5f, -32000}, {3, 4, 0.5f, 250}});
    write_text("infiles", "a.w\nb.w\nc.w\n");
    write_text("outfiles", "a.nc\nb.nc\n");
    const RunResult r = run_program(run_grid_exporter, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* f : {"a.nc", "b.nc"})
        EXPECT_EQ(read_text(f).substr(0, 4), std::string("CDF\001"));
    EXPECT_FALSE(std::filesystem::exists("c.nc"));

    // -999.9 is the missing value expected in every variable.
    const float M = -999.9f;
    const std::vector<float> u = nc_read("a.nc", "U"), v = nc_read("a.nc", "V"),
                             w = nc_read("a.nc", "W"), z = nc_read("a.nc", "REFLECTIVITY");
    EXPECT_EQ(u[0], M);
    EXPECT_EQ(v[0], M);
    EXPECT_EQ(w[0], M);
    EXPECT_EQ(z[0], M);
    // Point 2's direction word 900 and speed word 100 are read as 90.0 degrees and 10.0 m/s, so u
    // = -10 sin 90 = -10.
    EXPECT_NEAR(u[1], -10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(z[1], -99.9f);
    // Direction word -9990 is a real angle of -999.0 degrees, so u is computed from its sine
    // rather than marked missing.
    EXPECT_NEAR(u[2], -10.0f * std::sin(-999.0f * 3.14159f / 180.0f), 1e-4f);
    EXPECT_EQ(w[3], M);
    EXPECT_EQ(u[3], M);
    const std::vector<float> ru = nc_read("b.nc", "U"), rz = nc_read("b.nc", "REFLECTIVITY");
    EXPECT_EQ(ru[0], M);
    EXPECT_EQ(rz[0], M);
    EXPECT_EQ(ru[1], 3.0f);
    EXPECT_EQ(rz[1], M);
    EXPECT_FLOAT_EQ(rz[2], 25.0f);
    // time holds one value, the header's STIME.
    EXPECT_EQ(nc_read("b.nc", "time"), std::vector<float>{43200.0f});

    // fort.81 echoes the last pair, with KOUNT -150 limited to 100 and two decimals.
    const std::vector<std::string> echo = lines_of(read_text("fort.81"));
    // Sizes and KOUNT are printed in fields ten characters wide, and the six spacings and origins
    // with two decimals in the same width.
    ASSERT_EQ(echo.size(), 14u);
    EXPECT_EQ(echo[0], "RUV ");
    EXPECT_EQ(echo[7], "         3         1         1       100         0         0         0");
    EXPECT_EQ(echo[10], "      2.00      0.00      0.50      2.00      0.00      0.50");
    // Standard output shows the same six values with three decimals.
    EXPECT_NE(r.out.find("\n     2.000     0.000     0.500     2.000     0.000     0.500\n"),
              std::string::npos);
    // The KOUNT global attribute carries the limited value as well.
    int ncid = 0, kount = 0;
    ASSERT_EQ(nc_open("b.nc", NC_NOWRITE, &ncid), NC_NOERR);
    EXPECT_EQ(nc_get_att_int(ncid, NC_GLOBAL, "KOUNT", &kount), NC_NOERR);
    nc_close(ncid);
    EXPECT_EQ(kount, 100);
}

// A field linear in true longitude, each row built at its own longitudes, comes out as the
// same function of the common axis on every row.
TEST(GridExporter, RowsMoveOntoTheCommonLongitudeAxis) {
    // The grid is 101 points by 11 rows on one level. With SY not zero, every row has its own
    // latitude and so its own degrees per kilometre east.
    WindHeader h = small_header("WIND", 101, 11, 1);
    h.SX = 2.0f;
    h.SY = 20.0f;  // 200 km from south to north
    h.XZ = 101.0f;
    h.YZ = 100.0f;
    // export_axes gives the common latitude and longitude axes from the header alone.
    const ExportAxes a = export_axes(h);
    std::vector<float> field(101 * 11);
    auto truth = [](float lon) { return lon + 70.0f; };
    for (std::int32_t j = 1; j <= 11; ++j) {
        // A cell centre lies (i - 0.5) SX - XZ km east of the origin, which is -100 km for i 1. It
        // is turned into degrees by 111.111 km times the cosine of the row's latitude.
        const float c = std::cos(3.14159f * a.lat[static_cast<std::size_t>(j - 1)] / 180.0f);
        for (std::int32_t i = 1; i <= 101; ++i) {
            const float x = ((i - 0.5f) * h.SX - h.XZ) / (c * 111.111f) + h.OLON;
            field[static_cast<std::size_t>((j - 1) * 101 + (i - 1))] = truth(x);
        }
    }
    // The copy lets row 11 be compared with its values before remapping.
    const std::vector<float> before = field;
    remap(field, a, h);
    std::size_t outside = 0;
    // Only rows 1 to 10 are checked here. Row 11 must come out unchanged, which means the common
    // axis is that row's own longitudes.
    for (std::int32_t j = 1; j <= 10; ++j) {
        const float c = std::cos(3.14159f * a.lat[static_cast<std::size_t>(j - 1)] / 180.0f);
        const float x1 = (0.5f * h.SX - h.XZ) / (c * 111.111f) + h.OLON;
        const float xn = ((101 - 0.5f) * h.SX - h.XZ) / (c * 111.111f) + h.OLON;
        for (std::int32_t i = 1; i <= 101; ++i) {
            const float lon = a.lon[static_cast<std::size_t>(i - 1)];
            const float got = field[static_cast<std::size_t>((j - 1) * 101 + (i - 1))];
            // Common longitudes beyond this row's first and last centres have nothing to
            // interpolate from and must be kExportMissing. Inside them, the linear field must be
            // reproduced to 1e-4.
            if (lon < x1 || lon > xn) {
                EXPECT_EQ(got, kExportMissing) << i << "," << j;
                ++outside;
            } else {
                EXPECT_NEAR(got, truth(lon), 1e-4f) << i << "," << j;
            }
        }
    }
    EXPECT_GT(outside, 0u);  // the northern rows are narrower in longitude than row JMAX
    for (std::int32_t i = 1; i <= 101; ++i)
        EXPECT_EQ(field[static_cast<std::size_t>(10 * 101 + i - 1)],
                  before[static_cast<std::size_t>(10 * 101 + i - 1)]);
    // What sampling each row at its own longitude (weights of the common axis) would have
    // done: the data of the edge point of row 1 moved by (c_J / c_1)^2 of its distance from
    // the origin's meridian, more than a kilometre here.
    const float c1 = std::cos(3.14159f * a.lat[0] / 180.0f);
    const float cJ = std::cos(3.14159f * a.lat[10] / 180.0f);
    const float edge_km = 100.0f;
    // The edge point lies 100 km from the origin's meridian, and 100 |1 - (cJ / c1)^2| must exceed
    // 1 km. That makes the grid wide enough in latitude for the other sampling to miss by more
    // than a kilometre.
    EXPECT_GT(edge_km * std::fabs(1.0f - (cJ / c1) * (cJ / c1)), 1.0f);
}

TEST(GridExporter, NcdumpOfASmallFile) {
    // Runs only where ncdump is installed. The CDL text of a 3 x 2 x 2 RUV export must equal the
    // golden file exactly.
    if (!have("ncdump")) GTEST_SKIP() << "ncdump not installed (Debian netcdf-bin)";
    ScratchDir dir;
    WindHeader h = small_header("RUV ", 3, 2, 2);
    h.CREATIME = "20090823 120000";
    std::vector<Ruv> p;
    // There are twelve points, n from 0: u n, v -n, w 0.25 and reflectivity word 10 n, which is n
    // dBZ at the tenths scale seen in the first test.
    for (int n = 0; n < 12; ++n)
        p.push_back({static_cast<float>(n), static_cast<float>(-n), 0.25f,
                     static_cast<std::int16_t>(10 * n)});
    write_ruv("in.w", h, p);
    write_text("infiles", "in.w\n");
    write_text("outfiles", "out.nc\n");
    ASSERT_EQ(run_program(run_grid_exporter, {}).status, 0);
    const std::string cdl = command_output("ncdump out.nc");
    const std::string golden =
        read_text(std::string(EYEWALL_SOURCE_DIR) + "/converters/tests/golden/small_export.cdl");
    EXPECT_EQ(cdl, golden);
}

TEST(GridExporter, XarrayOpensTheFile) {
    // Debian's python3, which python3-xarray installs into.
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    int st = 0;
    // The exit status of the import alone decides whether xarray is present.
    command_output(python + " -c 'import xarray' 2>/dev/null", &st);
    if (st != 0) GTEST_SKIP() << "python3-xarray not installed";
    ScratchDir dir;
    const WindHeader hr = small_header("RUV ", 3, 2, 2);
    // All twelve points are alike except index 4, whose -1e10 u is the only missing value.
    std::vector<Ruv> p(12, {1.0f, 2.0f, 0.5f, 100});
    p[4].u = -1e10f;
    write_ruv("in.w", hr, p);
    write_text("infiles", "in.w\n");
    write_text("outfiles", "out.nc\n");
    ASSERT_EQ(run_program(run_grid_exporter, {}).status, 0);
    // Checks U's dimension order lon, lat, level, time, and exactly one null in U, which needs the
    // missing value decoded as NaN. Also checks time 43200 and strictly increasing longitudes, and
    // prints ok only when every assert passes.
    const std::string py =
        "import xarray, numpy\n"
        "d = xarray.open_dataset('out.nc', decode_times=False)\n"
        "assert d['U'].dims == ('lon', 'lat', 'level', 'time'), d['U'].dims\n"
        "assert int(d['U'].isnull().sum()) == 1\n"
        "assert float(d['time'][0]) == 43200.0\n"
        "assert bool((numpy.diff(d['lon'].values) > 0).all())\n"
        "print('ok')\n";
    write_text("check.py", py);
    // 2>&1 puts any Python traceback into the compared text, so a failure shows it.
    EXPECT_EQ(command_output(python + " check.py 2>&1"), "ok\n");
}

// Each case gives files or a setup, then the expected status, standard output, error text and the
// files present afterwards.
const ProgramCase kExporterCases[] = {
    {.name = "keyword in mixed case stops",
     .setup =
         [](const std::filesystem::path&) {
             // The mixed-case keyword Wind stops the whole run at the first pair, so the valid b.w
             // is not exported either.
             write_wind("a.w", small_header("Wind", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_wind("b.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_text("infiles", "a.w\nb.w\n");
             write_text("outfiles", "a.nc\nb.nc\n");
         },
     .status = 2,
     .out = contains({"KEYWORD IS Wind....STOPPING\n"}),
     .err = lines({"grid_exporter: a.w: the keyword is neither WIND nor RUV"}),
     .outputs = {absent("a.nc"), absent("b.nc")}},
    // Sizes whose product overflows 64 bits are refused before they are multiplied.
    {.name = "absurd grid sizes",
     .setup =
         [](const std::filesystem::path&) {
             std::vector<std::uint8_t> file;
             // The file holds only the header, with no rows. A side limit of 200 alone would not
             // be enough, since 200 x 200 x 200 is 8,000,000 points, beyond the total.
             append_record(file, analysis_files::encode_wind_header(
                                     small_header("WIND", 2147483647, 2147483647, 2147483647)));
             write_bytes("a.w", file);
             write_text("infiles", "a.w\n");
             write_text("outfiles", "a.nc\n");
         },
     .status = 2,
     .err = lines({"grid_exporter: a.w: grid 2147483647 x 2147483647 x 2147483647 is outside "
                   "1 .. 200 points a side and 1,000,000 points"}),
     .outputs = {absent("a.nc")}},
    // A name that no message could show is refused with the list's name.
    {.name = "a name holding a NUL character",
     .files = {{"infiles", std::string("a\0w\n", 4)}, {"outfiles", "a.nc\n"}},
     .status = 2,
     .err = lines({"grid_exporter: infiles, line 1: a file name holds a NUL character"}),
     .outputs = {absent("a.nc")}},
    // A blank line names no file: its pair is refused naming the list's line, the next pair
    // is exported.
    {.name = "a blank input line names no file",
     .files = {{"infiles", "\n"}, {"outfiles", "\n"}},
     .status = 2,
     .err = lines({"grid_exporter: infiles: no file name in it, so nothing is exported",
                   "grid_exporter: outfiles: no file name in it, so nothing is exported",
                   "grid_exporter: infiles, line 1: no file name"}),
     .outputs = {absent("fort.81")}},
    {.name = "a blank output line names no file",
     .setup =
         [](const std::filesystem::path&) {
             write_wind("a.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_wind("b.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_text("infiles", "a.w\nb.w\n");
             // A line of spaces counts as no name: the first pair fails with status 2, while b.w
             // still becomes b.nc.
             write_text("outfiles", "   \nb.nc\n");
         },
     .status = 2,
     .err = lines({"grid_exporter: outfiles, line 1: no file name"}),
     .outputs = {exists("b.nc")}},
    {.name = "output equal to its input is refused",
     .setup =
         [](const std::filesystem::path&) {
             write_wind("a.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_wind("b.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_text("infiles", "a.w\nb.w\n");
             // The output a.w equals its input, so that pair is refused. a.w keeps WIND at bytes 4
             // to 7, just after the record length, and b.nc is still written.
             write_text("outfiles", "a.w\nb.nc\n");
         },
     .status = 2,
     .err = lines({"grid_exporter: a.w: the output would replace its own input a.w"}),
     .outputs = {exists("b.nc")},
     .check = [](const std::filesystem::path&,
                 const RunResult&) { EXPECT_EQ(read_text("a.w").substr(4, 4), "WIND"); }},
    // A solver killed while its files went in place left its journal beside the wind file:
    // the wind file read is the one the journal puts in place, not the earlier run's.
    {.name = "a killed solver's wind file is put in place before it is read",
     .setup =
         [](const std::filesystem::path&) {
             std::filesystem::create_directory("analyses");
             write_wind("analyses/a.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             interrupt_commit("analyses/xyz_solver.commit", {"analyses/a.w"}, 0);
             // The copy left in place has the refused keyword Wind. A successful export, WIND in
             // a.w afterwards and no journal left show that the journal's copy took its place
             // first.
             write_wind("analyses/a.w", small_header("Wind", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_text("infiles", "analyses/a.w\n");
             write_text("outfiles", "a.nc\n");
         },
     .status = 0,
     .outputs = {exists("a.nc"), absent("analyses/xyz_solver.commit")},
     .check = [](const std::filesystem::path&,
                 const RunResult&) { EXPECT_EQ(read_text("analyses/a.w").substr(4, 4), "WIND"); }},
    {.name = "unwritable output directory",
     .setup =
         [](const std::filesystem::path&) {
             write_wind("a.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
             write_text("infiles", "a.w\na.w\n");
             // a.w is listed twice; the first output's directory does not exist, so that pair
             // fails while the second still writes b.nc.
             write_text("outfiles", "no_such_dir/a.nc\nb.nc\n");
         },
     .status = 2,
     .err = contains({"grid_exporter: no_such_dir/a.nc"}),
     .outputs = {exists("b.nc")}},
    {.name = "missing lists are refused and not made",
     .status = 2,
     .out = empty(),
     .err = lines({"grid_exporter: infiles: cannot open: No such file or directory"}),
     .outputs = {absent("infiles"), absent("outfiles"), absent("fort.81")}},
    {.name = "a missing outfiles is refused before anything is read",
     .files = {{"infiles", "a.w\n"}},
     .setup =
         [](const std::filesystem::path&) {
             // Even with infiles and a.w present, a missing outfiles is refused with nothing
             // printed and no fort.81.
             write_wind("a.w", small_header("WIND", 1, 1, 1), {{0, 0, 0, 0, 0}});
         },
     .status = 2,
     .out = empty(),
     .err = lines({"grid_exporter: outfiles: cannot open: No such file or directory"}),
     .outputs = {absent("outfiles"), absent("fort.81")}},
    {.name = "a directory named infiles is refused",
     .setup =
         [](const std::filesystem::path&) {
             // infiles exists but is a directory, refused with its own message before any output.
             std::filesystem::create_directory("infiles");
             write_text("outfiles", "a.nc\n");
         },
     .status = 2,
     .out = empty(),
     .err = lines({"grid_exporter: infiles: is a directory, not a list of file names"}),
     .outputs = {absent("fort.81")}},
    // A list without a single name exports nothing, and says so.
    {.name = "an empty list is a list of no pairs",
     .files = {{"infiles", ""}, {"outfiles", "a.nc\n"}},
     .status = 0,
     .out = empty(),
     .err = lines({"grid_exporter: infiles: no file name in it, so nothing is exported"}),
     .outputs = {absent("fort.81")}},
};
EYEWALL_PROGRAM_TABLE(GridExporterProgram, run_grid_exporter, kExporterCases);

}  // namespace
}  // namespace eyewall::converters
