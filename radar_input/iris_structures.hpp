// IRIS raw product files: the structures of the two header records and of the data
// records, the open file, and the readers that fill the structures from it.
//
// Layout: a sequence of 6144-byte records (3072 16-bit words), little-endian.
//   record 1  product header:   0 structure header (12), 12 product configuration (320),
//                               332 product end (308), 640 not read (5504)
//   record 2  ingest header:    0 structure header (12), 12 ingest configuration (480),
//                               492 task structure header (12), 504 scheduling (120),
//                               624 DSP (320), 944 calibration (320), 1264 range (160),
//                               1424 scan words (4 x int16), 1432 scan-mode info (200),
//                               1632 spare (112), 1744 miscellaneous (320), 2064 end (320),
//                               2384 not read (3760)
//   records 3 on: 12-byte raw product block header, then 3066 data words.  A sweep starts
//   at a record boundary: block header, one 76-byte ingest data header per field, then the
//   run-length coded rays (iris_ray_decode.hpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "radar_input/iris_fields.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

inline constexpr int kIrisRecordBytes = 6144;
inline constexpr int kIrisRecordWords = 3072;
inline constexpr int kBlockHeaderWords = 6;
inline constexpr int kIngestDataHeaderWords = 38;
inline constexpr int kDataWordsPerRecord = kIrisRecordWords - kBlockHeaderWords;  // 3066
// Most ingest data headers one record can hold after its block header.
inline constexpr int kMaxIrisFields = kDataWordsPerRecord / kIngestDataHeaderWords;  // 80

// An IRIS file opened for reading: its bytes, read once into a buffer of the file's size,
// and a read position.  Reads past the end fail softly (false or an empty span) so that
// the ray decoder can turn them into statuses.
class IrisFile {
  public:
    IrisFile() = default;
    IrisFile(std::string name, std::vector<std::uint8_t> bytes)
        : name_(std::move(name)), bytes_(std::move(bytes)), size_(bytes_.size()) {}

    // Reads the named file into this object's buffer (whose storage is kept from file to
    // file) and rewinds.  Throws IoError when the file cannot be read.
    void load(std::string name);
    // Forgets the file; the buffer is kept for the next one (a file of no more bytes is
    // read into it without clearing it first).
    void close() {
        name_.clear();
        size_ = 0;
        pos_ = 0;
    }

    const std::string& name() const { return name_; }
    std::size_t size() const { return size_; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    void rewind() { pos_ = 0; }
    void to_end() { pos_ = size_; }
    // Moves to byte `at`, or to the end when the file is shorter.
    void seek(std::size_t at) { pos_ = std::min(at, size_); }

    // One little-endian 16-bit word; false at the end of the file.
    bool get_short(std::int16_t& w) {
        if (remaining() < 2) {
            to_end();
            return false;
        }
        w = static_cast<std::int16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // The next n bytes, or an empty span (and the position at the end) when fewer remain.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (remaining() < n) {
            to_end();
            return {};
        }
        const std::span<const std::uint8_t> b(bytes_.data() + pos_, n);
        pos_ += n;
        return b;
    }

  private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;  // the file's bytes (kept after close for the next)
    std::size_t size_ = 0;             // the file's length
    std::size_t pos_ = 0;
};

// The file ends inside a structure: the file is shorter than its layout (cut, or still
// being written).  The offset is where the structure starts.
class IrisFileEnded : public FormatError {
  public:
    using FormatError::FormatError;
};

// Opens the file named by the text without its trailing blanks, reading it into `file`.
// The run cannot go on without it: a file that cannot be read prints "Can't open <name>"
// and " Coild not open file. adios " on `out` and throws FatalStop.
void open_iris_file(IrisFile& file, const std::string& name, std::ostream& out);
void close_iris_file(IrisFile& file);
// 1 when the first word (the product header's structure id) lies outside 0..255.
int check_byte_swapping(IrisFile& file);

std::int16_t swap_short(std::int16_t v);
std::int32_t swap_long(std::int32_t v);

// The structures, each followed by its field table (iris_fields.hpp): per field the byte
// offset within the structure, the name, the member (whose type is the stored type) and
// the unit, with the stored type and the meaning beside it.  A structure longer than what
// is decoded keeps all its bytes (raw).

