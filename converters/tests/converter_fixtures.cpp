/*
 * Reads a framed wind file back byte by byte and evaluates the truth's Fourier expansion at one
 * ring point. read_plain_wind_file takes the first record as the header and picks fields out of it
 * at fixed offsets. It then reads one record per row, JMAX times KMAX rows of IMAX points. Each
 * point is parsed as RUV floats or as five 16-bit words, depending on the keyword. expected_polar
 * sums the truth's coefficients times cosines and sines of the azimuth, and can add the level mean
 * flow turned into radial and tangential parts.
 */
#include "converters/tests/converter_fixtures.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/byte_io.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters::testing {

namespace {

// Reads one framed record at the reader's position.
ByteReader next_record(ByteReader& file, std::vector<std::uint8_t>& payload) {
    // A record is a little-endian 32-bit length, that many payload bytes, and the same length
    // again; a different trailer is reported through the reader's fail.
    const std::int32_t n = file.i32le();
    const auto bytes = file.bytes(static_cast<std::size_t>(n));
    payload.assign(bytes.begin(), bytes.end());
    if (file.i32le() != n) file.fail("record trailer differs");
    // The returned reader reads from payload, so payload must stay untouched while that reader is
    // used; the next call overwrites it.
    return ByteReader(payload);
}

}  // namespace

PlainWindFile read_plain_wind_file(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = test_support::read_bytes(path);
    ByteReader file(bytes, path.string());
    PlainWindFile f;
    std::vector<std::uint8_t> payload;
    ByteReader h = next_record(file, payload);
    f.header = payload;
    f.keyword = h.text(4);
    // Offsets are bytes into the header payload: 120 for the three sizes, 136 for NMOSM, 176 for
    // the six spacing and origin floats.
    h.seek(120);
    f.IMAX = h.i32le();
    f.JMAX = h.i32le();
    f.KMAX = h.i32le();
    h.seek(136);
    f.NMOSM = h.i32le();
    h.seek(176);
    f.SX = h.f32le();
    f.SY = h.f32le();
    f.SZ = h.f32le();
    f.XZ = h.f32le();
    f.YZ = h.f32le();
    f.ZZ = h.f32le();
    // Only the exact four characters "RUV " select the RUV layout; any other keyword is read as
    // five words a point.
    const bool ruv = f.keyword == "RUV ";
    const auto n = static_cast<std::size_t>(f.IMAX) * f.JMAX * f.KMAX;
    f.u.resize(n);
    f.v.resize(n);
    f.w.resize(n);
    f.div.resize(n);
    f.dbz.resize(n);
    f.words.resize(n);
    // p runs over points in file order, i fastest, then rows by j and k, matching
    // PlainWindFile::index.
    std::size_t p = 0;
    for (int row = 0; row < f.JMAX * f.KMAX; ++row) {
        ByteReader r = next_record(file, payload);
        for (int i = 0; i < f.IMAX; ++i, ++p) {
            if (ruv) {
                f.u[p] = r.f32le();
                f.v[p] = r.f32le();
                f.w[p] = r.f32le();
                // The reflectivity word sits between w and div, so an RUV point takes 3 x 4 + 2 +
                // 4 = 18 bytes.
                f.dbz[p] = r.i16le();
                f.div[p] = r.f32le();
            } else {
                for (std::int16_t& w : f.words[p]) w = r.i16le();
            }
        }
        // A row record must hold exactly IMAX points: IMAX 4 needs 72 bytes for RUV and 40 for
        // WIND.
        if (r.remaining() != 0) r.fail("row longer than its points");
    }
    if (file.remaining() != 0) file.fail("bytes after the last row");
    return f;
}

Expected expected_polar(const test_support::FourierTruth& t, const RingJobFile& job, int NT, int i,
                        int j, int k, bool with_mean) {
    const auto g = test_support::FourierGrid::of(job);
    const double r = g.r(i), z = g.z(k);
    // j counts from 1, so j 1 is angle 0 and, with dtheta 15, j 3 is 30 degrees, here in radians.
    const double a = (j - 1) * job.dtheta * std::numbers::pi / 180.0;
    auto basis = [&](int term) {
        // Term 1 is the constant; term 2m is cos(m a) and term 2m+1 is sin(m a), so term 2 gives
        // cos a and term 3 gives sin a.
        if (term == 1) return 1.0;
        const int m = term / 2;
        return term % 2 == 0 ? std::cos(m * a) : std::sin(m * a);
    };
    Expected e{0, 0, 0};
    for (int term = 1; term <= NT; ++term) {
        e.u += basis(term) * t.coefficient(0, term, r, z);
        e.v += basis(term) * t.coefficient(1, term, r, z);
        e.w += basis(term) * t.coefficient(2, term, r, z);
    }
    if (with_mean) {
        // The mean east and north flow is rotated by the azimuth into the radial u and the
        // tangential v; w gets no mean.
        e.u += t.mean_east(z) * std::cos(a) + t.mean_north(z) * std::sin(a);
        e.v += t.mean_north(z) * std::cos(a) - t.mean_east(z) * std::sin(a);
    }
    return e;
}

}  // namespace eyewall::converters::testing
