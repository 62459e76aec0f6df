/*
 * Stores a wind grid as one record per row of points and reads it back. Each level k gets a factor
 * rho from level_density: writers divide the winds by rho before storing, and readers multiply by
 * it again. IUV picks the point layout: 0 gives five int16 words (10 bytes), and 1 gives four
 * floats plus one int16 dBZ (18 bytes). write_wind_planes and read_wind_planes both run k
 * outermost, then j, then i, so the JMAX×KMAX records sit in the same order on both sides. wrpln,
 * wrpln4 and wrplnrt differ only in the packing and mask they pass. ldplnw unpacks the stored
 * points into u, v and w arrays.
 */
#include "analysis_files/wind_planes.hpp"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::analysis_files {

namespace {

// Five int16 words.
constexpr std::size_t kWindPointBytes = 10;
// u, v and w as float32 (12 bytes), then a 2-byte dBZ word, then fifth as float32.
constexpr std::size_t kRuvPointBytes = 18;

// The two wind words are missing together: one that does not fit makes the other
// meaningless.
void both_or_neither(WindWords& words) {
    // For example, a speed word that overflowed to kWordMissing also blanks a valid direction
    // word.
    if (words[0] == kWordMissing || words[1] == kWordMissing) {
        words[0] = kWordMissing;
        words[1] = kWordMissing;
    }
}

std::int16_t pack_w(float w, float rho) {
    // With w = 1.5 and rho = 1 this stores 150. A w at or below kGridMissing stores kWordMissing.
    return w > kGridMissing ? truncate_word((100.0f * w) / rho) : kWordMissing;
}

std::int16_t pack_fifth(float f, float rho) {
    // The bound keeps 100000·f/rho under 32766 in magnitude, so the value fits an int16. For
    // example, f/rho = 0.001 stores 100. Larger values, and NaN, store kDivergenceOutOfRange.
    if (std::fabs(f / rho) < 0.32766f) return truncate_word((100000.0f * f) / rho);
    return kDivergenceOutOfRange;
}

struct PlaneShape {
    std::int32_t IMAX, JMAX, KMAX;
};

void check_iuv(std::int32_t IUV, const std::string& where) {
    if (IUV != 0 && IUV != 1) {
        throw InputError(where + ": plane flag IUV = " + std::to_string(IUV) +
                         ", 0 (WIND) or 1 (RUV) expected");
    }
}

// Sizes of at least 1, rows within the row limit, and a point count that fits.
std::size_t checked_plane_points(const PlaneShape& s, const std::string& where) {
    if (s.IMAX < 1 || s.JMAX < 1 || s.KMAX < 1) {
        throw InputError(where + ": wind grid " + std::to_string(s.IMAX) + " x " +
                         std::to_string(s.JMAX) + " x " + std::to_string(s.KMAX) +
                         " has no points");
    }
    // The row limit applies to IMAX only, because one record carries one row of IMAX points.
    if (s.IMAX > kPlaneRowLimit) {
        throw InputError(where + ": rows of " + std::to_string(s.IMAX) +
                         " points exceed the plane row limit of " + std::to_string(kPlaneRowLimit));
    }
    std::size_t n = static_cast<std::size_t>(s.IMAX);
    // The cap means n times any factor up to 64 stays within size_t, so later products of n with
    // byte or value sizes cannot wrap.
    if (__builtin_mul_overflow(n, static_cast<std::size_t>(s.JMAX), &n) ||
        __builtin_mul_overflow(n, static_cast<std::size_t>(s.KMAX), &n) ||
        n > std::numeric_limits<std::size_t>::max() / 64) {
        throw InputError(where + ": wind grid too large");
    }
    return n;
}

void check_fields(const WindFields& f, const char* routine) {
    const std::size_t n = checked_plane_points({f.IMAX, f.JMAX, f.KMAX}, routine);
    for (const std::vector<float>* g : {&f.u, &f.v, &f.w, &f.fifth, &f.dBZ}) {
        // Fields longer than n are accepted. Only their first n values are read.
        if (g->size() < n) {
            throw InputError(std::string(routine) + ": a field holds " + std::to_string(g->size()) +
                             " values, the grid needs " + std::to_string(n));
        }
    }
}

// Direction and speed in the first two words.
constexpr PlanePacking kDirectionSpeed{pack_wind_point, pack_ruv_point};
// Storm-centred: the first two words come from pack_wind_point_rt. Both packings share the same
// real-valued layout.
constexpr PlanePacking kStormCentred{pack_wind_point_rt, pack_ruv_point};

}  // namespace

