/*
 * Reads a first-guess wind file, a header record followed by plane rows of packed or real points,
 * into u, v and w grids, and samples that guess along a radar ray as radial velocity. readwind
 * opens the file through readheaders, optionally compares its grid with the job's, and fills
 * GuessFields with ldpln. ldplnnow and ldplncor differ only in what w becomes and whether
 * reflectivity is reported, and all three share read_planes. first_guess_radial_velocity maps each
 * gate to a cell with guess_cell, averages point samples from guess_point_sample through
 * cell_mean, and writes kVelocityFill where nothing is found or the tilt is flat.
 */
#include "first_pass/common/first_guess.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "first_pass/common/fall_speed.hpp"
#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::first_pass {

RecordReader readheaders(const std::string& name, GuessHeader& header) {
    // A name that is too long is refused rather than cut, so a different file can never be opened
    // silently.
    if (name.empty() || name.size() > kGuessNameLength) {
        throw InputError("first-guess file name \"" + name + "\" is " +
                         (name.empty()
                              ? std::string("empty")
                              : "longer than " + std::to_string(kGuessNameLength) + " characters") +
                         "; the name is not cut");
    }
    complete_output_sets_before_reading(name);  // a solver's killed commit finished first
    RecordReader unit(name);
    // The header is one 256-byte record; the reader returned to the caller is positioned for the
    // plane rows, so the plane readers must follow it.
    ByteReader r = unit.require("wind-file header record", 256);
    header = analysis_files::decode_wind_header(r);
    return unit;
}

