/*
 * Regrids a polar wind file onto the Cartesian grid named by the job file and writes the result as
 * an RUV wind file. Both grids are checked against fixed capacities before any plane is read;
 * every plane is then loaded as words. Each Cartesian point's polar cell, nearest corner and
 * offsets are computed once by polar_cells and shared by every level and field. For each level,
 * unpack_level turns the words into azimuth-fastest floats, polar_cart interpolates each field,
 * and combine rotates radial and tangential wind into u and v. The updated header and planes are
 * written, and the writer is committed last.
 */
#include "converters/polar_regridder.hpp"

#include <cmath>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/converter_files.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::kGridMissing;
using analysis_files::StoredPoint;
using analysis_files::WindWords;
using fortran::list_print;

// Degrees to radians; dividing by it turns atan2's radians into degrees.
constexpr float kRadian = 0.01745328f;

// Capacities of the conversion.
constexpr std::int64_t kMaxPoints = 2000000;
// Per-level and per-row limits; check_grids applies the same three to both grids.
constexpr std::int64_t kMaxLevelPoints = 100000;
constexpr std::int32_t kMaxRow = 200;

// The missing markers of the unpacked polar fields and those polar_cart tests with.
constexpr float kWindMarker = -999.9f;
constexpr float kWMarker = -99.99f;
constexpr float kDivergenceMarker = -3276.7f;
constexpr float kDivergenceTest = -3276.5f;

// x truncated to a grid index; -1, which lies in no grid, where x is beyond the 32-bit range
// or not a number (a spacing so fine that the point lies billions of cells away).
std::int32_t index_or_none(float x) {
    constexpr float kLimit = 2.0e9f;
    // The range test comes first because converting a float outside int32 range, or NaN, is
    // undefined. Truncation is toward zero, so -0.4 gives 0.
    return x > -kLimit && x < kLimit ? static_cast<std::int32_t>(x) : -1;
}

// Rounds half away from zero, e.g. 360/2.5 = 144 exactly and 2.5 rounds to 3.
std::int32_t nint(float x) {
    return index_or_none(x > 0.0f ? x + 0.5f : x - 0.5f);
}

// ---- The polar words ----------------------------------------------------------------------

// A real value as the conversion's word: rounded scale x, missing at or below -1e10 or when
// it does not fit.
std::int16_t real_word(float x, float scale, std::int16_t missing) {
    // Missing inputs and scaled values that round_word cannot fit both give the caller's missing
    // word.
    if (x <= kGridMissing) return missing;
    return round_word(scale * x).value_or(missing);
}

// Returns every point's five words in the order read_wind_planes visits them, which unpack_level
// indexes as i fastest, then j, then k.
std::vector<WindWords> load_planes(RecordReader& unit, const PolarGrid& p, std::int32_t IUV,
                                   std::ostream& out) {
    const analysis_files::GridDims dims{p.IMAX, p.JMAX, p.KMAX};
    const std::size_t n = analysis_files::check_wind_planes(unit, dims, IUV);
    std::vector<WindWords> words(n);
    std::size_t at = 0;
    std::int32_t level = 0;
    // level starts at 0, so the first point always prints its plane number.
    analysis_files::read_wind_planes(unit, dims, IUV, 0.0f, 0.0f, [&](const StoredPoint& s) {
        if (s.k != level) {
            level = s.k;
            list_print(out, "Loading plane ", level);
        }
        // With IUV 0 the stored words are kept as they are; otherwise the reals are scaled back
        // into words: u and v by 10, w by 100, the fifth by 100000.
        if (IUV == 0) {
            words[at++] = s.words;
            return;
        }
        words[at++] = {real_word(s.real.u, 10.0f, kChainMissingWord),
                       real_word(s.real.v, 10.0f, kChainMissingWord),
                       real_word(s.real.w, 100.0f, kChainMissingWord), s.real.dbz,
                       real_word(s.real.fifth, 100000.0f, kChainMissingDivergence)};
    });
    return words;
}

