/*
 * Writes and reads the single-record Fourier index file. The writer pads each array out to its
 * announced length: zeros for slots and mask points, 1.0 for normalisation factors. On
 * little-endian hosts it copies the arrays straight from memory; otherwise it encodes them value
 * by value. The reader keeps the raw payload, checks the three sizes against the payload's length
 * and decodes entries only on request. read_fourier_index unpacks every entry through those same
 * accessors.
 */
#include "analysis_files/storm/fourier_index.hpp"

#include <array>
#include <bit>
#include <limits>
#include <stdexcept>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::storm_files {

namespace {

// n1, nn and n3, 4 bytes each, come before index2 starts.
constexpr std::size_t kHeadBytes = 12;

// Little-endian words straight into the payload (the record is tens of megabytes).
void put_le(std::uint8_t* at, std::uint64_t v, std::size_t n) {
    // Writes the low n bytes of v, least significant first: 0x01020304 with n = 4 gives 04 03 02
    // 01.
    for (std::size_t b = 0; b < n; ++b) at[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// The bytes of an array as they lie in memory.
template <typename T>
std::span<const std::uint8_t> bytes_of(std::span<const T> a) {
    return {reinterpret_cast<const std::uint8_t*>(a.data()), a.size_bytes()};
}

}  // namespace

void write_fourier_index(const std::string& path, const FourierIndexSource& x) {
    const std::size_t n1 = x.n1;
    const std::size_t n3 = x.n3;
    const std::size_t m = x.m;
    // Shorter arrays are padded below, but an array longer than its announced size could not fit
    // the record, so it is refused.
    if (x.index2.size() > n1 || x.norm.size() > n3 || x.mask.size() > m)
        throw InputError(path + ": " + std::to_string(x.index2.size()) + " slots, " +
                         std::to_string(x.norm.size()) + " factors and " +
                         std::to_string(x.mask.size()) + " mask points do not fit a record of " +
                         std::to_string(n1) + ", " + std::to_string(n3) + " and " +
                         std::to_string(m));
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Each size is bounded first so the byte sum cannot wrap, and the whole record must then fit
    // the 4-byte length marker. For example, 2,432,000 slots, as many factors and 400,000 mask
    // points give 12 + 9,728,000 + 19,456,000 + 1,600,000 = 30,784,012 bytes.
    if (n1 > kMax / 4 || n3 > kMax / 8 || m > kMax / 4 ||
        kHeadBytes + 4 * n1 + 8 * n3 + 4 * m > kMax)
        throw InputError(path + ": index arrays too long for one record");
    const std::size_t bytes = kHeadBytes + 4 * n1 + 8 * n3 + 4 * m;
    RecordWriter w(path);
    // On a little-endian host the in-memory bytes of int32 and double already follow the file's
    // byte order.
    if constexpr (std::endian::native == std::endian::little) {
        // The arrays straight from memory, each followed by its padding: the record is tens
        // of megabytes, mostly padding, and is never gathered whole.
        w.begin_record(bytes);
        std::uint8_t head[kHeadBytes];
        put_le(head, static_cast<std::uint32_t>(n1), 4);
        put_le(head + 4, static_cast<std::uint32_t>(x.nn), 4);
        put_le(head + 8, static_cast<std::uint32_t>(n3), 4);
        w.write_part(head);
        // Unfilled slots and mask points are written as 0, meaning no variable and no data;
        // unfilled factors are written as the bytes of the double 1.0.
        const auto zero = std::to_array<std::uint8_t>({0, 0, 0, 0});
        w.write_part(bytes_of(x.index2));
        w.write_repeated(zero, n1 - x.index2.size());
        w.write_part(bytes_of(x.norm));
        const auto one = std::bit_cast<std::array<std::uint8_t, 8>>(1.0);
        w.write_repeated(one, n3 - x.norm.size());
        w.write_part(bytes_of(x.mask));
        w.write_repeated(zero, m - x.mask.size());
        w.end_record();
    } else {
        // Other hosts build the whole record in memory and encode each value little-endian through
        // put_le.
        std::uint8_t* p = w.add_record(bytes).data();
        put_le(p, static_cast<std::uint32_t>(n1), 4);
        put_le(p + 4, static_cast<std::uint32_t>(x.nn), 4);
        put_le(p + 8, static_cast<std::uint32_t>(n3), 4);
        p += kHeadBytes;
        for (std::size_t s = 0; s < n1; ++s) {
            put_le(p, static_cast<std::uint32_t>(s < x.index2.size() ? x.index2[s] : 0), 4);
            p += 4;
        }
        for (std::size_t v = 0; v < n3; ++v) {
            put_le(p, std::bit_cast<std::uint64_t>(v < x.norm.size() ? x.norm[v] : 1.0), 8);
            p += 8;
        }
        for (std::size_t q = 0; q < m; ++q) {
            put_le(p, static_cast<std::uint32_t>(q < x.mask.size() ? x.mask[q] : 0), 4);
            p += 4;
        }
    }
    w.commit();
}

void write_fourier_index(const std::string& path, const FourierIndex& x) {
    // Every size is taken from its own array, so this form writes no padding.
    write_fourier_index(path, FourierIndexSource{x.nn, x.index2, x.index2.size(), x.norm,
                                                 x.norm.size(), x.mask, x.mask.size()});
}

FourierIndexRecord FourierIndexRecord::read(const std::string& path) {
    complete_output_sets_before_reading(path);  // a solver's killed commit finished first
    RecordReader unit(path);
    FourierIndexRecord x;
    if (!unit.next(x.payload_)) throw FormatError(path, 0, "empty file: no index record");
    const std::vector<std::uint8_t>& payload = x.payload_;
    ByteReader r(payload, path, 4);
    // Checked before the three reads so that a short payload is reported with its length.
    if (payload.size() < kHeadBytes)
        r.fail("index record of " + std::to_string(payload.size()) +
               " bytes is shorter than its three sizes");
    const std::int32_t n1 = r.i32le();
    x.nn_ = r.i32le();
    const std::int32_t n3 = r.i32le();
    const std::size_t rest = payload.size() - kHeadBytes;
    if (n1 < 0 || n3 < 0)
        throw FormatError(path, 4,
                          "negative index sizes " + std::to_string(n1) + ", " + std::to_string(n3));
    // The sizes are widened to size_t first, so the sum cannot wrap. A 30,784,012-byte payload
    // announcing 2,432,000 slots and 2,432,000 factors leaves 1,600,000 bytes, which is 400,000
    // mask points.
    const std::size_t arrays = 4 * static_cast<std::size_t>(n1) + 8 * static_cast<std::size_t>(n3);
    if (arrays > rest || (rest - arrays) % 4 != 0)
        throw FormatError(path, 4,
                          "index record of " + std::to_string(payload.size()) +
                              " bytes does not hold the " + std::to_string(n1) + " slots and " +
                              std::to_string(n3) + " normalisation factors it announces");
    // The file must hold exactly one record.
    if (!unit.at_end())
        throw FormatError(path, unit.offset(), "a second record follows the index record");
    x.n1_ = static_cast<std::size_t>(n1);
    x.n3_ = static_cast<std::size_t>(n3);
    // The mask length is not stored; it is whatever remains after the arrays, in whole int32
    // words.
    x.m_ = (rest - arrays) / 4;
    return x;
}

namespace {

std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < n; ++b) v |= static_cast<std::uint64_t>(p[b]) << (8 * b);
    return v;
}

void check_index(std::size_t at, std::size_t length, const char* what) {
    if (at >= length)
        throw std::out_of_range(std::string("indexnorm: ") + what + " " + std::to_string(at) +
                                " beyond " + std::to_string(length));
}

}  // namespace

