/*
 * Reads a map file one record at a time. open() frames record 1 through a RecordReader, parses its
 * first 28 characters as four F7.2 numbers into limits_, and keeps the reader for later calls.
 * Each next() call then takes one data record and unpacks 100 longitude-latitude pairs of
 * little-endian reals. The Reader holds the record file and one payload buffer that every record
 * reuses. End of file, a failed open or a broken frame resets reader_, so each later next()
 * returns false at once; next() writes to the stream that open() stored.
 */
#include "raster_display/map_file.hpp"

#include <ostream>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::raster_display {

namespace {

// Bytes a full data record needs: 100 pairs of two 4-byte reals, 4 x 2 x 100 = 800.
constexpr std::size_t kMapRecordBytes = 4 * 2 * kMapPairsPerRecord;
constexpr std::size_t kHeaderChars = 28;
constexpr int kMapUnit = 14;

std::string file_message(const char* what, std::int32_t status, std::string_view name) {
    return what + fortran::edit_I(status, 5) + " ON FILE " + fortran::fixed_text(name, 32);
}

}  // namespace

struct MapFile::Reader {
    explicit Reader(const std::string& path) : file(path) {}
    RecordReader file;
    std::vector<std::uint8_t> payload;
};

MapFile::MapFile() = default;
MapFile::~MapFile() = default;

bool MapFile::open(std::string_view name, std::ostream& out) {
    name_ = std::string(name);
    out_ = &out;
    // Drops the reader of any earlier open, so a reopen that fails leaves next() returning false
    // instead of reading on in the old file.
    reader_.reset();
    try {
        reader_ = std::make_unique<Reader>(name_);
    } catch (const IoError& e) {
        out << file_message("OPEN ERROR ", e.error_number(), name) << '\n';
        return false;
    }
    auto fail = [&](std::int32_t status) {
        out << file_message("READ ERROR ", status, name) << '\n';
        reader_.reset();
        return false;
    };
    try {
        // A file with no record 1 is reported as a read error with the end-of-file status -1.
        if (!reader_->file.next(reader_->payload)) return fail(kMapEndOfFile);
    } catch (const FormatError& e) {
        // A broken record frame: nothing after it can be trusted.
        out << "ERROR " << e.what() << '\n';
        reader_.reset();
        return false;
    }
    const std::vector<std::uint8_t>& p = reader_->payload;
    // A first record shorter than 28 bytes is reported with status 5016 instead of being read past
    // its end.
    if (p.size() < kHeaderChars) return fail(kMapShortRecord);
    const std::string text(p.begin(), p.begin() + kHeaderChars);
    MapLimits l;
    const auto r = fortran::read_formatted(text, "(4F7.2)", {&l.lat1, &l.lat2, &l.lon1, &l.lon2});
    // A failed formatted read reports its iostat and leaves limits_ as it was, because l is copied
    // only on success.
    if (!r) return fail(r.iostat());
    limits_ = l;
    return true;
}

bool MapFile::next(MapRecord& pairs) {
    if (!reader_) return false;
    std::vector<std::uint8_t>& payload = reader_->payload;
    try {
        for (;;) {
            // Taken before the record is read; ByteReader is given the payload's position as 4
            // bytes past where the record began, for its error messages.
            const std::int64_t offset = reader_->file.offset() + 4;
            if (!reader_->file.next(payload)) {
                reader_.reset();
                return false;
            }
            if (payload.size() < kMapRecordBytes) {
                *out_ << "ERROR " << fortran::edit_I(kMapShortRecord, 5) << " ON FILE "
                      << fortran::edit_I(kMapUnit, 3) << " (" << name_ << ", record "
                      << reader_->file.records_read() << ": " << payload.size() << " bytes, "
                      << kMapRecordBytes << " needed)\n";
                // The short record is skipped and the loop reads on, so the caller still gets the
                // next full record.
                continue;
            }
            ByteReader in(payload, name_, offset);
            // Each pair is read longitude first; bytes beyond 800 in a longer record are ignored.
            for (MapPair& pair : pairs) {
                pair.lon = in.f32le();
                pair.lat = in.f32le();
            }
            return true;
        }
    } catch (const FormatError& e) {
        // A broken record frame: nothing after it can be trusted.
        *out_ << "ERROR " << e.what() << '\n';
        reader_.reset();
        return false;
    }
}

}  // namespace eyewall::raster_display