WindFields::WindFields(std::int32_t imax, std::int32_t jmax, std::int32_t kmax, float fill)
    : IMAX(imax), JMAX(jmax), KMAX(kmax) {
    if (imax < 1 || jmax < 1 || kmax < 1) {
        throw InputError("wind grid " + std::to_string(imax) + " x " + std::to_string(jmax) +
                         " x " + std::to_string(kmax) + " has no points");
    }
    std::size_t n = static_cast<std::size_t>(imax);
    if (__builtin_mul_overflow(n, static_cast<std::size_t>(jmax), &n) ||
        __builtin_mul_overflow(n, static_cast<std::size_t>(kmax), &n)) {
        throw InputError("wind grid too large");
    }
    // All five fields get the same n values of fill.
    for (std::vector<float>* g : {&u, &v, &w, &fifth, &dBZ}) g->assign(n, fill);
}

float level_density(float ZZ, float SZ, std::int32_t k) {
    const float z = ZZ + static_cast<float>(k - 1) * SZ;
    // z is the height of level k. With ZZ = 0.5, SZ = 0.5 and k = 3, z = 1.5 and rho ≈ 0.855. When
    // ZZ = 0, level 1 has rho = 1.
    return std::exp(-0.10437052f * z);
}

std::int16_t pack_reflectivity(float dbz) {
    // Values below -100 count as missing. Otherwise the tenths are rounded half away from zero:
    // 23.46 gives 235, and -5.06 gives -51.
    if (dbz < -100.0f) return kWordMissing;
    const float t = 10.0f * dbz;
    return t > 0.0f ? truncate_word(t + 0.5f) : truncate_word(t - 0.5f);
}

WindWords pack_wind_point(float u, float v, float w, float fifth, float dbz, float rho) {
    // Words 2 to 4 are always overwritten below. Only the two wind words keep their missing start
    // when the horizontal wind is missing.
    WindWords words{kWordMissing, kWordMissing, 0, 0, 0};
    if (!horizontal_wind_missing(u, v)) {
        const float ur = u / rho;
        const float vr = v / rho;
        // atan2 lies in [-180, 180], so 630 minus it lies in [450, 810] before the fmod. u = 10, v
        // = 0 gives 630 mod 360 = 270, stored as 2700. u = 0, v = -10 gives 720 mod 360 = 0.
        const float dir = std::fmod(630.0f - 57.29578f * std::atan2(vr, ur), 360.0f);
        words[0] = truncate_word(10.0f * dir);
        // Speed in tenths: for example, |(10, 0)| / rho = 10 stores 100.
        words[1] = truncate_word(10.0f * std::sqrt(ur * ur + vr * vr));
        both_or_neither(words);
    }
    words[2] = pack_w(w, rho);
    words[3] = pack_reflectivity(dbz);
    words[4] = pack_fifth(fifth, rho);
    return words;
}

WindWords pack_wind_point_rt(float u, float v, float w, float fifth, float dbz, float rho) {
    // w, dBZ and fifth come from pack_wind_point. When the horizontal wind is missing, that call
    // has already set both wind words missing.
    WindWords words = pack_wind_point(u, v, w, fifth, dbz, rho);
    if (!horizontal_wind_missing(u, v)) {
        const float ur = u / rho;
        const float vr = v / rho;
        // Stored as u/rho and v/rho + 45, both in tenths. At rho = 1, u = -5 and v = -45 store -50
        // and 0.
        words[0] = truncate_word(10.0f * ur);
        words[1] = truncate_word(10.0f * (vr + 45.0f));
        both_or_neither(words);
    }
    return words;
}

RuvPoint pack_ruv_point(float u, float v, float w, float fifth, float dbz, float rho) {
    // dBZ is stored as a packed word even in the real layout, and it is kept when every wind
    // component is missing.
    RuvPoint p{kGridMissing, kGridMissing, kGridMissing, pack_reflectivity(dbz), kGridMissing};
    if (!horizontal_wind_missing(u, v)) {
        p.u = u / rho;
        p.v = v / rho;
    }
    if (w > kGridMissing) p.w = w / rho;
    if (fifth > kGridMissing) p.fifth = fifth / rho;
    return p;
}

WindVector unpack_wind_point(const WindWords& words, float rho) {
    WindVector r{kGridMissing, kGridMissing, kGridMissing};
    // A negative direction word reads as missing horizontal wind.
    if (words[0] >= 0) {
        const float speed = 0.1f * static_cast<float>(words[1]);
        // Tenths of a degree are turned into radians. Words 2700 and 100 at rho = 1 give a = 270°,
        // so u = 10 and v ≈ 0, which recovers the packed example.
        const float a = 0.1f * static_cast<float>(words[0]) * 3.14159f / 180.0f;
        r.u = -(speed * std::sin(a)) * rho;
        r.v = -(speed * std::cos(a)) * rho;
    }
    // A vertical word above -31999 is taken as present.
    if (words[2] > -31999) r.w = 0.01f * static_cast<float>(words[2]) * rho;
    // If any one component is missing, all three are returned missing. A point whose w is missing
    // therefore loses its horizontal wind too.
    if (r.u <= kGridMissing || r.v <= kGridMissing || r.w <= kGridMissing) {
        r = {kGridMissing, kGridMissing, kGridMissing};
    }
    return r;
}