// Level k unpacked into vr, vt, ww, db, dv, azimuth fastest.
struct LevelFields {
    std::vector<float> vr, vt, ww, db, dv;
};
// Converts from i-fastest storage to azimuth-fastest (j fastest), the layout the corner indices of
// cell_of address.
void unpack_level(const std::vector<WindWords>& words, const PolarGrid& p, std::int32_t k,
                  LevelFields& f) {
    const auto n = static_cast<std::size_t>(p.IMAX) * static_cast<std::size_t>(p.JMAX);
    for (std::vector<float>* v : {&f.vr, &f.vt, &f.ww, &f.db, &f.dv}) v->resize(n);
    for (std::int32_t j = 1; j <= p.JMAX; ++j) {
        for (std::int32_t i = 1; i <= p.IMAX; ++i) {
            const WindWords& w = words[static_cast<std::size_t>(i - 1) +
                                       static_cast<std::size_t>(p.IMAX) *
                                           (static_cast<std::size_t>(j - 1) +
                                            static_cast<std::size_t>(p.JMAX) * (k - 1))];
            const std::size_t at =
                static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(p.JMAX);
            // A radial word below -9989 marks all three winds missing together, e.g. word 123
            // becomes 12.3 while -9999 becomes -999.9.
            const bool no_wind = w[0] < -9989;
            f.vr[at] = no_wind ? kWindMarker : static_cast<float>(w[0]) * 0.1f;
            f.vt[at] = no_wind ? kWindMarker : static_cast<float>(w[1]) * 0.1f;
            f.ww[at] = no_wind ? kWMarker : static_cast<float>(w[2]) * 0.01f;
            // Reflectivity has its own test; divergence is missing only at the exact word 32767.
            f.db[at] = w[3] <= -1000 ? kWindMarker : static_cast<float>(w[3]) * 0.1f;
            f.dv[at] = w[4] == 32767 ? kDivergenceMarker : static_cast<float>(w[4]) / 100000.0f;
        }
    }
}

// ---- Geometry -----------------------------------------------------------------------------

float squared_distance(float radius, float azimuth, float x, float y) {
    // Squared distance from (x, y) to the point at this radius and azimuth in degrees.
    const float dx = radius * std::cos(azimuth * kRadian) - x;
    const float dy = radius * std::sin(azimuth * kRadian) - y;
    return dx * dx + dy * dy;
}

// The corner nearest to (x, y); ties as the conversion has always settled them.
struct Bracket {
    std::int32_t jlo, jhi, i0;
    float theta, theta_hi, rho;
};
// Corner 2 is the start; corner 0 replaces it on a tie, while corners 1 and 3 need a strictly
// smaller distance.
void choose_base(const PolarGrid& p, const Bracket& b, float x, float y, PolarCell& c) {
    const float r_lo = p.XZ + p.SX * static_cast<float>(b.i0);
    const float r_hi = p.XZ + p.SX * static_cast<float>(b.i0 + 1);
    const float a_lo = static_cast<float>(b.jlo - 1) * p.SY + p.YZ;
    const float a_hi = static_cast<float>(b.jhi - 1) * p.SY + p.YZ;
    // Corner numbers: 0 (ilo, jlo), 1 (ilo, jhi), 2 (ihi, jlo), 3 (ihi, jhi).
    std::int32_t base = 2;
    float best = squared_distance(r_hi, a_lo, x, y);
    if (const float d = squared_distance(r_lo, a_lo, x, y); d <= best) {
        base = 0;
        best = d;
    }
    if (const float d = squared_distance(r_lo, a_hi, x, y); d < best) {
        base = 1;
        best = d;
    }
    if (const float d = squared_distance(r_hi, a_hi, x, y); d < best) base = 3;
    c.base = base;
    const bool on_hi_azimuth = base == 1 || base == 3;
    const bool on_hi_radius = base >= 2;
    // On the high azimuth side the offset is measured from theta_hi rather than a_hi, so in the
    // wrapped cell it is taken from 360 instead of 0.
    const float theta_base = on_hi_azimuth ? b.theta_hi : a_lo;
    c.dtheta = b.theta - theta_base;
    // rho already has XZ removed, so the radius offset is taken from SX times the base column's
    // index alone.
    c.drho = b.rho - p.SX * static_cast<float>(on_hi_radius ? b.i0 + 1 : b.i0);
}

