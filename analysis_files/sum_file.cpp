/*
 * Reads and writes sum files: a 12-byte record of IMAX, JMAX, KMAX, then one record per row (level
 * k outermost, row j inside it) holding each point's values as little-endian real32. SumGrids
 * holds the grids, and file_fields() gives the order of a point's values in a row, so writer and
 * reader walk the grids the same way. readabcd and read_and_fill_sums run the checks, the header
 * read, the size comparison, the row reads and the finite test, then close the file and fill empty
 * points from filled neighbours. writeabcd and write_sum_file write one half and commit the file.
 */
#include "analysis_files/sum_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::analysis_files {

namespace {

using fortran::list_print;

// The rows are the bulk of a sum file (218 MB for 200 x 200 x 80): their values are
// encoded and decoded with these inline little-endian stores and loads in a buffer whose
// size is fixed (writing) or checked (reading) once per row, instead of one checked call
// per value.
inline void put_f32le(std::uint8_t* at, float v) {
    // bit_cast keeps the float's bit pattern; storing the low byte first makes the file
    // little-endian whatever the host's byte order.
    const auto u = std::bit_cast<std::uint32_t>(v);
    at[0] = static_cast<std::uint8_t>(u);
    at[1] = static_cast<std::uint8_t>(u >> 8);
    at[2] = static_cast<std::uint8_t>(u >> 16);
    at[3] = static_cast<std::uint8_t>(u >> 24);
}

inline float get_f32le(const std::uint8_t* at) {
    // Rebuilds the 32-bit pattern from four bytes, low byte first, the inverse of put_f32le.
    return std::bit_cast<float>(
        static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
        static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

std::string sizes_text(std::int32_t i, std::int32_t j, std::int32_t k) {
    return std::to_string(i) + " x " + std::to_string(j) + " x " + std::to_string(k);
}

// Points of an IMAX x JMAX x KMAX x halves grid, or 0 when the product does not fit.
std::size_t checked_points(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t h) {
    // n starts at 1 and takes each factor in turn; a factor below 1 or a product that overflows
    // size_t gives 0, which callers read as "no points or too large". Example: 200 x 200 x 80 x 2
    // gives 6,400,000.
    std::size_t n = 1;
    for (std::int64_t f : {i, j, k, h}) {
        if (f < 1) return 0;
        if (__builtin_mul_overflow(n, static_cast<std::size_t>(f), &n)) return 0;
    }
    // Every grid is a vector of floats; keep far away from what an allocation can hold.
    if (n > std::numeric_limits<std::size_t>::max() / (8 * sizeof(float))) return 0;
    return n;
}

}  // namespace

void check_sum_grids(const SumGrids& s, std::int32_t halves_needed, const std::string& routine) {
    // The writer passes the grids' halves so every half must be present; the readers pass 1, since
    // they fill half 1 only.
    const std::size_t n = checked_points(s.IMAX, s.JMAX, s.KMAX, halves_needed);
    if (n == 0) {
        throw InputError(routine + ": grid " + sizes_text(s.IMAX, s.JMAX, s.KMAX) +
                         " has no points or is too large");
    }
    // Every grid of the form is checked, 17 for the 17-value form and 28 for the ring form, so a
    // short SUM24 is caught as well.
    for (const std::vector<float>* f : s.file_fields()) {
        if (f->size() < n) {
            throw InputError(routine + ": a sum grid holds " + std::to_string(f->size()) +
                             " values, the grid " + sizes_text(s.IMAX, s.JMAX, s.KMAX) + " needs " +
                             std::to_string(n));
        }
    }
}

void check_sum_words(const SumGrids& s, std::int32_t words, const std::string& routine) {
    if (s.words != words) {
        throw InputError(routine + ": the grids are of the " + std::to_string(s.words) +
                         "-value form, the file has " + std::to_string(words) +
                         " values per point");
    }
}

SumFileSizes read_sum_sizes(RecordReader& unit) {
    ByteReader r = unit.require("sum-file header record");
    // The header must be exactly the three int32 sizes; any other length is refused before a size
    // is trusted.
    if (r.size() != 12) {
        throw FormatError(
            unit.path(), r.file_offset(),
            "sum-file header record is " + std::to_string(r.size()) + " bytes, 12 expected");
    }
    // The offset is taken before the reads so that the error points at the start of the record.
    const std::int64_t at = r.file_offset();
    SumFileSizes f;
    f.IMAX = r.i32le();
    f.JMAX = r.i32le();
    f.KMAX = r.i32le();
    // Sizes below 1 are refused here, so later products and index() never work on a zero or
    // negative size.
    if (f.IMAX < 1 || f.JMAX < 1 || f.KMAX < 1) {
        throw FormatError(unit.path(), at,
                          "sum-file grid " + sizes_text(f.IMAX, f.JMAX, f.KMAX) +
                              " has no points (every size must be at least 1)");
    }
    return f;
}

void check_sum_file_length(const RecordReader& unit, const SumFileSizes& f, std::int32_t words) {
    // Each row is its payload of IMAX points of `words` values and two length markers.
    std::int64_t row = 0;
    std::int64_t rows = 0;
    std::int64_t need = 0;
    // A row costs IMAX * 4 * words payload bytes plus 8 for its two length markers. Example: IMAX
    // 200 and 17 words give 13,608 bytes; times 200 x 80 rows that is 217,728,000. Any overflow
    // sets fits false, and the message then says "more".
    const bool fits = !__builtin_mul_overflow(static_cast<std::int64_t>(f.IMAX),
                                              std::int64_t{4} * words, &row) &&
                      !__builtin_add_overflow(row, std::int64_t{8}, &row) &&
                      !__builtin_mul_overflow(static_cast<std::int64_t>(f.JMAX),
                                              static_cast<std::int64_t>(f.KMAX), &rows) &&
                      !__builtin_mul_overflow(row, rows, &need);
    // The bytes left after the header, compared with what the rows need before any row is read.
    const std::int64_t have = unit.file_size() - unit.offset();
    if (!fits || need > have) {
        throw FormatError(unit.path(), unit.offset(),
                          "the header's grid of " + sizes_text(f.IMAX, f.JMAX, f.KMAX) +
                              " needs " + (fits ? std::to_string(need) : std::string("more")) +
                              " bytes of rows of " + std::to_string(words) +
                              " values per point, the file has " + std::to_string(have) +
                              " after its header");
    }
}

namespace {

void print_mismatch(std::ostream& out, const SumGrids& s, const SumFileSizes& f) {
    list_print(out, "SUMFILE ERROR");
    list_print(out, "IMAX,JMAX,KMAX = ", s.IMAX, s.JMAX, s.KMAX);
    list_print(out, "IMAXTEST,JMAXTEST,KMAXTEST ", f.IMAX, f.JMAX, f.KMAX);
}

}  // namespace

void compare_sum_sizes(const RecordReader& unit, const SumFileSizes& f, const SumGrids& s,
                       std::ostream& out) {
    // Equal sizes return without printing.
    if (f.IMAX == s.IMAX && f.JMAX == s.JMAX && f.KMAX == s.KMAX) return;
    print_mismatch(out, s, f);
    // Different row or level geometry would misplace every value, so IMAX or JMAX differences stop
    // the run.
    if (f.IMAX != s.IMAX || f.JMAX != s.JMAX) {
        throw FatalStop("SUMFILE ERROR: " + unit.path() + " holds a grid of " +
                        sizes_text(f.IMAX, f.JMAX, f.KMAX) + ", " +
                        sizes_text(s.IMAX, s.JMAX, s.KMAX) + " expected");
    }
    // Reached only when KMAX alone differs: the three lines appear a second time and reading goes
    // on.
    print_mismatch(out, s, f);
}

namespace {

// Levels 1 .. the returned count are read: `levels` itself unless it lies beyond the file
// or the grids, where `beyond` decides.
std::int32_t levels_to_read(const RecordReader& unit, const SumFileSizes& f, const SumGrids& s,
                            std::int32_t levels, LevelsBeyondFile beyond) {
    // Under clamp the count is limited to 0 .. min(file KMAX, grids KMAX); for example, levels 90
    // with a file of 80 and grids of 60 reads 60, and a negative count reads none.
    if (beyond == LevelsBeyondFile::clamp) return std::clamp(levels, 0, std::min(f.KMAX, s.KMAX));
    if (levels > f.KMAX) {
        throw FormatError(unit.path(), unit.offset(),
                          std::to_string(levels) + " levels asked for, the file holds " +
                              std::to_string(f.KMAX));
    }
    if (levels > s.KMAX) {
        throw InputError(unit.path() + ": " + std::to_string(levels) +
                         " levels asked for, the grids hold " + std::to_string(s.KMAX));
    }
    // Under refuse, a negative count still reads nothing, with no error.
    return std::max(levels, 0);
}

// Decodes one row of IMAX points of W values into the grids at base.
template <int W>
void decode_row(const std::uint8_t* b, std::int32_t imax, float* const* dst, std::size_t base) {
    // Value v of point i sits at byte (i * W + v) * 4 of the row and goes to grid v at base + i. W
    // is a template constant so the inner loop has a fixed length.
    for (std::int32_t i = 0; i < imax; ++i) {
        for (int v = 0; v < W; ++v, b += 4) dst[v][base + static_cast<std::size_t>(i)] = get_f32le(b);
    }
}

template <int W>
void encode_row(std::uint8_t* b, std::int32_t imax, const float* const* src, std::size_t base) {
    for (std::int32_t i = 0; i < imax; ++i) {
        for (int v = 0; v < W; ++v, b += 4) put_f32le(b, src[v][base + static_cast<std::size_t>(i)]);
    }
}

}  // namespace

void read_sum_levels(RecordReader& unit, const SumFileSizes& f, SumGrids& s, std::int32_t levels,
                     LevelsBeyondFile beyond,
                     const std::function<void(std::int32_t j, std::int32_t k)>& before_row) {
    // The limit is tested on the caller's IMAX before any row is read.
    if (s.IMAX > kSumRowLimit) {
        throw InputError(unit.path() + ": rows of " + std::to_string(s.IMAX) +
                         " points exceed the sum-file row limit of " +
                         std::to_string(kSumRowLimit));
    }

    const std::int32_t nk = levels_to_read(unit, f, s, levels, beyond);
    // Payload bytes only; the length markers are not part of r. For example, 17 values and 150
    // points give 10,200 bytes.
    const std::size_t row_bytes =
        4 * static_cast<std::size_t>(s.words) * static_cast<std::size_t>(s.IMAX);
    std::vector<float*> dst;
    // The pointers are taken once; their order is the order of a point's values in the row.
    for (std::vector<float>* g : s.file_fields()) dst.push_back(g->data());
    for (std::int32_t k = 1; k <= nk; ++k) {
        for (std::int32_t j = 1; j <= s.JMAX; ++j) {
            if (before_row) before_row(j, k);
            ByteReader r = unit.require("sum-file row (j = " + std::to_string(j) +
                                        ", k = " + std::to_string(k) + ")");
            // An exact size test, so decode_row never reads past the record and never leaves
            // points of the row unset.
            if (r.size() != row_bytes) {
                throw FormatError(unit.path(), r.file_offset(),
                                  "sum-file row (j = " + std::to_string(j) + ", k = " +
                                      std::to_string(k) + ") is " + std::to_string(r.size()) +
                                      " bytes, " + std::to_string(row_bytes) + " expected for " +
                                      std::to_string(s.IMAX) + " points");
            }
            // The row's size is checked above; its values are decoded in one pass.
            const std::uint8_t* b = r.bytes(row_bytes).data();
            // Index of point 1 of row j, level k in half 1; the row's points follow it at a stride
            // of 1.
            const std::size_t base = s.index(1, j, k);
            if (s.words == kRingSumValues) {
                decode_row<kRingSumValues>(b, s.IMAX, dst.data(), base);
            } else {
                decode_row<kSumValues>(b, s.IMAX, dst.data(), base);
            }
        }
    }
}

namespace {

// Fills every empty point (mask 0) that has at least two usable pairs of filled
// neighbours with the mean of those neighbours; SUMDBZ of a filled point becomes 0.  The
// mask is not updated, so a filled point never serves as a neighbour.
std::int32_t fill_empty_points(SumGrids& s, const std::vector<std::uint8_t>& itest) {
    // g follows fields() order: SUM1 .. SUM13 at 0 .. 12, SUMDBZ at 13, the displacements at 14 ..
    // 16.
    std::array<float*, kSumValues> g{};
    {
        auto fields = s.fields();
        for (int v = 0; v < kSumValues; ++v) g[v] = fields[v]->data();
    }
    // The 16 values that are averaged: SUM1 .. SUM13 and the displacements.
    constexpr std::array<int, 16> kAveraged = {0, 1, 2,  3,  4,  5,  6,  7,
                                               8, 9, 10, 11, 12, 14, 15, 16};
    constexpr int kDbz = 13;

    // Strides to the neighbours in i, j and k. For example, with IMAX and JMAX both 150, a point's
    // level neighbours lie 22,500 values away.
    const std::size_t di = 1;
    const std::size_t dj = static_cast<std::size_t>(s.IMAX);
    const std::size_t dk = dj * static_cast<std::size_t>(s.JMAX);
    std::int32_t filled = 0;
    std::array<float, 16> sums{};
    for (std::int32_t k = 1; k <= s.KMAX; ++k) {
        for (std::int32_t j = 1; j <= s.JMAX; ++j) {
            for (std::int32_t i = 1; i <= s.IMAX; ++i) {
                const std::size_t p = s.index(i, j, k);
                // Only empty points (mask 0) are candidates.
                if (itest[p] != 0) continue;
                float count = 0.0f;
                sums.fill(0.0f);
                auto add_pair = [&](std::size_t lo, std::size_t hi) {
                    for (int n = 0; n < 16; ++n) {
                        sums[n] += g[kAveraged[n]][lo];
                        sums[n] += g[kAveraged[n]][hi];
                    }
                    count += 2.0f;
                };
                // The k > 1 and k < KMAX tests keep p - dk and p + dk inside the grid; a pair
                // counts only if both neighbours are filled in the original mask.
                if (k > 1 && k < s.KMAX && itest[p - dk] == 1 && itest[p + dk] == 1) {
                    add_pair(p - dk, p + dk);
                }
                if (j > 1 && j < s.JMAX && itest[p - dj] == 1 && itest[p + dj] == 1) {
                    add_pair(p - dj, p + dj);
                }
                if (i > 1 && i < s.IMAX && itest[p - di] == 1 && itest[p + di] == 1) {
                    add_pair(p - di, p + di);
                }
                // Each pair adds 2, so at least two pairs are needed. Only an i pair gives 2, and
                // the point stays empty; i and j pairs give 4, and the point takes the mean of
                // four neighbours.
                if (count >= 3.999f) {
                    // Writing in place is harmless because only mask-1 points are read as
                    // neighbours, and those are never written.
                    for (int n = 0; n < 16; ++n) g[kAveraged[n]][p] = sums[n] / count;
                    // The filled point gets a reflectivity of 0, not an average.
                    g[kDbz][p] = 0.0f;
                    ++filled;
                }
            }
        }
    }
    return filled;
}

}  // namespace

namespace {

// Maps the whole pages of a freshly allocated block in one call, before it is first
// written: the kernel then sets them up together instead of taking one page fault per
// page.  Only advice: where the kernel does not know the request, the writes fault in
// the pages as usual.
void map_pages(void* data, std::size_t bytes) {
    // A failed or unknown page size skips the advice entirely.
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // first rounds the start up to a page boundary and end rounds the block's end down, so only
    // whole pages inside the block are advised. Example: page 4096, start 5000, 10,000 bytes give
    // first 8192 and end 12288, a single page.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first) return;
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace

SumGrids::SumGrids(std::int32_t imax, std::int32_t jmax, std::int32_t kmax, std::int32_t h,
                   float fill, std::int32_t w)
    : IMAX(imax), JMAX(jmax), KMAX(kmax), halves(h), words(w) {
    // Only the 17- and 28-value forms exist; words must be valid before file_fields() picks the
    // grids.
    if (w != kSumValues && w != kRingSumValues) {
        throw InputError("sum grids of " + std::to_string(w) + " values per point (" +
                         std::to_string(kSumValues) + " or " + std::to_string(kRingSumValues) +
                         " expected)");
    }
    const std::size_t n = checked_points(imax, jmax, kmax, h);
    if (n == 0) {
        throw InputError("sum grids of " + sizes_text(imax, jmax, kmax) + " x " +
                         std::to_string(h) + " have no points or are too large");
    }
    // words is already set by the initialiser, so a 17-value grid set leaves SUM14 .. SUM24 empty.
    // reserve allocates the block first so map_pages can advise it before assign writes the fill
    // values.
    for (std::vector<float>* f : file_fields()) {
        f->reserve(n);
        map_pages(f->data(), n * sizeof(float));
        f->assign(n, fill);
    }
}

// One half only, and 0 for sizes below 1.
std::size_t SumGrids::points() const {
    return checked_points(IMAX, JMAX, KMAX, 1);
}

// fill_empty_points and refuse_non_finite_sums rely on this order, with SUMDBZ at index 13.
std::array<std::vector<float>*, kSumValues> SumGrids::fields() {
    return {&SUM1,  &SUM2,  &SUM3,  &SUM4,  &SUM5,   &SUM6,    &SUM7,    &SUM8,   &SUM9,
            &SUM10, &SUM11, &SUM12, &SUM13, &SUMDBZ, &vels[0], &vels[1], &vels[2]};
}

std::array<const std::vector<float>*, kSumValues> SumGrids::fields() const {
    return {&SUM1,  &SUM2,  &SUM3,  &SUM4,  &SUM5,   &SUM6,    &SUM7,    &SUM8,   &SUM9,
            &SUM10, &SUM11, &SUM12, &SUM13, &SUMDBZ, &vels[0], &vels[1], &vels[2]};
}

namespace {

// The grids of s (const or not) in the order of its file.
template <class Grids>
auto file_fields_of(Grids& s) {
    using Grid = decltype(&s.SUM1);
    // The 17-value form's file order is fields(); the 28-value form places SUM14 .. SUM24 between
    // SUM13 and SUMDBZ. Grid is a const or non-const pointer, following s.
    if (s.words != kRingSumValues) {
        const auto f = s.fields();
        return std::vector<Grid>(f.begin(), f.end());
    }
    return std::vector<Grid>{&s.SUM1,  &s.SUM2,  &s.SUM3,    &s.SUM4,    &s.SUM5,    &s.SUM6,
                             &s.SUM7,  &s.SUM8,  &s.SUM9,    &s.SUM10,   &s.SUM11,   &s.SUM12,
                             &s.SUM13, &s.SUM14, &s.SUM15,   &s.SUM16,   &s.SUM17,   &s.SUM18,
                             &s.SUM19, &s.SUM20, &s.SUM21,   &s.SUM22,   &s.SUM23,   &s.SUM24,
                             &s.SUMDBZ, &s.vels[0], &s.vels[1], &s.vels[2]};
}

}  // namespace

std::vector<std::vector<float>*> SumGrids::file_fields() {
    return file_fields_of(*this);
}

std::vector<const std::vector<float>*> SumGrids::file_fields() const {
    return file_fields_of(*this);
}

void write_sum_file(RecordWriter unit, const SumGrids& sums, std::int32_t half, std::ostream& out) {
    // half counts from 1 and must lie within the grids' halves.
    if (half < 1 || half > sums.halves) {
        throw InputError("writeabcd: half " + std::to_string(half) + " of grids with " +
                         std::to_string(sums.halves) + " halves");
    }
    // All halves are checked, not just the one written, since index() for any half assumes the
    // full size.
    check_sum_grids(sums, sums.halves, "writeabcd (" + unit.path() + ")");

    // The header holds the grid's own sizes; there is no half count in the file.
    ByteWriter head(12);
    head.i32le(sums.IMAX);
    head.i32le(sums.JMAX);
    head.i32le(sums.KMAX);
    unit.write(head);

    std::vector<const float*> src;
    // Same order as the reader's destination pointers, so a file written here reads back value for
    // value.
    for (const std::vector<float>* f : sums.file_fields()) src.push_back(f->data());
    // Each row is encoded straight into the writer's output buffer.
    const std::size_t row_bytes =
        4 * static_cast<std::size_t>(sums.words) * static_cast<std::size_t>(sums.IMAX);
    for (std::int32_t k = 1; k <= sums.KMAX; ++k) {
        for (std::int32_t j = 1; j <= sums.JMAX; ++j) {
            std::uint8_t* b = unit.add_record(row_bytes).data();
            // Row j, level k of the chosen half; only that half goes to the file.
            const std::size_t base = sums.index(1, j, k, half);
            if (sums.words == kRingSumValues) {
                encode_row<kRingSumValues>(b, sums.IMAX, src.data(), base);
            } else {
                encode_row<kSumValues>(b, sums.IMAX, src.data(), base);
            }
        }
    }
    list_print(out, "about to close sumfile");
    // Both lines print even though only the commit closes and places the file.
    unit.commit();
    list_print(out, "closing sumfile and returning");
}

namespace {

// A sum that is not a finite number cannot enter an analysis (a solve would run to its
// step limit on it, and the filling would spread it): the file is refused, naming the
// first such value.
void refuse_non_finite_sums(const std::string& path, const SumGrids& sums, std::int32_t levels) {
    // Only the 17 shared grids are tested; this runs only after the grids are checked to be of the
    // 17-value form.
    const auto fields = sums.fields();
    for (std::int32_t k = 1; k <= levels; ++k)
        for (std::int32_t j = 1; j <= sums.JMAX; ++j)
            for (std::int32_t i = 1; i <= sums.IMAX; ++i) {
                const std::size_t p = sums.index(i, j, k);
                for (std::size_t v = 0; v < fields.size(); ++v) {
                    if (std::isfinite((*fields[v])[p])) continue;
                    // Value numbers count from 1, matching the v column of the file's table.
                    throw InputError(path + ": value " + std::to_string(v + 1) + " of point (" +
                                     std::to_string(i) + ", " + std::to_string(j) + ", " +
                                     std::to_string(k) + ") is not a finite number");
                }
            }
}

}  // namespace

void writeabcd(RecordWriter unit, const SumGrids& sums, std::int32_t half, std::ostream& out) {
    // The 17-value form is required here; the ring form goes through write_sum_file directly.
    check_sum_words(sums, kSumValues, "writeabcd (" + unit.path() + ")");
    write_sum_file(std::move(unit), sums, half, out);
}

std::int32_t read_and_fill_sums(RecordReader unit, SumGrids& sums, std::int32_t levels,
                                const SumFileLimits& limits, std::ostream& out) {
    check_sum_words(sums, kSumValues, "readabcd (" + unit.path() + ")");
    check_sum_grids(sums, 1, "readabcd (" + unit.path() + ")");
    const SumFileSizes f = read_sum_sizes(unit);

    // The validity mask covers at most the limits' points; the file and the caller's grid
    // must both fit.
    auto too_large = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
        // The mask is built over the caller's grid, so both the file's grid and the caller's must
        // fit; for example, a file of 160 x 100 x 40 fails against 150 x 150 x 80.
        return i > limits.IMAX || j > limits.JMAX || k > limits.KMAX;
    };
    if (too_large(f.IMAX, f.JMAX, f.KMAX) || too_large(sums.IMAX, sums.JMAX, sums.KMAX)) {
        list_print(out, "ITEST FAILED");
        throw FatalStop("ITEST FAILED: " + unit.path() + " holds a grid of " +
                        sizes_text(f.IMAX, f.JMAX, f.KMAX) + ", the caller's is " +
                        sizes_text(sums.IMAX, sums.JMAX, sums.KMAX) + "; the limit is " +
                        sizes_text(limits.IMAX, limits.JMAX, limits.KMAX));
    }

    list_print(out, "entered readabcd");
    compare_sum_sizes(unit, f, sums, out);
    // The default clamp reads at most the levels both the file and the grids hold.
    read_sum_levels(unit, f, sums, levels);
    // Same level count as the clamp in levels_to_read, so only read levels are tested; a negative
    // levels tests none.
    refuse_non_finite_sums(unit.path(), sums, std::min({levels, f.KMAX, sums.KMAX}));
    {
        // Moving into a local destroys it at the closing brace, so the file is closed before the
        // filling.
        RecordReader closed = std::move(unit);  // closes the file here
    }

    const std::size_t n = sums.points();
    // The mask covers all KMAX levels of half 1, including levels not read, which keep the values
    // they held before.
    std::vector<std::uint8_t> itest(n);
    for (std::size_t p = 0; p < n; ++p) {
        // A point is filled when b*b + a*a + c*c is positive.
        itest[p] = (sums.SUM3[p] + sums.SUM5[p] + sums.SUM8[p] > 0.0f) ? 1 : 0;
    }
    const std::int32_t filled = fill_empty_points(sums, itest);
    list_print(out, "number of points filled is ", filled);
    list_print(out, "leaving readabcd");
    return filled;
}

std::int32_t readabcd(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out) {
    // readabcd is read_and_fill_sums with the 150 x 150 x 80 limits.
    return read_and_fill_sums(std::move(unit), sums, levels,
                              {kReadabcdMaxIMAX, kReadabcdMaxJMAX, kReadabcdMaxKMAX}, out);
}

// There is no limit test, no finite-value test and no filling; KMAX-only mismatches are still
// reported, and rows are read with clamp.
void readabcdold(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out) {
    check_sum_words(sums, kSumValues, "readabcdold (" + unit.path() + ")");
    check_sum_grids(sums, 1, "readabcdold (" + unit.path() + ")");
    const SumFileSizes f = read_sum_sizes(unit);
    list_print(out, "entered readabcd");
    compare_sum_sizes(unit, f, sums, out);
    read_sum_levels(unit, f, sums, levels);
    list_print(out, "leaving readabcd");
}

}  // namespace eyewall::analysis_files
