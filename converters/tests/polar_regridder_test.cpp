// polar_regridder: hand-made polar files onto a small Cartesian grid (the interpolation's
// edges, the wrap, missing corners, the header), and the generator's vortex through
// coef_expander and polar_regridder against the expansion evaluated at the Cartesian points.
#include "converters/polar_regridder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/coef_expander.hpp"
#include "converters/converter_files.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "foundation/record_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using namespace eyewall::test_support;
using analysis_files::kGridMissing;
using testing::cartesian_job;
using testing::read_plain_wind_file;

// A polar RUV file of IMAX radii from 2 km every 2 km, JMAX azimuths every SY degrees from 0,
// two levels; vr = the azimuth index j, vt = 0 unless given.
struct PolarSpec {
    std::int32_t IMAX = 6, JMAX = 8;
    float SX = 2.0f, SY = 45.0f, YZ = 0.0f;
    bool vr_by_azimuth = false;
    std::int32_t missing_i = 0, missing_j = 0;  // a point without wind
};
void write_polar(const PolarSpec& s) {
    analysis_files::WindHeader h;
    h.KEYWORD = "RUV ";
    h.FLTNAME = "090823H1";
    h.IMAX = s.IMAX;
    h.JMAX = s.JMAX;
    h.KMAX = 2;
    h.SX = s.SX;
    h.SY = s.SY;
    h.SZ = 0.7f;
    h.XZ = 2.0f;
    h.YZ = s.YZ;
    h.ZZ = 0.3f;
    h.OLAT = 20.0f;
    analysis_files::WindFields f(s.IMAX, s.JMAX, 2);
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t j = 1; j <= s.JMAX; ++j)
            for (std::int32_t i = 1; i <= s.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                f.u[p] = s.vr_by_azimuth ? static_cast<float>(j) : 5.0f;
                f.v[p] = 0.0f;
                f.w[p] = k == 1 ? 1.0f : kGridMissing;
                f.dBZ[p] = k == 1 ? 20.0f : kGridMissing;
                f.fifth[p] = k == 1 ? 1e-4f : kGridMissing;
                if (i == s.missing_i && j == s.missing_j) f.u[p] = f.v[p] = f.w[p] = kGridMissing;
            }
    RecordWriter w(file_names::kPolarFirstGuess);
    w.write(analysis_files::encode_wind_header(h));
    analysis_files::write_wind_planes(w, f, 1, h.ZZ, h.SZ, kRegriddedRuv, "test");
    w.commit();
}

// 13 x 13 points of 2 km, the centre at point (7, 7); three levels.
void write_job() {
    write_job_file(kJobFileName, cartesian_job(13, 13, 3, 2.0, 2.0, 13.0f, 13.0f));
}

// The point at (x, y) km of the 13 x 13 grid.
std::size_t at(const testing::PlainWindFile& f, int x, int y, int k = 1) {
    return f.index((x + 14) / 2, (y + 14) / 2, k);
}

