/*
 * Loads a grid file into the viewer. show_header reads and normalises the header, then get_data
 * checks its sizes, builds a fresh store with every word set to kMissingWord and fills it row by
 * row through a RowSource in the keyword's layout. read_file writes into flic only after both have
 * succeeded, so a throw or a false return leaves the loaded grid as it was. load_grid_file opens
 * the file, turns SuiteError and IoError into a LoadResult and reports each on err with the file's
 * name.
 */
#include "grid_viewer/grid_reader.hpp"

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"
#include "grid_viewer/c_format.hpp"
#include "grid_viewer/pointer_coordinates.hpp"

namespace eyewall::grid_viewer {

namespace {

double d(float v) {
    return static_cast<double>(v);
}

// The %.Ns precisions cap each text field at its header width. A nonzero NMOSM makes XZ, YZ, ZZ
// the storm's place in the grid; zero makes them the lower left corner.
void print_header_block(const hdr& h, std::ostream& out) {
    out << cformat(" Flight: %.8s\n", h.FLTNAME.c_str());
    out << cformat(" Storm: %.12s\n", h.STMNAME.c_str());
    out << cformat(" Radar ID: %.4s\n", h.RADAR.c_str());
    out << cformat(" Track file: %.32s\n", h.EXPERIMENT.c_str());
    out << cformat(" Created on: %.32s\n", h.CREATIME.c_str());
    out << cformat(" Ram file: %.28s\n", h.EXTRA1.c_str());
    out << cformat(" Array dimensions (i,j,k) : %d %d %d \n", h.IMAX, h.JMAX, h.KMAX);
    out << cformat(" Grid box size: %.2f km by %.2f km by %.2f km. \n", d(h.SX), d(h.SY), d(h.SZ));
    if (h.NMOSM != 0) {
        out << " Coordinate system is storm relative. \n";
        out << cformat(" Storm location in grid: %.2f km, %.2f km, %.2f km. \n", d(h.XZ), d(h.YZ),
                       d(h.ZZ));
    } else {
        out << " Coordinate system is earth relative.\n";
        out << cformat(" Lower left corner: %.2f km, %.2f km, %.2f km. \n", d(h.XZ), d(h.YZ),
                       d(h.ZZ));
    }
    out << cformat(" Coordinate system rotated %.2f degrees.\n", d(h.ROT));
}

enum class Kind { wind, cmp, ta3d, none };

// Exact matches, trailing space included, so lower-case keywords only match after show_header has
// normalised them.
Kind kind_of(const std::string& keyword) {
    if (keyword == "WIND") return Kind::wind;
    if (keyword == "CMP ") return Kind::cmp;
    if (keyword == "TA3D") return Kind::ta3d;
    return Kind::none;
}

// Levels the store needs: a CMP file fills level 0 whatever its KMAX.
std::int32_t store_levels(const hdr& h, Kind kind) {
    // A CMP file with KMAX 0 still gets one level, because read_cmp always writes level 0.
    return kind == Kind::cmp ? std::max(h.KMAX, 1) : h.KMAX;
}

// CMP may declare KMAX 0 while the other kinds need at least one level; the program test's 241 x 2
// x 1 wind grid fails here.
void check_sizes(const RecordReader& unit, const hdr& h, Kind kind) {
    const std::int32_t least_levels = kind == Kind::cmp ? 0 : 1;
    const bool fits = h.IMAX >= 1 && h.IMAX <= kMaxPoints && h.JMAX >= 1 && h.JMAX <= kMaxRows &&
                      h.KMAX >= least_levels && h.KMAX <= kMaxLevels;
    if (fits) return;
    throw InputError(unit.path() + ": a grid of " + std::to_string(h.IMAX) + " x " +
                     std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX) +
                     " points (i, j, k) does not fit the viewer's store of " +
                     std::to_string(kMaxPoints) + " x " + std::to_string(kMaxRows) + " x " +
                     std::to_string(kMaxLevels));
}

// The row records, one at a time, with the reader's handling of missing and broken rows.
class RowSource {
  public:
    RowSource(RecordReader& unit, std::ostream& out, std::ostream& err)
        : unit_(unit), out_(out), err_(err) {}