WindVector unpack_ruv_point(const RuvPoint& p, float rho) {
    // All three components are restored, or none of them is.
    if (p.u > kGridMissing && p.v > kGridMissing && p.w > kGridMissing) {
        return {rho * p.u, rho * p.v, rho * p.w};
    }
    return {kGridMissing, kGridMissing, kGridMissing};
}

void wrpln(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ) {
    write_wind_planes(unit, fields, IUV, ZZ, SZ, kDirectionSpeed, "wrpln");
}

void wrpln4(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ,
            std::span<const std::int32_t> mask) {
    // An empty mask would read as no mask at all.
    if (mask.empty())
        throw InputError("wrpln4: the mask holds 0 values, fewer than the grid's points");
    write_wind_planes(unit, fields, IUV, ZZ, SZ, kDirectionSpeed, "wrpln4", mask);
}

void wrplnrt(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ) {
    write_wind_planes(unit, fields, IUV, ZZ, SZ, kStormCentred, "wrplnrt");
}

WindComponents ldplnw(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX,
                      std::int32_t IUV, float ZZ, float SZ, std::ostream& out) {
    fortran::list_print(out, "INSIDE LDPLNW");
    fortran::list_print(out, "IMAX,JMAX,KMAX,IUV = ", IMAX, JMAX, KMAX, IUV);
    const GridDims dims{IMAX, JMAX, KMAX};
    // Validates IUV, the sizes and the remaining file length before the result arrays are sized
    // from n.
    const std::size_t n = check_wind_planes(unit, dims, IUV);

    WindComponents result;
    result.u.assign(n, kGridMissing);
    result.v.assign(n, kGridMissing);
    result.w.assign(n, kGridMissing);
    // Points arrive with i fastest, then j, then k, so p is each point's flat position in that
    // order.
    std::size_t p = 0;
    read_wind_planes(unit, dims, IUV, ZZ, SZ, [&](const StoredPoint& s) {
        const WindVector wv =
            IUV == 0 ? unpack_wind_point(s.words, s.rho) : unpack_ruv_point(s.real, s.rho);
        result.u[p] = wv.u;
        result.v[p] = wv.v;
        result.w[p] = wv.w;
        ++p;
        // The per-point line is printed only for the packed layout.
        if (IUV == 0) fortran::list_print(out, "i,j,k,u,v,w = ", s.i, s.j, s.k, wv.u, wv.v, wv.w);
    });
    return result;
}

std::int16_t truncate_word(float x) {
    // NaN fails this test and returns kWordMissing. Inside the range, the cast truncates toward
    // zero: -32768.5 gives -32768, and 32767.9 gives 32767.
    if (!(x > -32769.0f && x < 32768.0f)) return kWordMissing;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(x));
}

bool horizontal_wind_missing(float u, float v) {
    // A calm point, where u and v are both exactly 0, is also treated as missing.
    return u <= kGridMissing || v <= kGridMissing || (u == 0.0f && v == 0.0f);
}

void write_wind_planes(RecordWriter& unit, const WindFields& f, std::int32_t IUV, float ZZ,
                       float SZ, const PlanePacking& packing, const char* routine,
                       std::span<const std::int32_t> mask) {
    check_iuv(IUV, routine);
    check_fields(f, routine);
    // An empty span means no mask. Where mask[p] is anything but 1, u, v, w and fifth are written
    // as missing while dBZ is kept.
    const bool masked = !mask.empty();
    // The mask must reach past index(IMAX, JMAX, KMAX), the index of the last point.
    if (masked && mask.size() < f.index(f.IMAX, f.JMAX, f.KMAX) + 1) {
        throw InputError(std::string(routine) + ": the mask holds " + std::to_string(mask.size()) +
                         " values, fewer than the grid's points");
    }
    const std::size_t point_bytes = IUV == 0 ? kWindPointBytes : kRuvPointBytes;
    // One buffer sized for a single row is cleared and reused for every (j, k).
    ByteWriter row(point_bytes * static_cast<std::size_t>(f.IMAX));
    for (std::int32_t k = 1; k <= f.KMAX; ++k) {
        const float rho = level_density(ZZ, SZ, k);
        for (std::int32_t j = 1; j <= f.JMAX; ++j) {
            row.clear();
            for (std::int32_t i = 1; i <= f.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                float u = f.u[p], v = f.v[p], w = f.w[p], fifth = f.fifth[p];
                if (masked && mask[p] != 1) u = v = w = fifth = kGridMissing;
                if (IUV == 0) {
                    // The five words go out in array order: the two wind words, w, dBZ, fifth.
                    for (std::int16_t word : packing.packed(u, v, w, fifth, f.dBZ[p], rho)) {
                        row.i16le(word);
                    }
                } else {
                    // The field order u, v, w, dbz, fifth must match the order read_wind_planes
                    // reads back.
                    const RuvPoint r = packing.real(u, v, w, fifth, f.dBZ[p], rho);
                    row.f32le(r.u);
                    row.f32le(r.v);
                    row.f32le(r.w);
                    row.i16le(r.dbz);
                    row.f32le(r.fifth);
                }
            }
            // One record per row, giving JMAX·KMAX records after the header.
            unit.write(row);
        }
    }
}