// Cells at the origin become centre. Cells beyond theta_max, or whose four corners do not all lie
// in the polar grid, are returned with their kind untouched.
PolarCell cell_of(const PolarGrid& p, float x, float y, float theta_max) {
    PolarCell c;
    const float r = std::sqrt(x * x + y * y);
    // Points closer than 0.001 SX to the origin take the centre value.
    if (r * r / (p.SX * p.SX) < 1e-6f) {
        c.kind = PolarCell::Kind::centre;
        return c;
    }
    float theta = std::atan2(y, x) / kRadian;
    // Azimuths below the first one are moved up a turn so that one range test covers them.
    if (theta < p.YZ) theta += 360.0f;
    if (theta > theta_max) return c;
    Bracket b{};
    b.theta = theta;
    // Example SY 10, YZ 0, theta 355: jlo 36 and jhi 37; on a 36-azimuth grid the wrap below
    // rewrites this to jlo 36, jhi 1.
    b.jlo = index_or_none((theta - p.YZ) / p.SY) + 1;
    b.jhi = b.jlo + 1;
    b.theta_hi = p.YZ + static_cast<float>(b.jlo) * p.SY;
    // Only a grid starting at azimuth 0 wraps its last sector onto the first azimuth.
    if (std::fabs(p.YZ) < 0.0001f && theta > 360.0f - p.SY) {
        b.jlo = nint(360.0f / p.SY);
        b.jhi = 1;
        b.theta_hi = 360.0f;
    }
    b.rho = r - p.XZ;
    // i0 is the zero-based column just inside rho; the cell spans columns i0 + 1 and i0 + 2.
    b.i0 = index_or_none(b.rho / p.SX);
    const std::int32_t ilo = b.i0 + 1, ihi = b.i0 + 2;
    // index_or_none's -1 gives index 0 here, so unrepresentable positions are rejected as well.
    if (b.jlo < 1 || b.jhi > p.JMAX || ilo < 1 || ihi > p.IMAX) return c;
    // Corner index into an azimuth-fastest level, matching unpack_level.
    auto at = [&](std::int32_t j, std::int32_t i) { return (j - 1) + (i - 1) * p.JMAX; };
    c.kind = PolarCell::Kind::inside;
    c.corner = {at(b.jlo, ilo), at(b.jhi, ilo), at(b.jlo, ihi), at(b.jhi, ihi)};
    choose_base(p, b, x, y, c);
    return c;
}

// ---- The program --------------------------------------------------------------------------

void check_grids(const PolarGrid& p, const CartesianGrid& c) {
    // Products are taken in 64 bits, so large sizes are compared without overflow. Example: 200 x
    // 500 is exactly 100,000 a level, allowing up to 20 levels.
    const std::int64_t job_level = static_cast<std::int64_t>(c.IMAXC) * c.JMAXC;
    if (c.IMAXC < 1 || c.JMAXC < 1 || c.KMAXC < 1 || c.IMAXC > kMaxRow ||
        job_level > kMaxLevelPoints || job_level * c.KMAXC > kMaxPoints)
        throw InputError(std::string(kJobFileName) + ": job grid " + std::to_string(c.IMAXC) +
                         " x " + std::to_string(c.JMAXC) + " x " + std::to_string(c.KMAXC) +
                         " is outside rows of 200 points, 100,000 points a level and 2,000,000 "
                         "points");
    const std::int64_t polar_level = static_cast<std::int64_t>(p.IMAX) * p.JMAX;
    if (p.IMAX < 1 || p.JMAX < 1 || p.KMAX < 1 || p.IMAX > kMaxRow ||
        polar_level > kMaxLevelPoints || polar_level * p.KMAX > kMaxPoints)
        throw InputError(std::string(file_names::kPolarFirstGuess) + ": polar grid " +
                         std::to_string(p.IMAX) + " x " + std::to_string(p.JMAX) + " x " +
                         std::to_string(p.KMAX) +
                         " is outside rows of 200 points, 100,000 points a level and 2,000,000 "
                         "points");
    // Written as a negated comparison, so NaN spacings are refused as well.
    if (!(p.SX > 0.0f) || !(p.SY > 0.0f))
        throw InputError(std::string(file_names::kPolarFirstGuess) +
                         ": polar spacings SX and SY must be positive");
    if (!std::isfinite(p.SX) || !std::isfinite(p.SY) || !std::isfinite(p.XZ) ||
        !std::isfinite(p.YZ))
        throw InputError(std::string(file_names::kPolarFirstGuess) +
                         ": polar grid SX, SY, XZ and YZ must be finite numbers");
}

CartesianGrid read_job_grid() {
    JobFileReader job(kJobFileName);
    JobFile j;
    for (int n = 1; n <= 9; ++n) job.require(n, read_job_line(job, n, j));
    return {j.IMAX, j.JMAX, j.KMAX, static_cast<float>(j.SX), static_cast<float>(j.SY), j.XZ, j.YZ};
}