    // The next row's words, or false when the row is missing.
    bool next() {
        // Once broken_ is set, every later row counts as missing without a read, so one bad record
        // leaves the rest of the grid missing.
        if (broken_ || unit_.at_end()) {
            out_ << " end of file ";
            return false;
        }
        try {
            if (!unit_.next(payload_)) {
                out_ << " end of file ";
                return false;
            }
        } catch (const FormatError& e) {
            err_ << "grid_viewer: " << e.what() << '\n';
            broken_ = true;
            return false;
        }
        // An odd trailing byte is dropped by the integer division.
        const std::size_t n = payload_.size() / 2;
        if (n > static_cast<std::size_t>(kRowBufferWords)) {
            throw InputError(unit_.path() + ": row record " + std::to_string(unit_.records_read()) +
                             " holds " + std::to_string(n) + " words, more than the " +
                             std::to_string(kRowBufferWords) + " of the viewer's widest row");
        }
        words_ = n;
        return true;
    }
    std::size_t words() const { return words_; }
    std::int16_t word(std::size_t w) const {
        // Little-endian: the first byte of the pair is the low byte.
        return static_cast<std::int16_t>(payload_[2 * w] | (payload_[2 * w + 1] << 8));
    }
    std::uint8_t high_byte(std::size_t w) const { return payload_[2 * w + 1]; }
    std::uint8_t low_byte(std::size_t w) const { return payload_[2 * w]; }
    void count_short() { ++short_rows_; }

    void report_short(std::size_t expected_words) const {
        if (short_rows_ == 0) return;
        err_ << "grid_viewer: " << unit_.path() << ": " << short_rows_
             << " row record(s) shorter than the grid's rows of " << expected_words
             << " words; the points they lack stay missing\n";
    }

  private:
    RecordReader& unit_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<std::uint8_t> payload_;
    std::size_t words_ = 0;
    bool broken_ = false;
    int short_rows_ = 0;
};

// A reflectivity code as stored: int(10 dBZ), truncated; no echo is -9999.
std::int16_t reflectivity_word(std::uint8_t b) {
    // For example, b = 0 gives -9999, b = 64 gives 0, b = 63 gives -5 and b = 200 gives 68 dBZ,
    // stored as 680.
    const float dbz = b == 0 ? -999.9f : 0.5f * (static_cast<float>(b) - 64.0f);
    return static_cast<std::int16_t>(10.0f * dbz);
}

// Points are decoded two per word while i < imax - 1, so with imax 5 only points 0 to 3 are
// written and point 4 keeps kMissingWord. The first word past the row's end stops the row and
// counts it as short once.
void decode_packed_row(const RowSource& row, GridStore& data, std::int32_t k, std::int32_t j,
                       std::int32_t imax, RowSource& counter) {
    bool short_row = false;
    for (std::int32_t i = 0; i < imax - 1; i += 2) {
        const auto w = static_cast<std::size_t>(i / 2);
        if (w >= row.words()) {
            short_row = true;
            break;
        }
        data.point(k, j, i)[kReflectivitySlot] = reflectivity_word(row.high_byte(w));
        data.point(k, j, i + 1)[kReflectivitySlot] = reflectivity_word(row.low_byte(w));
    }
    if (short_row) counter.count_short();
}

// Reflectivity files carry no winds, so their wind slots get kNoDataWord rather than staying at
// kMissingWord.
void fill_wind_slots(GridStore& data, std::int32_t levels) {
    for (std::int32_t k = 0; k < levels; ++k)
        for (std::int32_t j = 0; j < data.jdim(); ++j)
            for (std::int32_t i = 0; i < data.idim(); ++i) {
                std::int16_t* p = data.point(k, j, i);
                p[kDirectionSlot] = kNoDataWord;
                p[kSpeedSlot] = kNoDataWord;
                p[kVerticalSlot] = kNoDataWord;
                p[kDivergenceSlot] = kNoDataWord;
            }
}

void read_cmp(RowSource& rows, const hdr& h, GridStore& data) {
    // CMP rows arrive top row first; a missing row leaves its points at kMissingWord.
    for (std::int32_t j = h.JMAX - 1; j >= 0; --j) {
        if (rows.next()) decode_packed_row(rows, data, 0, j, h.IMAX, rows);
    }
    fill_wind_slots(data, 1);
    rows.report_short(static_cast<std::size_t>(h.IMAX / 2));
}

void read_ta3d(RowSource& rows, const hdr& h, GridStore& data) {
    for (std::int32_t k = 0; k < h.KMAX; ++k)
        for (std::int32_t j = 0; j < h.JMAX; ++j) {
            if (rows.next()) decode_packed_row(rows, data, k, j, h.IMAX, rows);
        }
    fill_wind_slots(data, h.KMAX);
    rows.report_short(static_cast<std::size_t>(h.IMAX / 2));
}

void read_wind(RowSource& rows, const hdr& h, GridStore& data) {
    // A wind row must hold IMAX points of kSlots words. Extra words are ignored and a shorter row
    // fills only its leading words.
    const auto needed = static_cast<std::size_t>(h.IMAX) * kSlots;
    for (std::int32_t k = 0; k < h.KMAX; ++k)
        for (std::int32_t j = 0; j < h.JMAX; ++j) {
            if (!rows.next()) continue;
            const std::size_t n = std::min(rows.words(), needed);
            std::int16_t* first = data.point(k, j, 0);
            // The words are written one after another from point (k, j, 0), which relies on the
            // store keeping a row's points and slots consecutive.
            for (std::size_t w = 0; w < n; ++w) first[w] = rows.word(w);
            if (n < needed) rows.count_short();
        }
    rows.report_short(needed);
}

}  // namespace

