/*
 * Holds the file steps the converters share: per-point packing and unpacking rules, the plane
 * reader, header writing and echoing, and the polar-grid checks. ldpln checks the planes before
 * sizing any grid, then receives the stored points in file order and decodes each into the next
 * i-fastest index. The three PlanePacking tables each pair one converter's point rule with the
 * single form it writes. Words are rounded half away from zero, and a value that does not fit a
 * 16-bit word becomes the given missing word instead of wrapping.
 */
#include "converters/converter_files.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "analysis_files/storm/storm_grid.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::kGridMissing;
using analysis_files::RuvPoint;
using analysis_files::StoredPoint;
using analysis_files::WindWords;

constexpr float kPi = 3.14159f;

std::int16_t word_or(float x, std::int16_t missing) {
    return round_word(x).value_or(missing);
}

RuvPoint expanded_point(float u, float v, float w, float div, float dbz, float rho) {
    // Only u is tested: when it is present, v, w and the divergence are divided too. Example: u 9,
    // rho 0.9 gives 10.
    if (u > kGridMissing) {
        u /= rho;
        v /= rho;
        w /= rho;
        div /= rho;
    }
    return {u, v, w, chain_reflectivity_word(dbz), div};
}

// rho is ignored, so values are stored exactly as given.
RuvPoint regridded_point(float u, float v, float w, float div, float dbz, float /*rho*/) {
    return {u, v, w, chain_reflectivity_word(dbz), div};
}

WindWords first_guess_point(float u, float v, float w, float div, float dbz, float /*rho*/) {
    return first_guess_words(u, v, w, div, dbz);
}

void read_point(const StoredPoint& s, std::int32_t IUV, WindFields& f, std::size_t p) {
    // Stored reals at or below -100000, including the -1e10 missing value, become kGridMissing.
    auto real = [](float x) { return x <= -100000.0f ? kGridMissing : x; };
    std::int16_t dbz_word = 0;
    if (IUV == 1) {
        f.u[p] = real(s.real.u);
        f.v[p] = real(s.real.v);
        f.w[p] = real(s.real.w);
        f.fifth[p] = real(s.real.fifth);
        dbz_word = s.real.dbz;
    } else {
        const WindWords& wd = s.words;
        const float direction = static_cast<float>(wd[0]) * 0.1f;
        // A negative direction word, such as -32000, marks the horizontal wind missing.
        if (direction >= 0.0f) {
            const float speed = static_cast<float>(wd[1]) * 0.1f;
            const float a = direction * kPi / 180.0f;
            // Direction is where the wind blows from: 90 degrees at speed 10 gives u -10, v about
            // 0, a wind from the east.
            f.u[p] = -speed * std::sin(a);
            f.v[p] = -speed * std::cos(a);
        } else {
            f.u[p] = kGridMissing;
            f.v[p] = kGridMissing;
        }
        // Words below -8999 mark w and reflectivity missing; the fifth field's missing word is
        // 32767.
        f.w[p] = wd[2] < -8999 ? kGridMissing : static_cast<float>(wd[2]) * 0.01f;
        f.fifth[p] = wd[4] == 32767 ? kGridMissing : static_cast<float>(wd[4]) / 100000.0f;
        dbz_word = wd[3];
    }
    f.dBZ[p] = dbz_word < -8999 ? kGridMissing : static_cast<float>(dbz_word) * 0.1f;
}

}  // namespace

std::optional<std::int16_t> round_word(float x) {
    // The range test precedes the cast so the conversion is defined, and NaN fails it. Example:
    // -2.5 gives -3 and 32767.4 gives 32767.
    if (!(x > -32768.5f && x < 32767.5f)) return std::nullopt;
    const float r = x > 0.0f ? x + 0.5f : x - 0.5f;
    const auto t = static_cast<std::int32_t>(r);
    if (t < -32768 || t > 32767) return std::nullopt;
    return static_cast<std::int16_t>(t);
}

std::int16_t chain_reflectivity_word(float dbz) {
    return dbz > kGridMissing ? word_or(10.0f * dbz, kChainMissingWord) : kChainMissingWord;
}

std::int32_t plane_form(const WindHeader& h) {
    // The lower-case keyword is accepted as the real form too; any other keyword is the packed
    // form.
    return (h.KEYWORD == "RUV " || h.KEYWORD == "ruv ") ? 1 : 0;
}

WindFields ldpln(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX,
                 std::int32_t IUV) {
    const analysis_files::GridDims dims{IMAX, JMAX, KMAX};
    analysis_files::check_wind_planes(unit, dims, IUV);
    WindFields f(IMAX, JMAX, KMAX);
    std::size_t p = 0;
    // read_point never uses rho, so the grids keep the stored physical values, not
    // density-weighted ones.
    analysis_files::read_wind_planes(unit, dims, IUV, 0.0f, 0.0f, [&](const StoredPoint& s) {
        read_point(s, IUV, f, p);
        // File order (level, then row, then point) matches index(), so a running counter addresses
        // each point.
        ++p;
    });
    return f;
}

RecordWriter writeheader(std::int32_t unit, const std::string& filename, const WindHeader& h,
                         std::ostream& out) {
    RecordWriter file(filename);
    fortran::list_print(out, "OPENED LU ", unit, " AS ");
    out << filename << '\n';
    // The header is the first record; the returned writer is positioned for the plane records.
    file.write(analysis_files::encode_wind_header(h));
    return file;
}