TEST(PolarRegridder, PointsOfTheInterpolation) {
    ScratchDir dir;
    write_polar({.missing_i = 3, .missing_j = 2});
    write_job();
    const RunResult r = run_program(run_polar_regridder, {});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = read_plain_wind_file(file_names::kFirstGuess);
    EXPECT_EQ(f.keyword, "RUV ");
    EXPECT_EQ(f.IMAX, 13);
    EXPECT_EQ(f.JMAX, 13);
    EXPECT_EQ(f.KMAX, 3);
    EXPECT_EQ(f.NMOSM, 1);
    EXPECT_EQ(f.SX, 2.0f);
    EXPECT_EQ(f.XZ, 13.0f);
    EXPECT_EQ(f.YZ, 13.0f);
    EXPECT_EQ(f.SZ, 0.7f);  // the polar file's, not the job's
    EXPECT_EQ(f.ZZ, 0.3f);

    // Purely radial 5 m/s at 45 degrees.
    EXPECT_NEAR(f.u[at(f, 2, 2)], 3.5355f, 1e-3f);
    EXPECT_NEAR(f.v[at(f, 2, 2)], 3.5355f, 1e-3f);
    EXPECT_NEAR(f.w[at(f, 2, 2)], 1.0f, 1e-6f);
    EXPECT_EQ(f.dbz[at(f, 2, 2)], 200);
    EXPECT_NEAR(f.div[at(f, 2, 2)], 1e-4f, 1e-9f);
    // The centre: no direction, so no wind; the other fields from the first point.
    EXPECT_EQ(f.u[at(f, 0, 0)], kGridMissing);
    EXPECT_EQ(f.v[at(f, 0, 0)], kGridMissing);
    EXPECT_EQ(f.dbz[at(f, 0, 0)], 200);
    // rho = r - XZ >= (IMAX - 1) SX = 10 km: missing everywhere.
    for (const auto& [x, y] : {std::pair{12, 0}, {12, 12}, {-12, -12}}) {
        EXPECT_EQ(f.u[at(f, x, y)], kGridMissing) << x << "," << y;
        EXPECT_EQ(f.w[at(f, x, y)], kGridMissing) << x << "," << y;
        EXPECT_EQ(f.dbz[at(f, x, y)], -9999) << x << "," << y;
        EXPECT_EQ(f.div[at(f, x, y)], kGridMissing) << x << "," << y;
    }
    // Inside the first radius (between XZ - SX and XZ): extrapolated from radii 1 and 2.
    EXPECT_NEAR(f.u[at(f, 0, -2)], 0.0f, 1e-4f);
    EXPECT_NEAR(f.v[at(f, 0, -2)], -5.0f, 1e-5f);
    // One missing corner (radius 3, azimuth 2): no wind, reflectivity still there.
    EXPECT_EQ(f.u[at(f, 2, 6)], kGridMissing);
    EXPECT_EQ(f.w[at(f, 2, 6)], kGridMissing);
    EXPECT_EQ(f.dbz[at(f, 2, 6)], 200);
    // Level 2 has no w, reflectivity or divergence; level 3 lies above the polar top.
    EXPECT_EQ(f.w[at(f, 2, 2, 2)], kGridMissing);
    EXPECT_EQ(f.dbz[at(f, 2, 2, 2)], -9999);
    EXPECT_EQ(f.div[at(f, 2, 2, 2)], kGridMissing);
    for (int y = -12; y <= 12; y += 2)
        for (int x = -12; x <= 12; x += 2) {
            const std::size_t p = at(f, x, y, 3);
            EXPECT_EQ(f.u[p], kGridMissing);
            EXPECT_EQ(f.w[p], kGridMissing);
            EXPECT_EQ(f.dbz[p], -9999);
            EXPECT_EQ(f.div[p], kGridMissing);
        }
}

TEST(PolarRegridder, TheFullCircleWrapsAndAPartOneDoesNot) {
    ScratchDir dir;
    write_polar({.vr_by_azimuth = true});
    write_job();
    ASSERT_EQ(run_program(run_polar_regridder, {}).status, 0);
    auto f = read_plain_wind_file(file_names::kFirstGuess);
    // (10, -2): between the last azimuth (315, vr 8) and 360 (azimuth 1, vr 1).
    const double theta = std::atan2(-2.0, 10.0) * 180.0 / M_PI + 360.0;
    const double vr = 8.0 - 7.0 * (theta - 315.0) / 45.0;
    EXPECT_NEAR(f.u[at(f, 10, -2)], vr * std::cos(theta * M_PI / 180.0), 1e-3);
    EXPECT_NEAR(f.v[at(f, 10, -2)], vr * std::sin(theta * M_PI / 180.0), 1e-3);

    // Six azimuths of 45 degrees cover 0 .. 225 only.
    write_polar({.JMAX = 6, .vr_by_azimuth = true});
    ASSERT_EQ(run_program(run_polar_regridder, {}).status, 0);
    f = read_plain_wind_file(file_names::kFirstGuess);
    EXPECT_EQ(f.u[at(f, 0, -6)], kGridMissing);
    EXPECT_EQ(f.dbz[at(f, 0, -6)], -9999);
    EXPECT_EQ(f.u[at(f, 10, -2)], kGridMissing);
    EXPECT_NE(f.u[at(f, -6, 2)], kGridMissing);
}