std::size_t check_wind_planes(const RecordReader& unit, const GridDims& dims, std::int32_t IUV) {
    check_iuv(IUV, unit.path());
    const std::size_t n = checked_plane_points({dims.IMAX, dims.JMAX, dims.KMAX}, unit.path());

    // The rows asked for must be in the file before anything is sized from them.
    const std::size_t point_bytes = IUV == 0 ? kWindPointBytes : kRuvPointBytes;
    const std::size_t row_bytes = point_bytes * static_cast<std::size_t>(dims.IMAX);
    // Negative when the reader is past the end. It is clamped to 0 below.
    const std::int64_t left = unit.file_size() - unit.offset();
    std::size_t rows = 0, need = 0;
    // Each record adds 8 framing bytes to its row. For example, IMAX 10 with IUV 0 gives 100-byte
    // rows, or 108 bytes per record, so JMAX 5 and KMAX 2 need 1080 bytes.
    if (__builtin_mul_overflow(static_cast<std::size_t>(dims.JMAX),
                               static_cast<std::size_t>(dims.KMAX), &rows) ||
        __builtin_mul_overflow(rows, row_bytes + 8, &need) ||
        need > static_cast<std::size_t>(std::max<std::int64_t>(left, 0))) {
        throw FormatError(unit.path(), unit.offset(),
                          "wind file too short for " + std::to_string(dims.JMAX) + " x " +
                              std::to_string(dims.KMAX) + " plane rows of " +
                              std::to_string(dims.IMAX) + " points (" + std::to_string(left) +
                              " bytes left)");
    }
    return n;
}

void read_wind_planes(RecordReader& unit, const GridDims& dims, std::int32_t IUV, float ZZ,
                      float SZ, const std::function<void(const StoredPoint&)>& visit) {
    // A file too short for the whole grid is rejected before the first point is visited.
    check_wind_planes(unit, dims, IUV);
    const std::size_t point_bytes = IUV == 0 ? kWindPointBytes : kRuvPointBytes;
    const std::size_t row_bytes = point_bytes * static_cast<std::size_t>(dims.IMAX);
    // A single StoredPoint is refilled for each point, so a visitor that needs a point later must
    // copy it.
    StoredPoint point;
    for (std::int32_t k = 1; k <= dims.KMAX; ++k) {
        point.k = k;
        point.rho = level_density(ZZ, SZ, k);
        for (std::int32_t j = 1; j <= dims.JMAX; ++j) {
            point.j = j;
            const std::string what =
                "plane row (j = " + std::to_string(j) + ", k = " + std::to_string(k) + ")";
            ByteReader r = unit.require(what);
            // Records must match the row size exactly. Both shorter and longer records are
            // rejected.
            if (r.size() != row_bytes) {
                throw FormatError(unit.path(), r.file_offset(),
                                  what + " is " + std::to_string(r.size()) + " bytes, " +
                                      std::to_string(row_bytes) + " expected for " +
                                      std::to_string(dims.IMAX) + (IUV == 0 ? " WIND" : " RUV") +
                                      " points");
            }
            for (std::int32_t i = 1; i <= dims.IMAX; ++i) {
                point.i = i;
                if (IUV == 0) {
                    for (std::int16_t& word : point.words) word = r.i16le();
                } else {
                    point.real.u = r.f32le();
                    point.real.v = r.f32le();
                    point.real.w = r.f32le();
                    // dBZ is an int16 between the floats, which is why an RUV point takes 18
                    // bytes.
                    point.real.dbz = r.i16le();
                    point.real.fifth = r.f32le();
                }
                visit(point);
            }
        }
    }
}

}  // namespace eyewall::analysis_files