// The prompts are printed as diagnostics only; no answer is read.
void print_questions(std::ostream& out) {
    for (const char* q :
         {"ENTER KEYWORD (RUV OR WIND) FOR OUTPUT", "Zero radial and vertical wind ? y(1)/n(0)",
          "Enter extra rotation amount", "Enter how many data must be at a given radius",
          "A value of 1 will keep all the data", "A value of -1 will use JMAX",
          "Enter 1 if you want to subtract mean vr, vtheta and w",
          "or 2 if you want to put in mean", "Enter 3 if you want to subtract mean vr only",
          "Enter 1 if you want to subtract rz mean u and v",
          "Or 2 if you want to subtract level mean u and v", "Otherwise enter 0",
          "Apply number test throughout x and y YES(1)/NO(0)?"})
        list_print(out, q);
}

// Level k of the interpolated fields into the output's level k.
struct CartesianLevel {
    std::vector<float> vr, vt, ww, db, dv;
};
void combine(const CartesianLevel& l, const CartesianGrid& c, std::int32_t k,
             analysis_files::WindFields& f) {
    for (std::int32_t jc = 1; jc <= c.JMAXC; ++jc) {
        const float y = c.y(jc);
        for (std::int32_t ic = 1; ic <= c.IMAXC; ++ic) {
            const float x = c.x(ic);
            // ic fastest, the same order polar_cells builds its cells in.
            const std::size_t n =
                static_cast<std::size_t>(ic - 1) + static_cast<std::size_t>(jc - 1) * c.IMAXC;
            const std::size_t p = f.index(ic, jc, k);
            f.u[p] = f.v[p] = kGridMissing;
            // u and v need both winds present and stay missing within 0.001 of the origin, where
            // no azimuth exists. Example: x 0, y 5, vr 3, vt 4 gives u −4, v 3.
            if ((std::fabs(x) > 0.001f || std::fabs(y) > 0.001f) && l.vr[n] > -999.0f &&
                l.vt[n] > -999.0f) {
                float theta = std::atan2(y, x);
                if (theta < 0.0f) theta += 6.28318f;
                f.u[p] = l.vr[n] * std::cos(theta) - l.vt[n] * std::sin(theta);
                f.v[p] = l.vr[n] * std::sin(theta) + l.vt[n] * std::cos(theta);
            }
            // Reflectivity is copied as interpolated, keeping its -999.9 marker rather than the
            // grid missing value.
            f.dBZ[p] = l.db[n];
            // polar_cart's divergence marker -3276.5 fails this test and becomes grid missing; w's
            // -99.99 likewise fails its test.
            f.fifth[p] = l.dv[n] >= -3276.0f ? l.dv[n] : kGridMissing;
            f.w[p] = l.ww[n] >= -99.0f ? l.ww[n] : kGridMissing;
        }
    }
}

analysis_files::WindFields convert(const std::vector<WindWords>& words, const PolarGrid& p,
                                   const CartesianGrid& c, std::ostream& out) {
    list_print(out, "INSIDE CONVERT, IMAX,JMAX,KMAX,MAXR,MAXD = ", c.IMAXC, c.JMAXC, p.KMAX, p.IMAX,
               p.JMAX);
    analysis_files::WindFields f(c.IMAXC, c.JMAXC, c.KMAXC);
    // Cell geometry depends only on the two grids, so it is computed once for all levels and
    // fields.
    const std::vector<PolarCell> cells = polar_cells(p, c);
    LevelFields polar;
    CartesianLevel cart;
    const std::size_t n = cells.size();
    for (std::vector<float>* v : {&cart.vr, &cart.vt, &cart.ww, &cart.db, &cart.dv}) v->resize(n);
    // Only levels present in both grids are filled.
    for (std::int32_t k = 1; k <= std::min(p.KMAX, c.KMAXC); ++k) {
        unpack_level(words, p, k, polar);
        polar_cart(polar.vr, p, cells, kWindMarker, cart.vr);
        polar_cart(polar.vt, p, cells, kWindMarker, cart.vt);
        polar_cart(polar.db, p, cells, kWindMarker, cart.db);
        polar_cart(polar.ww, p, cells, kWMarker, cart.ww);
        polar_cart(polar.dv, p, cells, kDivergenceTest, cart.dv);
        combine(cart, c, k, f);
    }
    return f;
}

}  // namespace