// Each Cartesian point starts from the polar corner nearest to it and adds the cell's mean
// edge gradients times its offsets from that corner.  Without a cross term the value then
// depends on the corner: on a field 10 i j the corners (ilo, jhi) and (ihi, jlo) give 5 more
// or less than (ilo, jlo) and (ihi, jhi).  Every point of a fine Cartesian grid inside the
// rings against the rule worked out in double precision, points nearest each kind of corner
// among them.
TEST(PolarRegridder, EachPointStartsFromItsNearestCorner) {
    const PolarGrid p{4, 8, 1, 2.0f, 45.0f, 2.0f, 0.0f};
    std::vector<float> in(static_cast<std::size_t>(p.IMAX * p.JMAX));
    auto f = [](int i, int j) { return 10.0 * i * j; };  // i, j from 1
    for (int i = 1; i <= p.IMAX; ++i)
        for (int j = 1; j <= p.JMAX; ++j)
            in[static_cast<std::size_t>((j - 1) + (i - 1) * p.JMAX)] = static_cast<float>(f(i, j));
    const CartesianGrid c{32, 32, 1, 0.5f, 0.5f, 8.0f, 8.0f};
    const std::vector<PolarCell> cells = polar_cells(p, c);
    std::vector<float> out(cells.size());
    polar_cart(in, p, cells, -999.9f, out);

    constexpr double kDeg = M_PI / 180.0;
    int by_kind[2] = {0, 0};  // nearest corner (ilo, jlo) or (ihi, jhi); (ilo, jhi) or (ihi, jlo)
    for (int jc = 1; jc <= c.JMAXC; ++jc)
        for (int ic = 1; ic <= c.IMAXC; ++ic) {
            const double x = c.x(ic), y = c.y(jc);
            const double r = std::hypot(x, y);
            if (r < 2.0 || r >= 7.9) continue;  // from the first radius to inside the last
            double theta = std::atan2(y, x) / kDeg;
            if (theta < 0.0) theta += 360.0;
            // A point on a cell's edge may fall in either cell: not compared.
            if (std::abs(std::remainder(theta, 45.0)) < 1e-3 ||
                std::abs(std::remainder(r - 2.0, 2.0)) < 1e-4)
                continue;
            const int j0 = static_cast<int>(theta / 45.0);  // from 0; azimuth j0 45 degrees
            const int i0 = static_cast<int>((r - 2.0) / 2.0);
            // The four corners: radius index i0 + 1 + di, azimuth index j0 + 1 + dj (wrapped).
            double best = 1e30, second = 1e30;
            int bi = 0, bj = 0;
            for (int di = 0; di <= 1; ++di)
                for (int dj = 0; dj <= 1; ++dj) {
                    const double cr = 2.0 + 2.0 * (i0 + di), ca = 45.0 * (j0 + dj) * kDeg;
                    const double d = std::hypot(cr * std::cos(ca) - x, cr * std::sin(ca) - y);
                    if (d < best) {
                        second = best;
                        best = d;
                        bi = di;
                        bj = dj;
                    } else if (d < second) {
                        second = d;
                    }
                }
            if (second - best < 1e-3) continue;  // a tie: settled by the conversion's order
            auto F = [&](int di, int dj) { return f(i0 + 1 + di, (j0 + dj) % 8 + 1); };
            const double gtheta = ((F(0, 1) - F(0, 0)) + (F(1, 1) - F(1, 0))) / 90.0;
            const double gr = ((F(1, 0) - F(0, 0)) + (F(1, 1) - F(0, 1))) / 4.0;
            const double want = F(bi, bj) + gtheta * (theta - 45.0 * (j0 + bj)) +
                                gr * (r - 2.0 - 2.0 * (i0 + bi));
            const std::size_t n = static_cast<std::size_t>((ic - 1) + (jc - 1) * c.IMAXC);
            ++by_kind[bi == bj ? 0 : 1];
            ASSERT_NEAR(out[n], want, 2e-3)
                << "x " << x << " y " << y << ", nearest corner " << bi << bj;
        }
    EXPECT_GT(by_kind[0], 50);
    EXPECT_GT(by_kind[1], 50);
}

