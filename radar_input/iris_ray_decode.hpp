// Run-length decoding of the rays of an IRIS raw file and conversion of the stored values.
//
// A coded ray is a sequence of 16-bit control words and runs:
//   1               end of ray (as the first word: an empty ray)
//   c >= 3          c zero words
//   c < 0           a literal run of c + 32768 words that follow
//   0 or 2          nothing (as the first word: end of data / not a ray)
// The first six decoded words are the ray header (start azimuth, start elevation, end
// azimuth, end elevation, gate count, seconds since sweep start), whichever runs carry
// them; the rest are the field's data, one gate per word (16 bits per bin) or two gates
// per word (8 bits per bin, gate 2k-1 in the word's first byte, the low byte).  A ray may
// run on into the next 6144-byte record, whose 12-byte block header is then skipped.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "radar_input/iris_structures.hpp"
#include "radar_input/iris_tdr_header.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

inline constexpr int kRayBufferWords = 2000;  // decoded data words of one ray

// get_ray statuses.
inline constexpr int kGetRayOk = 1;
inline constexpr int kGetRayEmpty = -1;
inline constexpr int kGetRayLost = -2;       // first control word 2 or more
inline constexpr int kGetRayEndOfData = -3;  // first control word 0
inline constexpr int kGetRayNoHeader = -4;   // ray ended before its six header words
inline constexpr int kGetRayEndOfFile = -5;  // a word could not be read
inline constexpr int kGetRayTooLong = -6;    // more than kRayBufferWords data words

struct ray_header {
    std::int16_t start_az = 0;       // BAM16
    std::int16_t start_el = 0;       // BAM16
    std::int16_t end_az = 0;         // BAM16
    std::int16_t end_el = 0;         // BAM16
    std::int16_t num_bins = 0;       // gate count
    std::uint16_t time_seconds = 0;  // seconds since sweep start
};

// The two running counters: words left in the current record (L, 3066 after a block
// header) and words read since the start of the file (T).
struct RayCounters {
    int words_left = 0;
    std::int64_t words_read = 0;
};

// The decoded data words of one ray (header words not included).
struct DecodedRay {
    std::array<std::int16_t, kRayBufferWords> words{};
    int count = 0;
    std::array<float, 2 * kRayBufferWords> values;  // converted gates (scratch)
    // Conversions of all 256 one-byte values, per data type and scale met so far.
    struct ByteTable {
        int type = -1;
        double scale = 0;
        std::array<float, 256> value;
    };
    std::array<ByteTable, 16> byte_tables;
    int tables_used = 0;
};

// One 16-bit word from the file: 1, or -1 when two bytes could not be read.
inline int get_short(std::int16_t& w, IrisFile& f) {
    return f.get_short(w) ? 1 : -1;
}

// Builds a ray header from six words.
void load_ray_hdr(std::span<const std::int16_t, 6> words, ray_header& hdr, bool swap,
                  std::ostream* print);
// Reads a 12-byte ray header directly from the file; 1, or -1 when it could not be read.
int get_ray_hdr(IrisFile& f, ray_header& hdr, bool swap, std::ostream* print);

// A stretch of a field's data words as a kept field records it: a literal run, whose
// words are in the store, or a run of zero words (no data), which is not stored.
struct KeptRun {
    std::int32_t words = 0;
    bool literal = false;
};

// Converts one stored value (taken as unsigned: 0..255 for one byte, 0..65535 for two).
void iris_word_to_float(std::int32_t stored, float& value, int data_type, int& status,
                        double scale);

// Converts word_count decoded words into values (two per word for 8 bits per bin, one
// for 16).  At most values.size() gates are written; gates up to gate_count that the words
// do not cover are -999.0.
void expand_ray(std::span<const std::int16_t> words, std::span<float> values, int word_count,
                int gate_count, int bits_per_bin, int data_type, double scale, int& status);

// Prints the data type's name and a new line; unknown codes print "Unknown data type N"
// and set status -1.
void print_iris_data_type(std::ostream& os, int data_type, int& status);
// Name and description of a data type code ("" when it has none).
const char* iris_data_type_name(int data_type);
const char* iris_data_type_description(int data_type);

// Gates of one ray of all fields.
struct RayGates {
    std::span<float> dbz, vel, width;  // kMaxGates each
};

// A store of decoded words that rays are decoded straight into: the literal words in use,
// then room for one more field of a ray, and the runs of the fields kept.
class KeptWords {
  public:
    // Forgets the words and runs in use; the storage is kept.
    void clear() {
        used_ = 0;
        runs_.clear();
    }
    std::size_t used() const { return used_; }
    std::span<const std::int16_t> words() const { return {store_.data(), used_}; }
    std::vector<KeptRun>& runs() { return runs_; }
    const std::vector<KeptRun>& runs() const { return runs_; }
    // Where the next field's words are decoded: room for kRayBufferWords words.
    std::int16_t* room() {
        if (store_.size() < used_ + kRayBufferWords) {
            store_.resize(std::max(2 * store_.size(), used_ + kRayBufferWords));
        }
        return store_.data() + used_;
    }
    // Takes n words written at room() into use.
    void commit(std::size_t n) { used_ += n; }

