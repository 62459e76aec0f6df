/*
 * Writes and reads storm-centred wind files by reusing the file library's header writer and plane
 * reader and writer, while supplying its own point packers and word unpacker. The packers build on
 * the library's but keep the fifth field undivided by rho. An rt form stores scaled u and v + 45
 * in place of direction and speed. The writers hand a PlanePacking pair to write_wind_planes. The
 * readers log, size their outputs with check_wind_planes, and then fill them point by point from
 * read_wind_planes callbacks.
 */
#include "analysis_files/storm/wind_file.hpp"

#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::storm_files {

namespace {

using analysis_files::kDivergenceOutOfRange;
using analysis_files::kGridMissing;
using analysis_files::kWordMissing;
using analysis_files::truncate_word;
using fortran::list_print;

// The fifth field as passed, never divided by rho.
std::int16_t pack_fifth(float f) {
    // Example: 0.0001 becomes truncate_word(10) = 10. A magnitude of 0.32766 or more, the marker,
    // or NaN (whose comparison is false) takes the out-of-range word.
    if (std::fabs(f) < 0.32766f) return truncate_word(100000.0f * f);
    return kDivergenceOutOfRange;
}

// The pairs handed to write_wind_planes. Both use the same real-point packer and differ only in
// the packed-word form.
constexpr analysis_files::PlanePacking kStormPacking{pack_wind_point, pack_ruv_point};
constexpr analysis_files::PlanePacking kStormPackingRt{pack_wind_point_rt, pack_ruv_point};

// IUV 0 reads the five words with this file's unpacker. Any other flag reads the real form with
// the library's unpacker.
WindVector unpack_point(const analysis_files::StoredPoint& s, std::int32_t IUV) {
    return IUV == 0 ? unpack_wind_point(s.words, s.rho)
                    : analysis_files::unpack_ruv_point(s.real, s.rho);
}

}  // namespace

RecordWriter writeheader(std::int32_t unit, const std::string& filename, const WindHeader& h,
                         std::ostream& out) {
    RecordWriter file = analysis_files::open_wind_file(unit, filename, out);
    file.write(analysis_files::encode_wind_header(h));
    return file;
}

WindWords pack_wind_point(float u, float v, float w, float fifth, float dbz, float rho) {
    // Direction, speed, w and reflectivity as the library packs them.
    WindWords words = analysis_files::pack_wind_point(u, v, w, 0.0f, dbz, rho);
    // Passing zero to the library makes its rho division irrelevant. Word 4 is then replaced with
    // the undivided value.
    words[4] = pack_fifth(fifth);
    return words;
}

WindWords pack_wind_point_rt(float u, float v, float w, float fifth, float dbz, float rho) {
    WindWords words = pack_wind_point(u, v, w, fifth, dbz, rho);
    // Only a present, non-calm wind gets the storm-relative words; otherwise the plain form's
    // -32000 pair stays.
    if (!analysis_files::horizontal_wind_missing(u, v)) {
        words[0] = truncate_word((10.0f * u) / rho);
        // v / rho = 1 gives 10 x 46 = 460. The word is non-negative for any v / rho of -45 or
        // more.
        words[1] = truncate_word(10.0f * (v / rho + 45.0f));
        // One word that does not fit makes the other meaningless.
        if (words[0] == kWordMissing || words[1] == kWordMissing) {
            words[0] = kWordMissing;
            words[1] = kWordMissing;
        }
    }
    return words;
}

RuvPoint pack_ruv_point(float u, float v, float w, float fifth, float dbz, float rho) {
    RuvPoint p = analysis_files::pack_ruv_point(u, v, w, 0.0f, dbz, rho);
    // Values at or below the marker, and NaN, store the marker. All others are kept as passed,
    // with no rho division and no range limit.
    p.fifth = fifth > kGridMissing ? fifth : kGridMissing;
    return p;
}