struct struct_header {
    std::int16_t structure_id = 0, format_version = 0;
    std::int32_t bytes_in_structure = 0;
    std::int16_t reserved = 0, flags = 0;
};
template <>
struct IrisLayout<struct_header> {  // opens most structures
    using S = struct_header;
    static constexpr StructInfo info{"structure header", 12, "", Dump::field_lines,
                                     " Structure header words\n -----------------"};
    static constexpr FieldOf<S> fields[] = {
        {0, "structure_id", &S::structure_id},                       // int16: which structure
        {2, "format_version", &S::format_version},                   // int16
        {4, "bytes_in_structure", &S::bytes_in_structure, "bytes"},  // int32: its length
        {8, "reserved", &S::reserved},                               // int16: not used
        {10, "flags", &S::flags},                                    // int16: bit 0 complete
    };
};

struct ymds_time {
    std::int32_t seconds = 0;
    std::uint16_t milliseconds = 0;  // bits 0-9 ms, upper bits flags
    std::int16_t year = 0, month = 0, day = 0;
};
template <>
struct IrisLayout<ymds_time> {  // in several structures
    using S = ymds_time;
    static constexpr StructInfo info{"time", 12};
    static constexpr FieldOf<S> fields[] = {
        {0, "seconds", &S::seconds, "s"},             // int32: seconds since midnight
        {4, "milliseconds", &S::milliseconds, "ms"},  // uint16: ms in bits 0-9, then flags
        {6, "year", &S::year},                        // int16: four digits
        {8, "month", &S::month},                      // int16: 1-12
        {10, "day", &S::day},                         // int16: day of month
    };
};

// The time with the bytes of its five integers reversed.
ymds_time swap_time_str(const ymds_time& t);

struct product_configuration {
    std::array<std::uint8_t, 320> raw{};
    struct_header hdr;
    std::int16_t product_type_code = 0;  // 15 raw data
    ymds_time ingest_sweep_input_time;
    std::int32_t maximum_range = 0;
    std::uint16_t data_type_gen = 0, data_type_input = 0;
};
template <>
struct IrisLayout<product_configuration> {  // record 1 from byte 12
    using S = product_configuration;
    static constexpr StructInfo info{"product configuration", 320, "", Dump::title_only,
                                     "prod cinfig dump under construction."};
    static constexpr FieldOf<S, struct_header, ymds_time> fields[] = {
        {0, "hdr", &S::hdr},                                           // structure header
        {12, "product_type_code", &S::product_type_code},              // int16: 15 raw data
        {32, "ingest_sweep_input_time", &S::ingest_sweep_input_time},  // time of the volume
        {124, "maximum_range", &S::maximum_range, "cm"},               // int32
        {130, "data_type_gen", &S::data_type_gen},                     // uint16
        {144, "data_type_input", &S::data_type_input},                 // uint16
    };
};

struct product_end {
    std::array<std::uint8_t, 308> raw{};
    std::string prod_site_name, hardware_name, ingest_site_name;
    std::int32_t latitude = 0, longitude = 0;
    std::int16_t height_above_ground = 0;
    std::string time_zone_name;
};
template <>
struct IrisLayout<product_end> {  // record 1 from byte 332, then 5504 bytes not read
    using S = product_end;
    static constexpr StructInfo info{"product end", 308, "", Dump::title_only,
                                     "prod end dump under constructiion "};
    static constexpr FieldOf<S> fields[] = {
        {0, "prod_site_name", TextAt<S>{&S::prod_site_name, 16}},       // 16 chars
        {74, "hardware_name", TextAt<S>{&S::hardware_name, 16}},        // 16 chars
        {90, "ingest_site_name", TextAt<S>{&S::ingest_site_name, 16}},  // 16 chars
        {108, "latitude", &S::latitude, "deg", Show::bam32},            // BAM32: of the radar
        {112, "longitude", &S::longitude, "deg", Show::bam32},          // BAM32: of the radar
        {118, "height_above_ground", &S::height_above_ground, "m"},     // int16: of the radar
        {292, "time_zone_name", TextAt<S>{&S::time_zone_name, 8}},      // 8 chars
    };
};