  private:
    std::vector<std::int16_t> store_;  // its size is the room made so far
    std::size_t used_ = 0;
    std::vector<KeptRun> runs_;
};

// The coded data being read ray by ray: the file, the block header of its current record,
// the running counters L and T, the decode buffer, and where messages go (the print flag
// adds the field trace).  The caller owns all of it; one stream serves a whole file.
// kept_words: when given, the wanted types are not converted: their words are decoded
// straight into it (TdrRay::kept says where), for convert_kept_field.
struct IrisRayStream {
    IrisFile& file;
    raw_prod_bhdr& bhdr;
    RayCounters& counters;
    DecodedRay& scratch;
    std::ostream& out;
    bool swap = false;
    bool print = false;
    KeptWords* kept_words = nullptr;
};

// Where get_ray puts the data words of a ray.  Without keep only the ray header is
// decoded: the data words are passed over (the scratch's count still counts them).
// Otherwise the words go to the stream's scratch, or to `into` when given (room for
// kRayBufferWords words).  With `runs` (and `into`) only the literal data words go to
// `into`, one after another, and the data's runs are appended to `runs` (neighbours of
// one kind joined): the zero words are not written.
struct RayWordsTo {
    bool keep = true;
    std::int16_t* into = nullptr;
    std::vector<KeptRun>* runs = nullptr;
};

// Decodes the next coded ray of the stream: its header into hdr, its data words as `to`
// says.  Messages (alignment warnings, "Lost?", end of data, too long) go to the stream's
// out; the print flag adds the header's trace.  Returns one of the kGetRay statuses.
int get_ray(IrisRayStream& stream, ray_header& hdr, const RayWordsTo& to = {});

// The decoded words of one wanted field of a ray in a store of kept words: where its
// literal words start, its runs (the data words in order; those beyond them are 0), the
// field's type, bits per bin and gate count.  With runs -1 (fields of other than 16 bits
// per bin) all its words are stored, zeros included, from offset on.
struct KeptField {
    std::size_t offset = 0;
    std::size_t first_run = 0;
    int runs = 0;
    int type = 0;
    int bits = 0;
    int bins = 0;
    bool present = false;
};

// The fields of the sweep, the same for each of its rays: their ingest data headers in file
// order, how many a ray holds, the Nyquist velocity that scales 1-byte velocities and
// widths, the data types wanted in the reflectivity, velocity and width gates
// (`rvp8_data_flags`), and the wavelength that scales 1-byte KDP.  A type whose scale the
// file does not give (0) is missing in every gate.
struct TdrSweepFields {
    std::span<const ingest_data_hdr> headers;
    int num_fields = 0;  // used up to headers.size()
    double nyquist = 0.0;
    std::array<std::int32_t, 3> wanted = rvp8_data_flags{}.wanted;
    double wavelength_cm = 0.0;  // scales 1-byte KDP
};

// What one ray of all fields gives: the ray header (that of the last field read; gate
// count 0 for an empty ray), the extended header (field type 0 with gate count 1;
// xhdr_loaded set when one came), the gates of the wanted types written into `gates` (the
// first written[k] gates of array k; the others are not touched), and get_ray's status
// when a field could not be decoded.
// (The reader reuses its entries: a member added here is also reset in its clear_for_read.)
struct TdrRay {
    ray_header hdr;
    tdr_ext_header xhdr;
    bool xhdr_loaded = false;
    RayGates gates;
    std::array<int, 3> written{};
    std::array<KeptField, 3> kept{};  // with a stream that keeps words, instead of `gates`
    int failed_status = 0;            // set only when the ray fails
};

// Reads one ray of every field of the sweep into `ray`, converting the wanted types only
// (every type with the print flag, for its min and max line).  Returns 1, or -1 after a
// get_ray failure (message "Crap! get_ray error ..." on the stream's out;
// ray.failed_status receives get_ray's status).
int read_iris_tdr_ray(IrisRayStream& stream, const TdrSweepFields& sweep, TdrRay& ray);

// Converts a field whose words read_iris_tdr_ray kept in `store`: its first
// min(gate count, dest.size()) gates into dest, the same values as the conversion of its
// decoded words; returns how many (0 when the field is not present).  The rest of dest is
// not touched.  `tables` provides the one-byte tables.
int convert_kept_field(const KeptWords& store, const KeptField& field, const TdrSweepFields& sweep,
                       DecodedRay& tables, std::span<float> dest);

}  // namespace eyewall::radar_input