// The generator's vortex (the sample flight's ring and Cartesian grids) through the chain:
// the Cartesian wind against the expansion evaluated at the Cartesian points.
TEST(PolarRegridder, TheVortexAgainstItsExpansion) {
    ScratchDir dir;
    FourierTruth truth;
    truth.from_vortex = true;
    write_fourier_solution(".", testing::sample_ring_job(), truth, {.NUMWAVE = 4});
    write_job_file(kJobFileName, cartesian_job(42, 42, 37, 2.0, 2.0, 42.0f, 42.0f));
    ASSERT_EQ(run_program(run_coef_expander, {"4"}).status, 0);
    ASSERT_EQ(run_program(run_polar_regridder, {}).status, 0);
    const auto f = read_plain_wind_file(file_names::kFirstGuess);
    double sum = 0.0;
    std::size_t n = 0;
    for (int k = 1; k <= 37; ++k)
        for (int j = 1; j <= 42; ++j)
            for (int i = 1; i <= 42; ++i) {
                const std::size_t p = f.index(i, j, k);
                if (f.u[p] <= kGridMissing) continue;
                const auto e = truth.earth((i - 0.5) * 2 - 42, (j - 0.5) * 2 - 42, (k - 1) * 0.5);
                sum += (f.u[p] - e.u) * (f.u[p] - e.u) + (f.v[p] - e.v) * (f.v[p] - e.v);
                n += 2;
            }
    ASSERT_GT(n, 2u * 37 * 1200);  // the disc of radius 40 km at every level
    EXPECT_LE(std::sqrt(sum / static_cast<double>(n)), 0.3);
}

const ProgramCase kRegridderCases[] = {
    {.name = "no polar file",
     .status = 2,
     .err = contains({"polar_regridder: first_guess_fourier.w"}),
     .outputs = {absent("first_guess_fourier_xy.w")}},
    {.name = "no job file",
     .setup = [](const std::filesystem::path&) { write_polar({}); },
     .status = 2,
     .err = contains({"polar_regridder: jobfile_radar: cannot open"}),
     .outputs = {absent("first_guess_fourier_xy.w")}},
    {.name = "job rows beyond 200 points",
     .setup =
         [](const std::filesystem::path&) {
             write_polar({});
             write_job_file(kJobFileName, cartesian_job(201, 10, 3, 2.0, 2.0, 1.0f, 1.0f));
         },
     .status = 2,
     .out = lacks({"Loading plane"}),
     .err = lines({"polar_regridder: jobfile_radar: job grid 201 x 10 x 3 is outside rows of 200 "
                   "points, 100,000 points a level and 2,000,000 points"}),
     .outputs = {absent("first_guess_fourier_xy.w")}},
    {.name = "a good file keeps its place when the job fails",
     .files = {{"first_guess_fourier_xy.w", "earlier"}},
     .setup =
         [](const std::filesystem::path&) {
             write_polar({});
             write_job_file(kJobFileName, cartesian_job(400, 400, 20, 2.0, 2.0, 1.0f, 1.0f));
         },
     .status = 2,
     .outputs = {bytes("first_guess_fourier_xy.w", "earlier")}},
    {.name = "polar origin not a number",
     .setup =
         [](const std::filesystem::path&) {
             write_polar({.YZ = std::nanf("")});
             write_job();
         },
     .status = 2,
     .out = lacks({"Loading plane"}),
     .err = lines({"polar_regridder: first_guess_fourier.w: polar grid SX, SY, XZ and YZ must be "
                   "finite numbers"}),
     .outputs = {absent("first_guess_fourier_xy.w")}},
    // Every point off the first radius (2 km) lies more cells from it than a grid index
    // counts: outside the polar grid, so missing.
    {.name = "polar spacing finer than a grid index reaches",
     .setup =
         [](const std::filesystem::path&) {
             write_polar({.SX = 1e-40f});
             write_job();
         },
     .check =
         [](const std::filesystem::path&, const RunResult& r) {
             ASSERT_EQ(r.status, 0) << r.err;
             const auto f = read_plain_wind_file(file_names::kFirstGuess);
             for (int y = -12; y <= 12; y += 2)
                 for (int x = -12; x <= 12; x += 2)
                     if (x * x + y * y != 4) {
                         EXPECT_EQ(f.u[at(f, x, y)], kGridMissing) << x << ", " << y;
                     }
         }},
    {.name = "questions and progress",
     .setup =
         [](const std::filesystem::path&) {
             write_polar({});
             write_job();
         },
     .out = contains({" Enter Disc Flie Name:\n ????????????????????????????????????????\n",
                      " Loading plane            2\n",
                      " Apply number test throughout x and y YES(1)/NO(0)?\n CALLING CONVERT\n",
                      " OPENED LU           99  AS \nfirst_guess_fourier_xy.w\n"}),
     .err = empty()},
};
EYEWALL_PROGRAM_TABLE(PolarRegridderProgram, run_polar_regridder, kRegridderCases);

}  // namespace
}  // namespace eyewall::converters