namespace {

// The missing words of a first guess's planes: a reflectivity word (tenths of dBZ) below
// kDbzWordFloor, a direction word below kWindWordFloor and a vertical-motion word at or
// below it carry no value.
constexpr std::int16_t kDbzWordFloor = -999;
constexpr std::int16_t kWindWordFloor = -9990;

enum class ThirdField { fall_speed, w_only, w_and_dbz };

// What one call of a plane reader reads: the layout of the planes, the fall-speed settings,
// what w becomes, and where the reflectivity of each point goes (nowhere when null).
struct PlaneRead {
    PlaneLayout layout;
    FallSpeedLimits limits;
    ThirdField third = ThirdField::fall_speed;
    float* dbz_out = nullptr;
};

// The wind of one grid point as read.
struct PointWind {
    float u = kGridMissing;
    float v = kGridMissing;
    float w = kGridMissing;
};

// A row takes 8 bytes plus 10 per packed point (five 16-bit words) or 18 per real point (three
// floats, a 16-bit word and 4 skipped bytes). For example, 40 packed points take 408 bytes.
void check_planes(const RecordReader& unit, const PlaneLayout& p) {
    if (p.imax < 1 || p.imax > kGuessRowPoints || p.jmax < 1 || p.kmax < 1) {
        throw FormatError(
            unit.path(), unit.offset(),
            "grid of " + std::to_string(p.imax) + " x " + std::to_string(p.jmax) + " x " +
                std::to_string(p.kmax) + " points: the first-guess reader takes 1 to " +
                std::to_string(kGuessRowPoints) + " points per row and at least one row and level");
    }
    const std::int64_t row = 8 + static_cast<std::int64_t>(p.imax) * (p.iuv == 0 ? 10 : 18);
    const std::int64_t remaining = unit.file_size() - unit.offset();
    const std::int64_t rows = static_cast<std::int64_t>(p.jmax) * static_cast<std::int64_t>(p.kmax);
    // The row count is compared against remaining / row instead of multiplying, which keeps large
    // dimensions from overflowing the product.
    if (rows > remaining / row) {
        throw FormatError(unit.path(), unit.offset(),
                          "the file holds " + std::to_string(remaining) +
                              " bytes after its header, too few for " + std::to_string(rows) +
                              " plane rows of " + std::to_string(p.imax) + " points");
    }
}

float fall_speed(const FallSpeedLimits& limits, float dbz, float z) {
    return vterm_new(dbz, z, limits.HTBB, limits.DBB, 0, limits.dbz_ice, limits.dbz_rain);
}

// One point of a packed row at height z: direction, speed, w, dBZ and a dropped word.
PointWind packed_point(ByteReader& r, const PlaneRead& p, float z) {
    const std::int16_t dir = r.i16le();
    const std::int16_t speed = r.i16le();
    const std::int16_t wword = r.i16le();
    const std::int16_t dbzword = r.i16le();
    r.skip(2);
    const bool has_dbz = dbzword >= kDbzWordFloor;
    const float dbz = static_cast<float>(dbzword) / 10.0f;
    if (p.dbz_out != nullptr) *p.dbz_out = has_dbz ? dbz : kGridMissing;
    PointWind wind;
    // The direction is where the wind comes from, in tenths of a degree, and the speed is in
    // tenths of m/s. For example, direction 900 with speed 100 gives u = -10 and v ≈ 0.
    if (dir >= kWindWordFloor) {
        const float s = static_cast<float>(speed) / 10.0f;
        const float a = static_cast<float>(dir) / 10.0f * 3.14159f / 180.0f;
        wind.u = -s * std::sin(a);
        wind.v = -s * std::cos(a);
    }
    // w, in hundredths of m/s, needs both a valid w word and a reflectivity; without either, u and
    // v are cleared too, so the point stays wholly missing.
    if (wword > kWindWordFloor && has_dbz) {
        wind.w = static_cast<float>(wword) / 100.0f;
        if (p.third != ThirdField::w_only && p.third != ThirdField::w_and_dbz) {
            // In fall-speed mode, the hydrometeor fall speed at this reflectivity and height is
            // added to w.
            wind.w = fall_speed(p.limits, dbz, z) + wind.w;
        }
    } else {
        wind.u = wind.v = kGridMissing;
    }
    return wind;
}

// One point of a real row at height z: u, v, w, dBZ x 10 and a dropped real.
PointWind real_point(ByteReader& r, const PlaneRead& p, float z) {
    const float ru = r.f32le();
    const float rv = r.f32le();
    const float rw = r.f32le();
    const std::int16_t dbzword = r.i16le();
    r.skip(4);
    const float dbz = static_cast<float>(dbzword) / 10.0f;
    if (p.dbz_out != nullptr) *p.dbz_out = dbzword >= kDbzWordFloor ? dbz : kGridMissing;
    PointWind wind;
    // The point is kept only when all three reals are above kGridMissing; otherwise all three stay
    // missing.
    if (ru > kGridMissing && rv > kGridMissing && rw > kGridMissing) {
        wind.u = ru;
        wind.v = rv;
        wind.w = p.third == ThirdField::fall_speed ? fall_speed(p.limits, dbz, z) + rw : rw;
    }
    return wind;
}

void read_planes(RecordReader& unit, GuessFields& fields, const PlaneRead& p, std::ostream& out) {
    const PlaneLayout& l = p.layout;
    fortran::list_print(out, "INSIDE LDPLNW");
    fortran::list_print(out, "IMAX,JMAX,KMAX,IUV = ", l.imax, l.jmax, l.kmax, l.iuv);
    check_planes(unit, l);
    const auto points = static_cast<std::size_t>(l.imax) * static_cast<std::size_t>(l.jmax) *
                        static_cast<std::size_t>(l.kmax);
    fields.imax = l.imax;
    fields.jmax = l.jmax;
    fields.kmax = l.kmax;
    fields.u.assign(points, kGridMissing);
    fields.v.assign(points, kGridMissing);
    fields.w.assign(points, kGridMissing);
    const bool packed = l.iuv == 0;
    const std::size_t row_bytes = static_cast<std::size_t>(l.imax) * (packed ? 10 : 18);

    for (int k = 1; k <= l.kmax; ++k) {
        // Level k lies at z0 + (k - 1) dz, and it is the height used for the fall speed.
        const float z = static_cast<float>(k - 1) * l.dz + l.z0;
        for (int j = 1; j <= l.jmax; ++j) {
            ByteReader r = unit.require(
                "plane row " + std::to_string(j) + " of level " + std::to_string(k), row_bytes);
            for (int i = 1; i <= l.imax; ++i) {
                const PointWind wind = packed ? packed_point(r, p, z) : real_point(r, p, z);
                const std::size_t at = fields.index(i, j, k);
                fields.u[at] = wind.u;
                fields.v[at] = wind.v;
                fields.w[at] = wind.w;
            }
        }
    }
}

}  // namespace