std::vector<PolarCell> polar_cells(const PolarGrid& p, const CartesianGrid& c) {
    const float circle = static_cast<float>(p.JMAX) * p.SY;
    // A grid whose azimuths cover 360 within 0.1 degree accepts the full turn; otherwise points
    // stop at the last azimuth. Example: 36 x 10 gives YZ + 360.
    const float theta_max = (circle >= 359.9f && circle <= 360.1f)
                                ? p.YZ + circle
                                : p.YZ + static_cast<float>(p.JMAX - 1) * p.SY;
    std::vector<PolarCell> cells;
    cells.reserve(static_cast<std::size_t>(c.IMAXC) * static_cast<std::size_t>(c.JMAXC));
    for (std::int32_t jc = 1; jc <= c.JMAXC; ++jc)
        for (std::int32_t ic = 1; ic <= c.IMAXC; ++ic)
            cells.push_back(cell_of(p, c.x(ic), c.y(jc), theta_max));
    return cells;
}

// Each corner value must be above M, or the point gets M. The result is the base corner plus the
// mean azimuth and radius slopes times its offsets. Example: corners 10, 12, 14, 16, SY 10, SX 2,
// base 0, dtheta 5, drho 1 give 10 + 0.2·5 + 2·1 = 13.
void polar_cart(std::span<const float> in, const PolarGrid& p, std::span<const PolarCell> cells,
                float M, std::span<float> out) {
    const float two_sy = 2.0f * p.SY;
    const float two_sx = 2.0f * p.SX;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const PolarCell& c = cells[n];
        // A centre point takes the first azimuth at the first radius.
        if (c.kind == PolarCell::Kind::centre) {
            out[n] = in[0];
            continue;
        }
        out[n] = M;
        if (c.kind == PolarCell::Kind::outside) continue;
        const float f00 = in[static_cast<std::size_t>(c.corner[0])];
        const float f01 = in[static_cast<std::size_t>(c.corner[1])];
        const float f10 = in[static_cast<std::size_t>(c.corner[2])];
        const float f11 = in[static_cast<std::size_t>(c.corner[3])];
        if (f00 <= M || f01 <= M || f10 <= M || f11 <= M) continue;
        const float gtheta = ((f01 - f00) + (f11 - f10)) / two_sy;
        const float gr = ((f10 - f00) + (f11 - f01)) / two_sx;
        const float base = c.base == 0 ? f00 : c.base == 1 ? f01 : c.base == 2 ? f10 : f11;
        out[n] = base + gtheta * c.dtheta + gr * c.drho;
    }
}

// The job grid is checked before any plane is read, so a bad grid stops the run before the plane
// data are loaded.
int run_polar_regridder(std::span<const std::string> /*args*/, Io& io) {
    return guarded_run("polar_regridder", io, [&]() {
        std::ostream& out = io.out;
        list_print(out, "Enter Disc Flie Name:");
        list_print(out, std::string(40, '?'));
        list_print(out, "ENTERED READHEADER ABOUT TO OPEN FILE ", 5);
        analysis_files::OpenedWindFile in =
            analysis_files::readheader(file_names::kPolarFirstGuess);
        analysis_files::WindHeader h = in.header;
        list_print(out, "OPENED FILE NUMBER ", 5);
        list_print(out, "IMAX,JMAX,KMAX = ", h.IMAX, h.JMAX, h.KMAX);
        const PolarGrid p{h.IMAX, h.JMAX, h.KMAX, h.SX, h.SY, h.XZ, h.YZ};
        // The job grid is checked before the planes are read.
        const CartesianGrid c = read_job_grid();
        check_grids(p, c);
        const std::vector<WindWords> words = load_planes(in.unit, p, plane_form(h), out);
        print_questions(out);

        list_print(out, "CALLING CONVERT");
        list_print(out, "IMAX,JMAX,KMAX,IMAXC,JMAXC = ", p.IMAX, p.JMAX, p.KMAX, c.IMAXC, c.JMAXC);
        const analysis_files::WindFields f = convert(words, p, c, out);
        list_print(out, "LEFT CONVERT");

        // The output header takes the job grid and an RUV keyword; the other fields, including ZZ
        // and SZ, are kept from the polar file.
        h.KEYWORD = "RUV ";
        h.IMAX = c.IMAXC;
        h.JMAX = c.JMAXC;
        h.KMAX = c.KMAXC;
        h.SX = c.SXC;
        h.SY = c.SYC;
        h.XZ = c.XZC;
        h.YZ = c.YZC;
        h.NMOSM = 1;
        RecordWriter w = converters::writeheader(99, file_names::kFirstGuess, h, out);
        analysis_files::write_wind_planes(w, f, 1, h.ZZ, h.SZ, kRegriddedRuv, "wrpln");
        // Commit is the last step, after every plane has been written.
        w.commit();
        return kExitOk;
    });
}

}  // namespace eyewall::converters