// A header that cannot be read prints "error reading file." and then rethrows, so the caller still
// sees the FormatError.
hdr show_header(RecordReader& unit, std::ostream& out) {
    hdr h;
    try {
        h = analysis_files::readheader(unit);
    } catch (const FormatError&) {
        out << "error reading file.\n";
        throw;
    }
    out << cformat(" File type: %.4s\n", h.KEYWORD.c_str());
    if (h.KEYWORD == "wind") {
        h.KEYWORD = "WIND";
        out << " Changing to type WIND ";
    } else if (h.KEYWORD == "cmp ") {
        h.KEYWORD = "CMP ";
        out << " Changing to type CMP ";
    } else if (h.KEYWORD == "swp ") {
        h.KEYWORD = "CMP ";
        out << " Changing type swp to type CMP ";
    }
    // The block is printed after normalising, so it shows the keyword the data will be read by.
    print_header_block(h, out);
    return h;
}

bool get_data(RecordReader& unit, const hdr& head, GridStore& data, std::ostream& out,
              std::ostream& err) {
    out << cformat(" data format is %.4s . \n", head.KEYWORD.c_str());
    const Kind kind = kind_of(head.KEYWORD);
    // DOP3 would also map to Kind::none; this check comes first so it gets its own message.
    if (head.KEYWORD == "DOP3") {
        out << cformat(" can't read %.4s type of data yet.\n", head.KEYWORD.c_str());
        return false;
    }
    if (kind == Kind::none) {
        out << cformat(" what type of data are in %.4s files?\n", head.KEYWORD.c_str());
        return false;
    }
    // The sizes are checked before the store is built, so an oversized header never allocates.
    check_sizes(unit, head, kind);
    data = GridStore(head.IMAX, head.JMAX, store_levels(head, kind), kMissingWord);
    RowSource rows(unit, out, err);
    switch (kind) {
        case Kind::cmp:
            read_cmp(rows, head, data);
            break;
        case Kind::ta3d:
            read_ta3d(rows, head, data);
            break;
        // Only the wind kind reaches the default branch, since Kind::none returned above.
        default:
            read_wind(rows, head, data);
            break;
    }
    return true;
}

bool read_file(RecordReader& unit, chitra& flic, std::ostream& out, std::ostream& err) {
    // If the header or data read fails, nothing has been written to flic yet.
    const hdr h = show_header(unit, out);
    GridStore data;
    if (!get_data(unit, h, data, out, err)) return false;
    flic.data = std::move(data);
    flic.head = h;
    flic.idim = h.IMAX;
    flic.jdim = h.JMAX;
    flic.kdim = h.KMAX;
    flic.loaded = true;
    out << "calling get_rmin ";
    // Called only after data, head and the sizes are in flic.
    set_ranges(flic, false, out);
    out << "returned from get_rmin ";
    flic.x_beg = 0.0f;
    flic.y_beg = 0.0f;
    // The ARB slice spans the whole grid; for example, SX 1 and IMAX 6 give x_end 6.
    flic.x_end = h.SX * static_cast<float>(h.IMAX);
    flic.y_end = h.SY * static_cast<float>(h.JMAX);
    return true;
}

LoadResult load_grid_file(const std::string& path, chitra& flic, LoadFrom from, std::ostream& out,
                          std::ostream& err) {
    out << " Will try to open " << path << ".\n";
    try {
        complete_output_sets_before_reading(path);  // a solver's killed commit finished first
    } catch (const SuiteError& e) {
        err << "grid_viewer: " << e.what() << '\n';
        return LoadResult::refused;
    }
    // Held in an optional so the file can be closed by reset() before the closing messages.
    std::optional<RecordReader> unit;
    try {
        unit.emplace(path);
    } catch (const IoError& e) {
        out << "Can't open file " << path << '\n';
        err << "grid_viewer: " << e.what() << '\n';
        return LoadResult::cannot_open;
    }
    out << "calling read_file ";
    bool read = false;
    try {
        read = read_file(*unit, flic, out, err);
    } catch (const SuiteError& e) {
        // Flushes out first, so its progress text comes out ahead of the error report.
        out.flush();
        err << "grid_viewer: " << e.what() << '\n';
        return LoadResult::refused;
    }
    unit.reset();
    out << "returned from read_file ";
    out << (from == LoadFrom::command_line ? "finished fclose " : "returned from infile ");
    // not_read means the keyword was unknown or DOP3, and flic is unchanged.
    return read ? LoadResult::loaded : LoadResult::not_read;
}

}  // namespace eyewall::grid_viewer