void ldpln(RecordReader& unit, GuessFields& fields, const PlaneLayout& layout,
           const FallSpeedLimits& limits, std::ostream& out) {
    // w gets the fall speed added, and the reflectivity is not kept.
    read_planes(unit, fields, PlaneRead{layout, limits, ThirdField::fall_speed, nullptr}, out);
}

void ldplnnow(RecordReader& unit, GuessFields& fields, const PlaneLayout& layout,
              std::ostream& out) {
    // The limits are left at their defaults because w_only never computes a fall speed.
    read_planes(unit, fields, PlaneRead{layout, FallSpeedLimits{}, ThirdField::w_only, nullptr},
                out);
}

void ldplncor(RecordReader& unit, GuessFields& fields, float& dbz, const PlaneLayout& layout,
              const FallSpeedLimits& limits, std::ostream& out) {
    // Packed rows get the fall speed as in ldpln; real rows keep w.
    const ThirdField third = layout.iuv == 0 ? ThirdField::fall_speed : ThirdField::w_and_dbz;
    // dbz is a single float written at every point, so after the call it holds the last point's
    // reflectivity.
    read_planes(unit, fields, PlaneRead{layout, limits, third, &dbz}, out);
}

namespace {

// readwind's steps; expected, when given, is the caller's grid, which the file must match.
FirstGuess read_first_guess(const std::string& name, const analysis_files::GridDims* expected,
                            const FallSpeedLimits& limits, std::ostream& out) {
    using fortran::list_print;
    list_print(out, "opening first_guess_fourier_xy file");
    FirstGuess guess;
    GuessHeader& h = guess.header;
    RecordReader unit = readheaders(name, h);
    print_guess_header(h, out);
    // A grid mismatch throws before any plane is read, and the error carries the decoded header.
    if (expected != nullptr &&
        (h.IMAX != expected->IMAX || h.JMAX != expected->JMAX || h.KMAX != expected->KMAX)) {
        throw GuessGridMismatch(
            "first-guess file " + name + ": its grid of " + std::to_string(h.IMAX) + " x " +
                std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX) +
                " points differs from the " + std::to_string(expected->IMAX) + " x " +
                std::to_string(expected->JMAX) + " x " + std::to_string(expected->KMAX) +
                " grid of the job; no plane was read",
            h);
    }
    guess.grid =
        analysis_files::GridSpec{h.IMAX, h.JMAX, h.KMAX, h.SX, h.SY, h.SZ, h.XZ, h.YZ, h.ZZ, h.ROT};
    guess.OLAT = h.OLAT;
    guess.OLON = h.OLON;
    // The planes are always read as packed (iuv 0), with the first level at ZZ and a spacing of
    // SZ.
    ldpln(unit, guess.fields, PlaneLayout{h.IMAX, h.JMAX, h.KMAX, 0, h.ZZ, h.SZ}, limits, out);
    return guess;
}

}  // namespace

void print_guess_header(const GuessHeader& h, std::ostream& out) {
    using fortran::list_print;
    list_print(out, "EXTRA1,IMX,JMX,KMX,KOUNT,NMOSM,IUNFLD,IATTEN");
    list_print(out, h.EXTRA1, h.IMAX, h.JMAX, h.KMAX, h.KOUNT, h.NMOSM, h.IUNFLD, h.IATTEN);
    list_print(out, "EXTRA3,STIME,ETIME,OLAT,OLON,SX,SY,SZ,XZ,YZ,ZZ");
    list_print(out, h.EXTRA3, h.STIME, h.ETIME_, h.OLAT, h.OLON, h.SX, h.SY, h.SZ, h.XZ, h.YZ,
               h.ZZ);
    list_print(out, "SUBTRACT WIND FIELD FROM VR YES(1)/NO(0)?");
}