struct ingest_configuration {
    std::array<std::uint8_t, 480> raw{};
    std::string file_name;
    std::int16_t num_associated_files = 0;  // fields x sweeps
};
template <>
struct IrisLayout<ingest_configuration> {  // record 2 after its structure header
    using S = ingest_configuration;
    static constexpr StructInfo info{"ingest configuration", 480, "", Dump::field_lines,
                                     "Ingest Configuration: \n -------------------"};
    static constexpr FieldOf<S> fields[] = {
        {0, "file_name", TextAt<S>{&S::file_name, 80}},          // 80 chars
        {80, "num_associated_files", &S::num_associated_files},  // int16: fields x sweeps
    };
};

struct task_sched_info {
    std::array<std::uint8_t, 120> raw{};
    std::int32_t start_sec = 0, stop_sec = 0;
};
template <>
struct IrisLayout<task_sched_info> {  // the task's schedule, record 2 from byte 504
    using S = task_sched_info;
    static constexpr StructInfo info{"task scheduling information", 120, "tsk_si%",
                                     Dump::title_only,
                                     "task shed info: \ndump inder construction... "};
    static constexpr FieldOf<S> fields[] = {
        {0, "start_sec", &S::start_sec, "s"},  // int32: start of the task, of day
        {4, "stop_sec", &S::stop_sec, "s"},    // int32: its end
    };
};

struct task_dsp_info {
    std::array<std::uint8_t, 320> raw{};
    std::uint16_t major_mode = 0;
    std::uint32_t current_mask = 0, original_mask = 0;  // first words of the type masks
    std::int32_t prf = 0;
    std::uint16_t multi_prf_mode = 0;  // 0 single, 1 ratio 2:3, 2 ratio 3:4, 3 ratio 4:5
    std::int16_t sample_size = 0;
};
template <>
struct IrisLayout<task_dsp_info> {  // signal processor settings, from byte 624
    using S = task_dsp_info;
    static constexpr StructInfo info{"task DSP information", 320, "tsk_dsp%",
                                     Dump::values_next_line, "DSP Info data type masks:"};
    static constexpr FieldOf<S> fields[] = {
        {0, "major_mode", &S::major_mode},                               // uint16
        {4, "current_mask", &S::current_mask, "", Show::in_summary},     // uint32: word 0
        {28, "original_mask", &S::original_mask, "", Show::in_summary},  // uint32: word 0
        {136, "prf", &S::prf, "Hz"},                                     // int32
        {144, "multi_prf_mode", &S::multi_prf_mode},                     // uint16
        {150, "sample_size", &S::sample_size, "pulses"},                 // int16: per ray
    };
};

struct task_calib_info {
    std::array<std::uint8_t, 320> raw{};
    std::int16_t refl_slope = 0, noise_threshold = 0, sqi_threshold = 0, refl_calibration = 0;
    std::uint16_t flags = 0;  // bit 9: platform velocity removed
};
template <>
struct IrisLayout<task_calib_info> {  // calibration, from byte 944
    using S = task_calib_info;
    static constexpr StructInfo info{"task calibration information", 320, "tsk_cal%",
                                     Dump::title_only,
                                     " task calib info \n ... dump under construction...."};
    static constexpr FieldOf<S> fields[] = {
        {0, "refl_slope", &S::refl_slope},                           // int16: processor units
        {2, "noise_threshold", &S::noise_threshold, "1/16 dB"},      // int16
        {6, "sqi_threshold", &S::sqi_threshold, "1/256"},            // int16: a fraction
        {18, "refl_calibration", &S::refl_calibration, "1/16 dBZ"},  // int16: at 1 km
        {36, "flags", &S::flags},                                    // uint16: bit 9 see above
    };
};

struct task_range_info {
    std::array<std::uint8_t, 160> raw{};
    std::int32_t first_bin_range = 0, last_bin_range = 0;
    std::int16_t num_input_bins = 0, num_output_bins = 0;
    std::int32_t input_step = 0, output_step = 0;
};
template <>
struct IrisLayout<task_range_info> {  // gate ranges (1264)
    using S = task_range_info;
    static constexpr StructInfo info{"task range information", 160, "tsk_range%",
                                     Dump::values_same_line,
                                     "first and last bin range bin ranges:"};
    static constexpr FieldOf<S> fields[] = {
        {0, "first_bin_range", &S::first_bin_range, "cm", Show::in_summary},  // int32
        {4, "last_bin_range", &S::last_bin_range, "cm", Show::in_summary},    // int32
        {8, "num_input_bins", &S::num_input_bins},                            // int16
        {10, "num_output_bins", &S::num_output_bins},  // int16: gates of a ray at most
        {12, "input_step", &S::input_step, "cm"},      // int32
        {16, "output_step", &S::output_step, "cm"},    // int32: gate spacing
    };
};

