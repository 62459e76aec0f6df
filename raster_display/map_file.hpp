// Map files of latitude-longitude polylines, as the map overlays and the legs map's
// geography read them: a sequential record file whose record 1 holds 28 characters, four
// numbers in the layout "(4F7.2)" (two latitude limits, then two longitude limits), and
// whose every further record holds 200 little-endian reals, 100 pairs of longitude then
// latitude in degrees.  A pair whose longitude is exactly -200.0 lifts the pen; a polyline
// may go on across records.
//
// Problems are lines on the reader's output stream, as the readers have always written
// them: "OPEN ERROR " (the file cannot be opened) or "READ ERROR " (record 1 missing or not
// readable), each with the status in 5 columns, " ON FILE " and the name in 32 columns;
// "ERROR " with the status, " ON FILE " and the unit (14) for a data record shorter than
// 200 reals, which is skipped (the file, the record and its size follow); a record file
// whose framing is corrupt ends the reading with a line naming the file, the record and
// the byte offset.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eyewall::raster_display {

// Run-time codes the reader reports, as the Fortran run-time library gives them: a record
// shorter than the read, and end of file.
inline constexpr std::int32_t kMapShortRecord = 5016;
inline constexpr std::int32_t kMapEndOfFile = -1;
inline constexpr float kMapPenLift = -200.0f;
inline constexpr int kMapPairsPerRecord = 100;

struct MapPair {
    float lon = 0.0f;
    float lat = 0.0f;
};
using MapRecord = std::array<MapPair, kMapPairsPerRecord>;

// The limits of record 1 (printed by some readers, used by none).
struct MapLimits {
    float lat1 = 0.0f;
    float lat2 = 0.0f;
    float lon1 = 0.0f;
    float lon2 = 0.0f;
};

class MapFile {
  public:
    MapFile();
    ~MapFile();
    MapFile(const MapFile&) = delete;
    MapFile& operator=(const MapFile&) = delete;

    // Opens the file and reads record 1; false after its "OPEN ERROR" or "READ ERROR" line
    // on out.  out is kept for the messages of next() and must outlive the reading.
    bool open(std::string_view name, std::ostream& out);
    const MapLimits& limits() const { return limits_; }
    // The next data record; false at the end of the file or after a broken frame.  A
    // short record is reported and skipped.
    bool next(MapRecord& pairs);

  private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::string name_;
    std::ostream* out_ = nullptr;
    MapLimits limits_;
};

}  // namespace eyewall::raster_display