FirstGuess readwind(const std::string& name, int imax, int jmax, int kmax,
                    const FallSpeedLimits& limits, std::ostream& out) {
    const analysis_files::GridDims expected{imax, jmax, kmax};
    return read_first_guess(name, &expected, limits, out);
}

FirstGuess readwind(const std::string& name, const FallSpeedLimits& limits, std::ostream& out) {
    return read_first_guess(name, nullptr, limits, out);
}

// The beam cosines are its east, north and up components, with azimuth counted from east. For
// example, az 90 and el 0 give about (0, 1, 0).
BeamCosines beam_cosines(float az, float el) {
    const float rad = 3.14159f / 180.0f;
    return BeamCosines{std::cos(el * rad) * std::cos(az * rad),
                       std::cos(el * rad) * std::sin(az * rad), std::sin(el * rad)};
}

std::optional<GuessCell> guess_cell(const analysis_files::GridSpec& grid, float x, float y,
                                    float z) {
    // Point i is centred at (i - 1) SX - XZ + SX/2, so qi equals i exactly at point i, and
    // truncating qi gives the lower neighbour of x. For example, with SX 2 and XZ 10, x = 0 gives
    // qi 5.5 and cell i = 5, which lies between the points at -1 and 1 km.
    const float qi = (x + grid.XZ + 0.5f * grid.SX) / grid.SX;
    const float qj = (y + grid.YZ + 0.5f * grid.SY) / grid.SY;
    const float qk = (z - grid.ZZ) / grid.SZ;
    // The bound rejects NaN and infinite quotients, such as those from a zero spacing, and
    // anything too large for the int cast.
    if (!(std::fabs(qi) < 1.0e9f && std::fabs(qj) < 1.0e9f && std::fabs(qk) < 1.0e9f)) {
        return std::nullopt;
    }
    return GuessCell{static_cast<int>(qi), static_cast<int>(qj), static_cast<int>(qk) + 1};
}

GuessSample guess_point_sample(const analysis_files::GridSpec& grid, const GuessFields& guess,
                               int i, int j, int k, float x, float y, float z, float r,
                               const BeamCosines& beam) {
    GuessSample s;
    // Indices outside the grid, or a missing u, give a sample with used left false.
    if (i < 1 || i > grid.IMAX || j < 1 || j > grid.JMAX || k < 1 || k > grid.KMAX) return s;
    const std::size_t at = guess.index(i, j, k);
    const float u = guess.u[at];
    if (u <= kGridMissing) return s;
    const float v = guess.v[at];
    const float w = guess.w[at];
    const float xg = static_cast<float>(i - 1) * grid.SX - grid.XZ + 0.5f * grid.SX;
    const float yg = static_cast<float>(j - 1) * grid.SY - grid.YZ + 0.5f * grid.SY;
    const float zg = static_cast<float>(k - 1) * grid.SZ + grid.ZZ;
    const float rg = std::sqrt(xg * xg + yg * yg);
    float ug = u;
    float vg = v;
    // The guess wind is split into radial and tangential parts about the origin at the grid
    // point's bearing, then rebuilt at the gate's bearing. For example, u 0 and v 5 at (1, 0)
    // become u -5 and v 0 at a gate at (0, 1). At the origin, the wind is used as stored.
    if (rg != 0.0f && r != 0.0f) {
        const float ur = (u * xg + v * yg) / rg;
        const float ut = (v * xg - u * yg) / rg;
        ug = (x * ur - y * ut) / r;
        vg = (y * ur + x * ut) / r;
    }
    const float ddx = x - xg;
    const float ddy = y - yg;
    const float ddz = z - zg;
    const float d = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
    s.used = true;
    // Samples are weighted by inverse distance; a grid point exactly at the gate gets 1e6, so it
    // dominates the mean.
    s.weight = d == 0.0f ? 1.0e6f : 1.0f / d;
    // The radial velocity is the dot product of the wind with the beam's unit vector.
    s.vr = beam.east * ug + beam.north * vg + beam.up * w;
    return s;
}