std::int32_t FourierIndexRecord::index2(std::size_t slot) const {
    // Slots count from 1. Slot 0 wraps slot - 1 to the largest size_t, so it fails the check
    // instead of reading the header.
    check_index(slot - 1, n1_, "slot");
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(load_le(payload_.data() + kHeadBytes + 4 * (slot - 1), 4)));
}

double FourierIndexRecord::norm(std::size_t variable) const {
    check_index(variable - 1, n3_, "variable");
    // The factors follow the n1 slot words; each is rebuilt from its 8 little-endian bytes.
    return std::bit_cast<double>(
        load_le(payload_.data() + kHeadBytes + 4 * n1_ + 8 * (variable - 1), 8));
}

std::int32_t FourierIndexRecord::mask(std::size_t point) const {
    // Mask points count from 0, unlike slots and variables.
    check_index(point, m_, "mask point");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(
        load_le(payload_.data() + kHeadBytes + 4 * n1_ + 8 * n3_ + 4 * point, 4)));
}

FourierIndex read_fourier_index(const std::string& path) {
    const FourierIndexRecord r = FourierIndexRecord::read(path);
    FourierIndex x;
    x.nn = r.nn();
    x.index2.resize(r.slots());
    // Each accessor takes a 1-based slot or variable number, while the vectors start at [0].
    for (std::size_t s = 0; s < r.slots(); ++s) x.index2[s] = r.index2(s + 1);
    x.norm.resize(r.norms());
    for (std::size_t m = 0; m < r.norms(); ++m) x.norm[m] = r.norm(m + 1);
    x.mask.resize(r.mask_length());
    for (std::size_t p = 0; p < r.mask_length(); ++p) x.mask[p] = r.mask(p);
    return x;
}

}  // namespace eyewall::storm_files
