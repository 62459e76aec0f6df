// The 17-value sum file: what a first pass hands to its solver.
//
// An unformatted sequential record file (4-byte little-endian length before and after
// every record), all numbers little-endian:
//
//   record 1, 12 bytes:  int32 IMAX (points per row), int32 JMAX (rows per level),
//                        int32 KMAX (levels)
//   then KMAX x JMAX row records, level k outermost, row j inside it; each row holds for
//   point i = 1 .. IMAX the 17 values below as real32, so value v of point i sits at
//   payload offset ((i - 1) * 17 + (v - 1)) * 4 and a row is 68 * IMAX bytes.
//
//    v  name     content (means weighted by the interpolation weights; a, b, c are the
//                beam's direction cosines along x, y, z, d the density-weighted radial
//                velocity)
//    1  SUM1     a*b          8  SUM8   c*c         15  vels[0]  grid x - observation x, km
//    2  SUM2     b*d          9  SUM9   c*d         16  vels[1]  grid y - observation y, km
//    3  SUM3     b*b         10  SUM10  a           17  vels[2]  observation z - level z, km
//    4  SUM4     a*d         11  SUM11  b
//    5  SUM5     a*a         12  SUM12  c
//    6  SUM6     a*c         13  SUM13  d
//    7  SUM7     b*c         14  SUMDBZ mean reflectivity, dBZ; -1e10 without echo
//
// An empty point holds 0 in SUM1..SUM13 and 1000 in the three displacements; a point is
// filled when SUM3 + SUM5 + SUM8 > 0.
//
// The 24-sum ring first pass writes the same layout with 28 values per point: SUM1 ..
// SUM24, SUMDBZ and the three offsets (analysis_files/storm/sum_file.hpp).  The grids know
// their form (SumGrids::words) and the shared steps below walk either.
//
// Messages are list-directed lines on the stream the caller passes (standard output of
// the program).  The system's own stops print their lines and throw FatalStop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/record_file.hpp"

namespace eyewall::analysis_files {

inline constexpr int kSumValues = 17;
// Values per point of the 28-value sum file of the 24-sum ring first pass.
inline constexpr int kRingSumValues = 28;

// Limits of readabcd's validity mask and of the readers' row buffers.
inline constexpr std::int32_t kReadabcdMaxIMAX = 150;
inline constexpr std::int32_t kReadabcdMaxJMAX = 150;
inline constexpr std::int32_t kReadabcdMaxKMAX = 80;
inline constexpr std::int32_t kSumRowLimit = 200;

// The grids of a sum file, each IMAX x JMAX x KMAX x halves, i fastest, then j, k and the
// half (half 1 the aft beam, half 2 the fore beam).  The readers use half 1 only.  words
// is the number of values per point of the file the grids are read from or written to:
// 17, or 28 for the ring files, whose grids SUM14 .. SUM24 are empty otherwise.
struct SumGrids {
    std::int32_t IMAX = 0;
    std::int32_t JMAX = 0;
    std::int32_t KMAX = 0;
    std::int32_t halves = 1;
    std::int32_t words = kSumValues;
    std::vector<float> SUM1, SUM2, SUM3, SUM4, SUM5, SUM6, SUM7, SUM8, SUM9, SUM10, SUM11, SUM12,
        SUM13, SUMDBZ;
    std::array<std::vector<float>, 3> vels;
    // The 28-value form only.
    std::vector<float> SUM14, SUM15, SUM16, SUM17, SUM18, SUM19, SUM20, SUM21, SUM22, SUM23, SUM24;

    SumGrids() = default;
    // Sizes every grid of the form (words 17 or 28) to IMAX * JMAX * KMAX * halves values
    // of fill.  Throws InputError for a size below 1, a grid too large to hold or another
    // number of words.
    SumGrids(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, std::int32_t halves = 1,
             float fill = 0.0f, std::int32_t words = kSumValues);

    // Points of one half.
    std::size_t points() const;
    // Position of point (i, j, k) of a half in every grid; all counted from 1.
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t half = 1) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) *
                        (static_cast<std::size_t>(k - 1) +
                         static_cast<std::size_t>(KMAX) * static_cast<std::size_t>(half - 1)));
    }

    // The 17 grids that both forms have, in the 17-value file's order (SUM1 .. SUM13,
    // SUMDBZ, vels[0..2]).
    std::array<std::vector<float>*, kSumValues> fields();
    std::array<const std::vector<float>*, kSumValues> fields() const;
    // The words grids in the order of the grids' own file: fields() for 17 words; SUM1 ..
    // SUM24, SUMDBZ, vels[0..2] for 28.
    std::vector<std::vector<float>*> file_fields();
    std::vector<const std::vector<float>*> file_fields() const;
};