// A rotation of exactly 0 turns nothing, so the beam is used unchanged.
GridTurn::GridTurn(float rot_degrees) : turned(rot_degrees != 0.0f) {
    const float rad = rot_degrees * 3.14159265f / 180.0f;
    c = std::cos(rad);
    s = std::sin(rad);
}

BeamCosines GridTurn::beam(const BeamCosines& b) const {
    if (!turned) return b;
    // The beam's horizontal components are rotated by the grid rotation, and its up component is
    // unchanged.
    return BeamCosines{b.east * c - b.north * s, b.east * s + b.north * c, b.up};
}

std::size_t checked_gate_count(int ngates, std::span<const float> x, std::span<const float> y,
                               std::span<const float> z, std::span<float> vrrad,
                               std::span<float> distance) {
    // A negative gate count is refused, and every span must hold at least ngates entries.
    const auto n = static_cast<std::size_t>(ngates < 0 ? 0 : ngates);
    if (ngates < 0 || x.size() < n || y.size() < n || z.size() < n || vrrad.size() < n ||
        distance.size() < n) {
        throw InputError("first-guess radial velocity: " + std::to_string(ngates) +
                         " gates do not fit the ray arrays");
    }
    return n;
}

void check_guess_size(const analysis_files::GridSpec& grid, const GuessFields& guess) {
    if (guess.imax != grid.IMAX || guess.jmax != grid.JMAX || guess.kmax != grid.KMAX ||
        grid.IMAX < 0 || grid.JMAX < 0 || grid.KMAX < 0 || guess.u.size() < grid.points() ||
        guess.v.size() < grid.points() || guess.w.size() < grid.points()) {
        throw InputError(
            "first-guess radial velocity: the guess fields do not have the "
            "grid's size");
    }
}

void first_guess_radial_velocity(const analysis_files::GridSpec& grid, const GuessFields& guess,
                                 std::span<const float> x, std::span<const float> y,
                                 std::span<const float> z, float az, float el, float raw_tilt,
                                 int ngates, std::span<float> vrrad, std::span<float> distance) {
    const std::size_t n = checked_gate_count(ngates, x, y, z, vrrad, distance);
    check_guess_size(grid, guess);
    const GridTurn turn(grid.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(az, el));
    // A raw tilt within 0.001 degree of zero makes every gate's value kVelocityFill, although the
    // distances are still written.
    const bool flat = std::fabs(raw_tilt) <= 0.001f;

    for (std::size_t g = 0; g < n; ++g) {
        // The distance is the gate's horizontal range from the radar, taken before the grid
        // rotation.
        const float r = std::sqrt(x[g] * x[g] + y[g] * y[g]);
        distance[g] = r;
        const std::pair<float, float> turned = turn.position(x[g], y[g]);
        const float gx = turned.first;  // named for the lambda below (not a binding)
        const float gy = turned.second;
        const float gz = z[g];
        const std::optional<GuessCell> cell = guess_cell(grid, gx, gy, gz);
        float value = 0.0f;
        const bool found =
            cell && cell_mean(
                        *cell,
                        [&](int i, int j, int k) {
                            return guess_point_sample(grid, guess, i, j, k, gx, gy, gz, r, beam);
                        },
                        value);
        // A gate gets the guess value only when its cell exists and cell_mean finds at least one
        // sample.
        vrrad[g] = (found && !flat) ? value : kVelocityFill;
    }
}

}  // namespace eyewall::first_pass
