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
// Offsets in the comments below are within the structure named.  Every structure keeps
// all its bytes (raw) and decodes the fields the reader uses.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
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
        : name_(std::move(name)), bytes_(std::move(bytes)) {}

    // Reads the named file into this object's buffer (whose storage is kept from file to
    // file) and rewinds.  Throws IoError when the file cannot be read.
    void load(std::string name);
    // Forgets the file; the buffer's storage is kept for the next one.
    void close() {
        name_.clear();
        bytes_.clear();
        pos_ = 0;
    }

    const std::string& name() const { return name_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    void rewind() { pos_ = 0; }
    void to_end() { pos_ = bytes_.size(); }
    // Moves to byte `at`, or to the end when the file is shorter.
    void seek(std::size_t at) { pos_ = std::min(at, bytes_.size()); }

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
    std::vector<std::uint8_t> bytes_;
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

struct struct_header {                    // 12 bytes
    std::int16_t structure_id = 0;        // 0
    std::int16_t format_version = 0;      // 2
    std::int32_t bytes_in_structure = 0;  // 4
    std::int16_t reserved = 0;            // 8
    std::int16_t flags = 0;               // 10
};

struct ymds_time {                   // 12 bytes
    std::int32_t seconds = 0;        // 0 seconds since midnight
    std::uint16_t milliseconds = 0;  // 4 bits 0-9 ms, upper bits flags
    std::int16_t year = 0;           // 6
    std::int16_t month = 0;          // 8
    std::int16_t day = 0;            // 10
};

// The time with the bytes of its five integers reversed.
ymds_time swap_time_str(const ymds_time& t);

struct product_configuration {  // 320 bytes
    std::array<std::uint8_t, 320> raw{};
    struct_header hdr;                   // 0
    std::int16_t product_type_code = 0;  // 12 (15 raw data)
    ymds_time ingest_sweep_input_time;   // 32
    std::int32_t maximum_range = 0;      // 124 cm
    std::uint16_t data_type_gen = 0;     // 130
    std::uint16_t data_type_input = 0;   // 144
};

struct product_end {  // 308 bytes
    std::array<std::uint8_t, 308> raw{};
    std::string prod_site_name;            // 0, 16 chars
    std::string hardware_name;             // 74, 16 chars
    std::string ingest_site_name;          // 90, 16 chars
    std::int32_t latitude = 0;             // 108 BAM32
    std::int32_t longitude = 0;            // 112 BAM32
    std::int16_t height_above_ground = 0;  // 118 m
    std::string time_zone_name;            // 292, 8 chars
};

struct ingest_configuration {  // 480 bytes
    std::array<std::uint8_t, 480> raw{};
    std::string file_name;                  // 0, 80 chars
    std::int16_t num_associated_files = 0;  // 80 fields x sweeps
};

struct task_sched_info {  // 120 bytes
    std::array<std::uint8_t, 120> raw{};
    std::int32_t start_sec = 0;  // 0
    std::int32_t stop_sec = 0;   // 4
};

struct task_dsp_info {  // 320 bytes
    std::array<std::uint8_t, 320> raw{};
    std::uint16_t major_mode = 0;      // 0
    std::uint32_t current_mask = 0;    // 4 first word of the current data type mask
    std::uint32_t original_mask = 0;   // 28 first word of the original data type mask
    std::int32_t prf = 0;              // 136 Hz
    std::uint16_t multi_prf_mode = 0;  // 144 0 single, 1 2:3, 2 3:4, 3 4:5
    std::int16_t sample_size = 0;      // 150
};

struct task_calib_info {  // 320 bytes
    std::array<std::uint8_t, 320> raw{};
    std::int16_t refl_slope = 0;        // 0
    std::int16_t noise_threshold = 0;   // 2 1/16 dB
    std::int16_t sqi_threshold = 0;     // 6 fraction x 256
    std::int16_t refl_calibration = 0;  // 18 1/16 dBZ at 1 km
    std::uint16_t flags = 0;            // 36 bit 9: platform velocity removed
};

struct task_range_info {  // 160 bytes
    std::array<std::uint8_t, 160> raw{};
    std::int32_t first_bin_range = 0;  // 0 cm
    std::int32_t last_bin_range = 0;   // 4 cm
    std::int16_t num_input_bins = 0;   // 8
    std::int16_t num_output_bins = 0;  // 10
    std::int32_t input_step = 0;       // 12 cm
    std::int32_t output_step = 0;      // 16 cm
};

struct task_scan_words {                  // 8 bytes
    std::int16_t scan_mode = 0;           // 0
    std::int16_t angular_resolution = 0;  // 2
    std::int16_t spare = 0;               // 4
    std::int16_t num_sweeps = 0;          // 6
};

struct task_scan_mode_info {  // 200 bytes
    std::array<std::uint8_t, 200> raw{};
};

struct task_misc_info {  // 320 bytes
    std::array<std::uint8_t, 320> raw{};
    std::int32_t wavelength = 0;  // 0 1/100 cm
};

struct task_end_info {  // 320 bytes
    std::array<std::uint8_t, 320> raw{};
    std::int16_t task_major_num = 0;  // 0
    std::int16_t task_minor_num = 0;  // 2
    std::string task_name;            // 4, 12 chars
};

struct raw_prod_bhdr {                  // 12 bytes
    std::int16_t record_number = 0;     // 0
    std::int16_t sweep_number = 0;      // 2
    std::int16_t first_ray_offset = 0;  // 4
    std::int16_t first_ray_number = 0;  // 6
    std::uint16_t flags = 0;            // 8
    std::int16_t spare = 0;             // 10
};

struct ingest_data_hdr {               // 76 bytes
    struct_header hdr;                 // 0
    ymds_time sweep_start_time;        // 12
    std::int16_t sweep_number = 0;     // 24
    std::int16_t rays_per_360 = 0;     // 26
    std::int16_t first_ray_index = 0;  // 28
    std::int16_t rays_expected = 0;    // 30
    std::int16_t rays_present = 0;     // 32
    std::int16_t fixed_angle = 0;      // 34 BAM16
    std::int16_t bits_per_bin = 0;     // 36 (8 or 16; the extended-header field differs)
    std::uint16_t data_type = 0;       // 38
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

// Structure decoders over bytes already read (swap: the fields are byte-reversed).
struct_header decode_struct_header(std::span<const std::uint8_t> b, bool swap);
ymds_time decode_time(std::span<const std::uint8_t> b, bool swap);
raw_prod_bhdr decode_raw_prod_bhdr(std::span<const std::uint8_t> b, bool swap);
ingest_data_hdr decode_ingest_data_hdr(std::span<const std::uint8_t> b, bool swap);

// Structure readers: read one structure of its size.  A file that ends inside it throws
// IrisFileEnded naming the file, the structure and the offset.  `print` (may be null) gets
// the dump of the structure.
void get_struct_hdr(IrisFile& f, struct_header& s, bool swap, std::ostream* print);
void get_product_config(IrisFile& f, product_configuration& s, bool swap, std::ostream* print);
void get_product_end(IrisFile& f, product_end& s, bool swap, std::ostream* print);
void get_ingest_config(IrisFile& f, ingest_configuration& s, bool swap, std::ostream* print);
void get_task_sched_info(IrisFile& f, task_sched_info& s, bool swap, std::ostream* print);
void get_task_dsp_info(IrisFile& f, task_dsp_info& s, bool swap, std::ostream* print);
void get_task_calib_info(IrisFile& f, task_calib_info& s, bool swap, std::ostream* print);
void get_task_range_info(IrisFile& f, task_range_info& s, bool swap, std::ostream* print);
// The 320-byte scan information in one piece (record 2 is read in its parts instead).
void get_task_scan_info(IrisFile& f, task_scan_words& words, task_scan_mode_info& mode, bool swap,
                        std::ostream* print);
void get_task_misc_info(IrisFile& f, task_misc_info& s, bool swap, std::ostream* print);
void get_task_end_info(IrisFile& f, task_end_info& s, bool swap, std::ostream* print);
void get_raw_prod_bhdr(IrisFile& f, raw_prod_bhdr& s, bool swap, std::ostream* print);
void get_ingest_data_hdr(IrisFile& f, ingest_data_hdr& s, bool swap, std::ostream* print);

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