WindVector unpack_wind_point(const WindWords& words, float rho) {
    // Each component stays missing unless its own word passes, so a missing direction does not
    // wipe w.
    WindVector r{kGridMissing, kGridMissing, kGridMissing};
    if (words[0] >= -31999) {
        const float speed = 0.1f * static_cast<float>(words[1]);
        // Words are tenths of a degree and tenths of m/s. 3.14159 is the truncated pi this file
        // uses.
        const float angle = 0.1f * static_cast<float>(words[0]) * 3.14159f / 180.0f;
        // Multiplying by rho gives back density-weighted components. The minus signs make 0
        // degrees at speed 5 yield v = -5.
        r.u = -speed * std::sin(angle) * rho;
        r.v = -speed * std::cos(angle) * rho;
    }
    // Here -31999 already marks w missing, one above the direction threshold.
    if (words[2] >= -31998) r.w = 0.01f * static_cast<float>(words[2]) * rho;
    return r;
}

float unpack_reflectivity(std::int16_t word) {
    return word <= kDbzWordMissingAtOrBelow ? kGridMissing : 0.1f * static_cast<float>(word);
}

void wrpln(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ) {
    analysis_files::write_wind_planes(unit, fields, IUV, ZZ, SZ, kStormPacking, "wrpln");
}

void wrplnrt(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ) {
    analysis_files::write_wind_planes(unit, fields, IUV, ZZ, SZ, kStormPackingRt, "wrplnrt");
}

WindComponents ldplnw(RecordReader& unit, const GridDims& dims, std::int32_t IUV, float ZZ,
                      float SZ, std::ostream& out) {
    list_print(out, "INSIDE LDPLNW");
    list_print(out, "IMAX,JMAX,KMAX,IUV = ", dims.IMAX, dims.JMAX, dims.KMAX, IUV);
    // Validates before any allocation or read, and returns the point count.
    const std::size_t n = analysis_files::check_wind_planes(unit, dims, IUV);
    WindComponents result;
    result.u.assign(n, kGridMissing);
    result.v.assign(n, kGridMissing);
    result.w.assign(n, kGridMissing);
    // p advances once per callback, so the output order follows read_wind_planes' visiting order.
    std::size_t p = 0;
    analysis_files::read_wind_planes(unit, dims, IUV, ZZ, SZ,
                                     [&](const analysis_files::StoredPoint& s) {
                                         const WindVector wv = unpack_point(s, IUV);
                                         result.u[p] = wv.u;
                                         result.v[p] = wv.v;
                                         result.w[p] = wv.w;
                                         ++p;
                                     });
    return result;
}

WindComponentsDbz ldplnwd(RecordReader& unit, std::int32_t lu, const GridDims& dims,
                          std::int32_t IUV, float ZZ, float SZ, std::ostream& out) {
    list_print(out, "INSIDE LDPLNW");
    list_print(out, "lu = ", lu);
    list_print(out, "IMAX,JMAX,KMAX,IUV = ", dims.IMAX, dims.JMAX, dims.KMAX, IUV);
    const std::size_t n = analysis_files::check_wind_planes(unit, dims, IUV);
    WindComponentsDbz result;
    for (std::vector<float>* f : {&result.u, &result.v, &result.w, &result.dBZ}) {
        f->assign(n, kGridMissing);
    }
    std::size_t p = 0;
    analysis_files::read_wind_planes(
        unit, dims, IUV, ZZ, SZ, [&](const analysis_files::StoredPoint& s) {
            // One log line per level, at its first point.
            if (s.i == 1 && s.j == 1) list_print(out, "level ", s.k);
            const WindVector wv = unpack_point(s, IUV);
            result.u[p] = wv.u;
            result.v[p] = wv.v;
            result.w[p] = wv.w;
            // The reflectivity comes from word 3 of a packed point, or from the real point's dbz
            // otherwise; both are in tenths.
            result.dBZ[p] = unpack_reflectivity(IUV == 0 ? s.words[3] : s.real.dbz);
            ++p;
        });
    return result;
}

}  // namespace eyewall::storm_files