// The four words that open the task scan information.
struct task_scan_words {
    std::int16_t scan_mode = 0, angular_resolution = 0, spare = 0, num_sweeps = 0;
};
template <>
struct IrisLayout<task_scan_words> {  // 1424
    using S = task_scan_words;
    static constexpr StructInfo info{"task scan information", 8, "tsk_scan%"};
    static constexpr FieldOf<S> fields[] = {
        {0, "scan_mode", &S::scan_mode},                    // int16
        {2, "angular_resolution", &S::angular_resolution},  // int16
        {4, "spare", &S::spare},                            // int16: not used
        {6, "num_sweeps", &S::num_sweeps},                  // int16: of the volume
    };
};

struct task_scan_mode_info {  // record 2, bytes 1432-1631, kept as read
    std::array<std::uint8_t, 200> raw{};
};

struct task_misc_info {
    std::array<std::uint8_t, 320> raw{};
    std::int32_t wavelength = 0;
};
template <>
struct IrisLayout<task_misc_info> {  // after 112 spare bytes at 1632: 1744
    using S = task_misc_info;
    static constexpr StructInfo info{"task miscellaneous information", 320, "tsk_misc%"};
    static constexpr FieldOf<S> fields[] = {
        {0, "wavelength", &S::wavelength, "1/100 cm"},  // int32
    };
};

struct task_end_info {
    std::array<std::uint8_t, 320> raw{};
    std::int16_t task_major_num = 0, task_minor_num = 0;
    std::string task_name;
};
template <>
struct IrisLayout<task_end_info> {  // 2064, then 3760 bytes not read
    using S = task_end_info;
    static constexpr StructInfo info{"task end information", 320, "tsk_end%"};
    static constexpr FieldOf<S> fields[] = {
        {0, "task_major_num", &S::task_major_num},       // int16
        {2, "task_minor_num", &S::task_minor_num},       // int16
        {4, "task_name", TextAt<S>{&S::task_name, 12}},  // 12 chars
    };
};

struct raw_prod_bhdr {
    std::int16_t record_number = 0, sweep_number = 0, first_ray_offset = 0, first_ray_number = 0;
    std::uint16_t flags = 0;
    std::int16_t spare = 0;
};
template <>
struct IrisLayout<raw_prod_bhdr> {  // 12 bytes opening every data record
    using S = raw_prod_bhdr;
    static constexpr StructInfo info{"raw product block header", 12, "", Dump::field_lines,
                                     " Raw product block header:\n ----------------------"};
    static constexpr FieldOf<S> fields[] = {
        {0, "record_number", &S::record_number},                 // int16: in the file
        {2, "sweep_number", &S::sweep_number},                   // int16: from 1
        {4, "first_ray_offset", &S::first_ray_offset, "words"},  // int16: first full ray
        {6, "first_ray_number", &S::first_ray_number},           // int16: of that ray
        {8, "flags", &S::flags},                                 // uint16
        {10, "spare", &S::spare},                                // int16: not used
    };
};

struct ingest_data_hdr {
    struct_header hdr;
    ymds_time sweep_start_time;
    std::int16_t sweep_number = 0, rays_per_360 = 0, first_ray_index = 0;
    std::int16_t rays_expected = 0, rays_present = 0;
    std::int16_t fixed_angle = 0;
    std::int16_t bits_per_bin = 0;  // 8 or 16; the extended-header field differs
    std::uint16_t data_type = 0;
};
template <>
struct IrisLayout<ingest_data_hdr> {  // 76 bytes per field at a sweep start
    using S = ingest_data_hdr;
    static constexpr StructInfo info{"ingest data header", 76, "", Dump::field_lines,
                                     " Ingest data header:\n --------------------"};
    static constexpr FieldOf<S, struct_header, ymds_time> fields[] = {
        {0, "hdr", &S::hdr},                                       // structure header
        {12, "sweep_start_time", &S::sweep_start_time},            // time
        {24, "sweep_number", &S::sweep_number},                    // int16: from 1
        {26, "rays_per_360", &S::rays_per_360},                    // int16
        {28, "first_ray_index", &S::first_ray_index},              // int16
        {30, "rays_expected", &S::rays_expected},                  // int16: rays of the sweep
        {32, "rays_present", &S::rays_present},                    // int16: rays written
        {34, "fixed_angle", &S::fixed_angle, "deg", Show::bam16},  // BAM16: of the sweep
        {36, "bits_per_bin", &S::bits_per_bin},                    // int16: 8 or 16
        {38, "data_type", &S::data_type, "", Show::type_name},     // uint16: the field's type
    };
};

