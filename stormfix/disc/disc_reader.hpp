// stormfix_disc's disc-file reader: the older (RVP5-era) processor's disc file of
// length-framed records (radar_input/disc_format.hpp) delivered one ray per call into the
// 512-gate `rayheader`, decoding every tape header that passes into `tapeheader`, with the
// file positioned by time or by sweep number.
//
// The reader is one object holding the records, its position in the file (`tsearch`),
// the search mode (`ierrinone`) and what the routines keep between calls; its entry points
// are four ways into the same reading:
//   radardiscread1  the next ray of an antenna, header and the gate fields asked for
//   discentry       the same, for the search: returns once the next ray's time is known
//                   and, with the peek flag, leaves that ray to be read again
//   radardata_disc  the gate fields of the ray a header-only read just delivered
//   discsearch      positions the file at a time or a sweep number
// and getsweepn_disc, radardiscrewind and openradarfile around them.  Messages go to the
// reader's message stream (standard output in stormfix_disc).
//
// Sizes read from the file are checked before they are used: a record longer than 8192
// bytes, a data record of another antenna than 1 or 2, a ray whose length or end word lies
// beyond its record, a coded run past the end of its ray, and a tape header with more than
// 512 gates or the dual-PRF index 3 are reported and skipped, and reading goes on, as is a
// record whose length word announces more than its framing holds.  A file whose last
// record is cut short by the end of the file (copied while it was still being recorded)
// ends there: the reads report the end of the file and cut() says where.  A file whose
// record framing is broken anywhere else cannot be read on: the read throws FormatError
// naming it.
// More than 1024 LF or 4096 TA sweeps after one tape header end the run with the reader's
// message (FatalStop).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/record_file.hpp"
#include "radar_input/disc_format.hpp"
#include "radar_input/disc_records.hpp"
#include "stormfix/disc/disc_ray_records.hpp"
#include "stormfix/disc/disc_time.hpp"

namespace eyewall::stormfix::disc {

enum class DiscStatus : std::int32_t {
    ray = 0,           // a ray was delivered (or, for a search, the file is positioned)
    end_of_data = -2,  // the end of the file
};

// Antennas: 1 lower fuselage (LF), 2 tail (TA); a wanted antenna below 1 takes both.
inline constexpr std::int32_t kLfAntenna = 1;
inline constexpr std::int32_t kTaAntenna = 2;

// The fields argument: the sum of the gate arrays to decode (0: the header alone).
inline constexpr std::int32_t kFieldDbz = 4;
inline constexpr std::int32_t kFieldVel = 2;
inline constexpr std::int32_t kFieldWidth = 1;

// discsearch options and the status that asks for the record-by-record search.
inline constexpr std::int32_t kSearchSweep = 1;
inline constexpr std::int32_t kSearchTime = 2;
inline constexpr std::int32_t kRecordByRecord = 20;

// How openradarfile went: the I/O status (0 when the file opened) and the system's
// reason when it did not.
struct DiscOpen {
    std::int32_t iostat = 0;
    std::string reason;
    bool ok() const { return iostat == 0; }
};

// Where a file ended inside its last record: the file and the byte offset at which the
// cut record starts.
struct DiscCut {
    std::string file;
    std::int64_t offset = 0;
};

// "Warning: disc file <file> ends inside its last record, at byte <offset>: the records
// before it are used".
std::string cut_warning(const DiscCut& cut);

class DiscReader {
  public:
    explicit DiscReader(std::ostream& messages);

    // Opens the named file as an existing file of records.  On failure writes "Error
    // opening file: " and the I/O status (width 6) on msg; reads then find the end of the
    // data at once.
    DiscOpen openradarfile(const std::string& name, std::ostream& msg);

