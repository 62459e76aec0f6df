/*
 * Reads a first-guess wind from plane records into density-weighted u, v and w grids. plane_form
 * picks the record form from the header keyword, and check_first_guess_grid refuses a file on
 * another grid. ldplnw then reads one record per row, with k outermost, and converts each point
 * with the first_guess_point overload for the packed-word or real form. Each point is scaled by a
 * density that falls off exponentially with height and is 1 at z = 0.
 */
#include "solvers/xyz/first_guess.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::kGridMissing;
using analysis_files::WindVector;

constexpr std::size_t kPackedPointBytes = 10;
// A point takes 10 bytes in the packed form and 18 in the real form: three f32, one i16 and one
// f32.
constexpr std::size_t kRealPointBytes = 18;

bool w_word_missing(std::int16_t w) {
    // w is missing at -31999 or below, or at the converter's missing word; any other word is
    // scaled by 0.01.
    return w <= -31999 || w == kConverterMissing;
}

}  // namespace

WindVector first_guess_point(const analysis_files::WindWords& words, float rho) {
    WindVector r{kGridMissing, kGridMissing, kGridMissing};
    // A negative direction word leaves u and v missing. w is decided separately, so a point can
    // have w without u and v.
    if (words[0] >= 0) {
        const float speed = 0.1f * static_cast<float>(words[1]);
        const float angle = 0.1f * static_cast<float>(words[0]) * 3.14159f / 180.0f;
        // The direction is where the wind comes from: direction word 900 (90 degrees) and speed
        // word 100 give u = -10 * rho and v near 0.
        r.u = -std::sin(angle) * speed * rho;
        r.v = -std::cos(angle) * speed * rho;
    }
    if (!w_word_missing(words[2])) r.w = 0.01f * static_cast<float>(words[2]) * rho;
    return r;
}

WindVector first_guess_point(const analysis_files::RuvPoint& p, float rho) {
    // All three components must be present, or the whole point is missing.
    if (p.u > kGridMissing && p.v > kGridMissing && p.w > kGridMissing)
        return {rho * p.u, rho * p.v, rho * p.w};
    return {kGridMissing, kGridMissing, kGridMissing};
}

analysis_files::WindComponents ldplnw(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX,
                                      std::int32_t KMAX, std::int32_t IUV, float z0, float dz,
                                      std::ostream& out) {
    fortran::list_print(out, "INSIDE LDPLNW");
    fortran::list_print(out, "IMAX,JMAX,KMAX,IUV = ", IMAX, JMAX, KMAX, IUV);
    if (IMAX < 1 || JMAX < 1 || KMAX < 1 || IMAX > analysis_files::kPlaneRowLimit) {
        throw InputError(unit.path() + ": first-guess planes of " + std::to_string(IMAX) + " x " +
                         std::to_string(JMAX) + " x " + std::to_string(KMAX) +
                         " points asked for (rows of 1 to 200 points)");
    }
    const analysis_files::GridDims dims{IMAX, JMAX, KMAX};
    const std::size_t n = dims.points();
    const std::size_t point_bytes = IUV == 0 ? kPackedPointBytes : kRealPointBytes;
    const std::size_t row_bytes = point_bytes * static_cast<std::size_t>(IMAX);

    analysis_files::WindComponents r;
    r.u.resize(n);
    r.v.resize(n);
    r.w.resize(n);
    std::size_t p = 0;
    for (std::int32_t k = 1; k <= KMAX; ++k) {
        const float z = static_cast<float>(k - 1) * dz + z0;
        const float rho = std::exp(-0.10437052f * z);
        for (std::int32_t j = 1; j <= JMAX; ++j) {
            const std::string what = "first-guess plane row (j = " + std::to_string(j) +
                                     ", k = " + std::to_string(k) + ")";
            ByteReader b = unit.require(what);
            // A row record of any other length is refused before its words are read, so a file in
            // the other form fails at its first row.
            if (b.size() != row_bytes) {
                throw FormatError(unit.path(), b.file_offset(),
                                  what + " is " + std::to_string(b.size()) + " bytes, " +
                                      std::to_string(row_bytes) + " expected for " +
                                      std::to_string(IMAX) + " points");
            }
            for (std::int32_t i = 1; i <= IMAX; ++i, ++p) {
                WindVector v;
                if (IUV == 0) {
                    analysis_files::WindWords words;
                    for (std::int16_t& word : words) word = b.i16le();
                    v = first_guess_point(words, rho);
                } else {
                    analysis_files::RuvPoint rp;
                    rp.u = b.f32le();
                    rp.v = b.f32le();
                    rp.w = b.f32le();
                    // dbz and fifth are read only to step past them; only u, v and w reach the
                    // point.
                    rp.dbz = b.i16le();
                    rp.fifth = b.f32le();
                    v = first_guess_point(rp, rho);
                }
                r.u[p] = v.u;
                r.v[p] = v.v;
                r.w[p] = v.w;
            }
        }
    }
    return r;
}

std::int32_t plane_form(const analysis_files::WindHeader& h) {
    // Only the exact keywords 'ruv ' and 'RUV ' select the real form. Any other keyword, such as
    // 'Ruv ', is read as packed words.
    return (h.KEYWORD == "ruv " || h.KEYWORD == "RUV ") ? 1 : 0;
}

void check_first_guess_grid(const std::string& file, const analysis_files::WindHeader& h,
                            const analysis_files::GridSpec& job) {
    auto close = [](float a, float b) {
        // Spacings must agree within 1e-4 of max(1, |job|): a 0.5 km spacing allows 1e-4 km and a
        // 2 km spacing allows 2e-4 km. Point counts must match exactly.
        return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
    };
    if (h.IMAX == job.IMAX && h.JMAX == job.JMAX && h.KMAX == job.KMAX && close(h.SX, job.SX) &&
        close(h.SY, job.SY) && close(h.SZ, job.SZ))
        return;
    std::ostringstream m;
    m << file << ": the first guess lies on a grid of " << h.IMAX << " x " << h.JMAX << " x "
      << h.KMAX << " points spaced " << h.SX << ", " << h.SY << ", " << h.SZ
      << " km; the job's grid is " << job.IMAX << " x " << job.JMAX << " x " << job.KMAX
      << " points spaced " << job.SX << ", " << job.SY << ", " << job.SZ << " km";
    throw InputError(m.str());
}

}  // namespace eyewall::xyz_solver