// Record 1.
struct iris_record_1 {
    struct_header hdr;
    product_configuration config;
    product_end end;
};

// Record 2.
struct iris_record_2 {
    struct_header hdr;
    ingest_configuration ingest;
    struct_header task_hdr;
    task_sched_info sched;
    task_dsp_info dsp;
    task_calib_info calib;
    task_range_info range;
    task_scan_words scan;
    task_scan_mode_info scan_mode;
    task_misc_info misc;
    task_end_info end;
};

// Reads n bytes of a structure at the file's position, or throws IrisFileEnded naming the
// file, the structure (what) and the offset.
std::span<const std::uint8_t> take_structure(IrisFile& f, std::size_t n, const char* what);

// Reads structure S of its size and decodes it with its table; a structure that keeps its
// raw bytes gets them too.  `print` (may be null) gets the structure's dump.
template <class S>
void read_structure(IrisFile& f, S& s, bool swap, std::ostream* print) {
    const auto b = take_structure(f, IrisLayout<S>::info.bytes, IrisLayout<S>::info.what);
    if constexpr (requires { s.raw; }) std::copy(b.begin(), b.end(), s.raw.begin());
    decode_fields(b, swap ? ByteOrder::big : ByteOrder::little, s);
    if (print) print_structure(*print, s);
}

// The structure readers under their own names, and where the reader meets them.
inline constexpr auto& get_struct_hdr = read_structure<struct_header>;  // in both records
inline constexpr auto& get_product_config = read_structure<product_configuration>;  // record 1
inline constexpr auto& get_product_end = read_structure<product_end>;  // next in record 1
inline constexpr auto& get_ingest_config = read_structure<ingest_configuration>;  // record 2
inline constexpr auto& get_task_sched_info = read_structure<task_sched_info>;     // the task
inline constexpr auto& get_task_dsp_info = read_structure<task_dsp_info>;
inline constexpr auto& get_task_calib_info = read_structure<task_calib_info>;  // calibration
inline constexpr auto& get_task_range_info = read_structure<task_range_info>;  // gates: km
inline constexpr auto& get_task_misc_info = read_structure<task_misc_info>;    // wavelength
inline constexpr auto& get_task_end_info = read_structure<task_end_info>;
inline constexpr auto& get_raw_prod_bhdr = read_structure<raw_prod_bhdr>;      // each data record
inline constexpr auto& get_ingest_data_hdr = read_structure<ingest_data_hdr>;  // sweep start
// The 320-byte scan information in one piece (record 2 is read in its parts instead).
void get_task_scan_info(IrisFile& f, task_scan_words& words, task_scan_mode_info& mode, bool swap,
                        std::ostream* print);

// Reads record 1 / record 2 and skips the rest of the record.
void read_iris_record_1(IrisFile& f, bool swap, std::ostream* print, iris_record_1& rec);
void read_iris_record_2(IrisFile& f, bool swap, std::ostream* print, iris_record_2& rec);

// Reads the block header and one ingest data header per field at a sweep start.
// words_left = 3066 - 38 x fields; words_read grows by 6 + 38 x fields.  Throws
// FormatError for a field count outside 1..kMaxIrisFields or a short file.
void read_iris_sweep_start(IrisFile& f, bool swap, std::ostream* print, raw_prod_bhdr& bhdr,
                           std::span<ingest_data_hdr> headers, int num_fields, int& words_left,
                           std::int64_t& words_read);

// Reads and discards count 16-bit words; false when the file ended first.
bool skip_iris_words(IrisFile& f, std::int64_t count);

}  // namespace eyewall::radar_input