    // The next ray of the wanted antenna into `rayheader`.  header_copy 1 copies each tape
    // header that passes into `rawhdr`; fields as above.
    [[nodiscard]] DiscStatus radardiscread1(std::int32_t antenna, std::int32_t header_copy,
                                            std::int32_t fields);
    // The next ray's time (`raytime`, `ihr` .. `ihsec`, `itime`), without navigation or
    // gates; with peek 1 the ray is read again by the next call.  With `ierrinone` 20
    // every call starts with a fresh record.
    [[nodiscard]] DiscStatus discentry(std::int32_t antenna, std::int32_t header_copy,
                                       std::int32_t peek);
    // The gate fields of the ray that the latest header-only radardiscread1 delivered;
    // nothing when another read came between.
    void radardata_disc(std::int32_t fields);
    // Positions the file so that the next read delivers the first ray of the antenna at
    // or after the target: option 1 a sweep number, 2 a time in seconds of day.  status_in
    // goes to `ierrinone`.  An option or antenna other than 1 or 2 is reported and the file
    // left where it is (status ray).
    [[nodiscard]] DiscStatus discsearch(std::int32_t antenna, std::int32_t option, float target,
                                        std::int32_t status_in);
    // Peeks until a record whose TA sweep number is a multiple of n (n >= 1) and leaves
    // its first ray next.
    [[nodiscard]] DiscStatus getsweepn_disc(std::int32_t antenna, std::int32_t n);
    // Back to the start of the file (" rewinding file!!").
    void radardiscrewind();

    const rayheader& ray() const { return rayheader_; }
    const tapeheader& tape() const { return tapeheader_; }
    const tsearch& position() const { return tsearch_; }
    std::int32_t ierrinone() const { return ierrinone_; }
    const std::string& path() const { return path_; }
    // Where the file ended inside its last record, once a read has met the cut.
    const std::optional<DiscCut>& cut() const { return cut_; }

  private:
    struct ReadRequest {
        std::int32_t antenna = 0;
        std::int32_t header_copy = 0;
        std::int32_t fields = 0;
        bool peek = false;
        bool fresh_record = false;  // begin with a fresh record
    };
    enum class RayStep { taken, skip_ray, skip_record };

    DiscStatus read_ray(const ReadRequest& request);
    bool next_record(const ReadRequest& request);
    bool accept_data_record(const ReadRequest& request);
    RayStep take_ray_time();
    void take_navigation(std::span<const std::int16_t> ray);
    bool decode_gates(std::span<const std::int16_t> ray, std::int32_t fields);
    std::span<const std::int16_t> buffered() const;
    std::span<const std::int16_t> current_ray() const;
    DiscStatus end_of_data();

    // Tape headers (disc_tape_header.cpp).
    bool tape_header_usable(const radar_input::DiscTapeHeader& h);
    void decode_tape_header(const radar_input::DiscTapeHeader& h, std::int32_t header_copy);
    void tape_header_words(const radar_input::DiscTapeHeader& h);
    void gate_geometry(const radar_input::DiscTapeHeader& h);

    // The sweep index and the search (disc_search.cpp).
    void savesweep_disc(std::span<const std::int16_t> record);
    void rewind_unit();
    DiscStatus search_loop(std::int32_t antenna, std::int32_t option, std::int32_t target);

    // Messages of a damaged record or ray.
    void corrupted_size(std::int32_t isize);
    void corrupted_value(std::int32_t antenna, const char* what, std::int32_t value,
                         const std::string& where);

    rayheader rayheader_ = fresh_rayheader();
    tapeheader tapeheader_;
    tsearch tsearch_;
    std::int32_t ierrinone_ = 0;

    std::ostream* out_;
    std::string path_;
    std::optional<RecordReader> unit_;
    bool at_cut_ = false;  // the unit stopped at a cut record; a rewind reopens it
    std::optional<DiscCut> cut_;
    std::vector<std::int16_t> record_;  // diskread1's record, before it is taken
    DayChange day_;
    radar_input::DecodedDiscRay bytes_;
    std::array<std::int32_t, 2> keepsweep_{};  // sweep last entered in the index
    std::int32_t kwordsave_ = 0;               // the ray of a header-only read
    bool header_only_pending_ = false;
    float velconv_ta_ = 0.0f;  // vnyq_ta / 128
    float lamda_lf_ = 0.0f;    // wavelengths, m
    float lamda_ta_ = 0.0f;
};

}  // namespace eyewall::stormfix::disc