// Writes one half of the grids as a sum file on unit (opened by the caller on the file's
// name) and closes it: the file is put in place only when everything was written.
// Prints "about to close sumfile" and "closing sumfile and returning".  The grids must be
// of the 17-value form (InputError otherwise).
void writeabcd(RecordWriter unit, const SumGrids& sums, std::int32_t half, std::ostream& out);

// Reads the sum file on unit into half 1 of sums (whose sizes are the caller's IMAX,
// JMAX, KMAX), levels 1 .. levels of it, and closes the unit; then fills empty points
// from pairs of filled neighbours.  Returns the number of points filled.
//   A grid (the file's or the caller's) beyond 150 x 150 x 80: "ITEST FAILED", FatalStop.
//   IMAX or JMAX differing from the file's: the three "SUMFILE ERROR" lines, FatalStop.
//   KMAX alone differing: the three lines twice, and reading goes on.
// No more levels are read than the file and the caller's grids hold.
std::int32_t readabcd(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out);

// Limits of a sum-file reader's tables.
struct SumFileLimits {
    std::int32_t IMAX;
    std::int32_t JMAX;
    std::int32_t KMAX;
};

// The steps of readabcd under other limits, for the solvers whose readers keep larger
// tables: a file or caller's grid beyond the limits gets "ITEST FAILED" and FatalStop;
// the rest as readabcd.
std::int32_t read_and_fill_sums(RecordReader unit, SumGrids& sums, std::int32_t levels,
                                const SumFileLimits& limits, std::ostream& out);

// As readabcd without the 150 x 150 x 80 limit test and without the filling.
void readabcdold(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out);

// ---- Steps of the sum-file readers, shared with the storm-centred readers ----------------

// The sizes of record 1.
struct SumFileSizes {
    std::int32_t IMAX = 0;
    std::int32_t JMAX = 0;
    std::int32_t KMAX = 0;
};

// Throws InputError naming routine unless the caller's grids have sizes of at least 1 and
// every grid of their form holds every point of `halves` halves.
void check_sum_grids(const SumGrids& sums, std::int32_t halves, const std::string& routine);

// Throws InputError naming routine unless the grids are of the form of `words` values.
void check_sum_words(const SumGrids& sums, std::int32_t words, const std::string& routine);

// Reads record 1: exactly 12 bytes and sizes of at least 1, else a FormatError.
SumFileSizes read_sum_sizes(RecordReader& unit);

// Refuses, with a FormatError naming the file, a header whose KMAX x JMAX rows of IMAX
// points of `words` values would not fit in the bytes after record 1 (called right after
// read_sum_sizes, before any row is read).
void check_sum_file_length(const RecordReader& unit, const SumFileSizes& file, std::int32_t words);

// Compares the file's sizes with the caller's.  Any difference prints "SUMFILE ERROR",
// "IMAX,JMAX,KMAX = " with the caller's sizes and "IMAXTEST,JMAXTEST,KMAXTEST " with
// the file's; a difference in IMAX or JMAX then throws FatalStop, one in KMAX alone
// prints the three lines once more and returns.
void compare_sum_sizes(const RecordReader& unit, const SumFileSizes& file, const SumGrids& sums,
                       std::ostream& out);

// What read_sum_levels does when asked for more levels than the file or the caller's
// grids hold: read what there is (clamp), or read nothing and throw (refuse): a
// FormatError naming the file for levels beyond the file's KMAX, an InputError for levels
// beyond the grids'.
enum class LevelsBeyondFile { clamp, refuse };

// Writes one half of the grids as a sum file of their form (sums.words values per point)
// on unit and closes it, with writeabcd's two lines; the writers of both forms.
void write_sum_file(RecordWriter unit, const SumGrids& sums, std::int32_t half, std::ostream& out);

// Reads the rows of levels 1 .. levels into half 1 of sums, sums.words values per point,
// each value as stored; levels beyond the file or the grids as `beyond` says.
// before_row, when given, is called with j and k before each row is read.  Rows beyond
// 200 points are an InputError; a missing or short row a FormatError.
void read_sum_levels(RecordReader& unit, const SumFileSizes& file, SumGrids& sums,
                     std::int32_t levels, LevelsBeyondFile beyond = LevelsBeyondFile::clamp,
                     const std::function<void(std::int32_t j, std::int32_t k)>& before_row = {});

}  // namespace eyewall::analysis_files