void print_header_echo(const WindHeader& h, std::ostream& out) {
    using fortran::list_print;
    list_print(out, h.CREATIME);
    list_print(out, h.FLTNAME);
    list_print(out, h.STMNAME);
    list_print(out, "KEYWORD,RADAR,EXPERIMENT");
    fortran::format_print(out, "(A4,2X,A4,2X,A32)", {h.KEYWORD, h.RADAR, h.EXPERIMENT});
    list_print(out, "EXTRA1,IMAX,JMAX,KMAX,KOUNT,NMOSM,IUNFLD,IATTEN");
    list_print(out, h.EXTRA1, h.IMAX, h.JMAX, h.KMAX, h.KOUNT, h.NMOSM, h.IUNFLD, h.IATTEN);
    list_print(out, "FLAG,EXTRA2");
    list_print(out, h.FLAG, h.EXTRA2);
    list_print(out, "EXTRA3,STIME,ETIME,OLAT,OLON,SX,SY,SZ,XZ,YZ,ZZ");
    list_print(out, h.EXTRA3, h.STIME, h.ETIME_, h.OLAT, h.OLON, h.SX, h.SY, h.SZ, h.XZ, h.YZ,
               h.ZZ);
    list_print(out, "ROT,RA,CO1,CO2,AZMCOR,ELCOR,THRESH,POWERT,BIEL");
    list_print(out, h.ROT, h.RA, h.CO1, h.CO2, h.AZMCOR, h.ELCOR, h.THRESH, h.POWERT, h.BIEL);
    list_print(out, "AZBIEL,ETIME1,STIME2,EXTRA6,EXTRA7");
    list_print(out, h.AZBIEL, h.ETIME1, h.STIME2, h.EXTRA6, h.EXTRA7);
}

// Each table leaves null the rule for the form that converter never writes.
const analysis_files::PlanePacking kExpandedRuv{nullptr, expanded_point};
const analysis_files::PlanePacking kRegriddedRuv{nullptr, regridded_point};
const analysis_files::PlanePacking kFirstGuessWind{first_guess_point, nullptr};

WindWords first_guess_words(float u, float v, float w, float div, float dbz) {
    // Starts with every word missing except reflectivity, which is always overwritten below.
    WindWords words{kChainMissingWord, kChainMissingWord, kChainMissingWord, 0,
                    kChainMissingDivergence};
    // A u or v below -900 leaves direction and speed missing.
    if (!(u < -900.0f || v < -900.0f)) {
        if (u == 0.0f && v == 0.0f) {
            // A calm point gets direction word 10 and speed 0, so its direction is not negative
            // and it reads back as present.
            words[0] = 10;
            words[1] = 0;
        } else {
            // Converts the mathematical angle to the direction the wind blows from, clockwise from
            // north. Example: u 0, v -5 gives atan2 = -90 degrees, 90 + 630 = 720, mod 360 = 0, a
            // wind from the north.
            const float dir = std::fmod(-57.29578f * std::atan2(v, u) + 630.0f, 360.0f);
            const auto d = round_word(10.0f * dir);
            const auto s = round_word(10.0f * std::sqrt(u * u + v * v));
            // The two words stand or fall together.
            if (d && s) {
                words[0] = *d;
                words[1] = *s;
            }
        }
    }
    if (w > kGridMissing) words[2] = word_or(100.0f * w, kChainMissingWord);
    words[3] = chain_reflectivity_word(dbz);
    // Divergence is stored times 100000; a value that does not fit becomes the divergence missing
    // word.
    if (div > kGridMissing) words[4] = word_or(100000.0f * div, kChainMissingDivergence);
    return words;
}

void check_polar_grid(const std::string& file, const WindHeader& h) {
    // The sizes each within their capacity before their product is taken (absurd sizes
    // would overflow it).
    if (h.IMAX < 1 || h.JMAX < 1 || h.KMAX < 1 || h.IMAX > kMaxRadii || h.JMAX > kMaxAzimuths ||
        h.KMAX > kMaxLevels ||
        static_cast<std::int64_t>(h.IMAX) * h.JMAX * h.KMAX > kMaxPolarPoints) {
        throw InputError(file + ": polar grid " + std::to_string(h.IMAX) + " x " +
                         std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX) +
                         " is outside 1 .. 200 radii, 1 .. 360 azimuths, 1 .. 200 levels and "
                         "1,600,000 points");
    }
    // The negated tests also reject NaN spacings.
    if (!(h.SX > 0.0f) || !(h.SY > 0.0f) || !(h.SZ > 0.0f))
        throw InputError(file + ": polar grid spacings SX, SY, SZ must be positive");
    // The Fourier terms are whole waves round each ring.
    if (!storm_files::is_whole_circle(h.JMAX, h.SY)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      ": %d azimuths of %.2f degrees (JMAX, SY) cover %.2f degrees, not the "
                      "whole circle of 360 that the Fourier terms need",
                      static_cast<int>(h.JMAX), static_cast<double>(h.SY),
                      static_cast<double>(h.JMAX) * static_cast<double>(h.SY));
        throw InputError(file + text);
    }
}

}  // namespace eyewall::converters
