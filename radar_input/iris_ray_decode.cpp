#include "radar_input/iris_ray_decode.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "foundation/byte_io.hpp"

namespace eyewall::radar_input {

namespace {

struct TypeText {
    const char* name;
    const char* description;
};

// Names as the ingest data header dump prints them, descriptions as the data-flag
// listing prints them; "" where the type has none.
constexpr std::array<TypeText, 35> kTypes{{
    {"DB_XHDR ", "DB_XHDR  Extended Headers "},
    {"DB_DBT ", "DB_DBT  Total power  1 byte "},
    {"DB_DBZ ", "DB_DBZ  Reflectivity  1 byte "},
    {"DB_VEL ", "DB_VEL  Velocity  1 byte "},
    {"DB_WIDTH ", "DB_WIDTH  Width  1 byte "},
    {"DB_ZDR ", "DB_ZDR  Differential reflectivity  1 byte "},
    {"", ""},
    {"DB_DBZC ", "DB_DBZC  Corrected reflectivity  1 byte "},
    {"DB_DBT2 ", "DB_DBT2  Total power  2 byte "},
    {"DB_DBZ2 ", "DB_DBZ2  Reflectivity  2 byte "},
    {"DB_VEL2 ", "DB_VEL2  Velocity  2 byte "},
    {"DB_WIDTH2 ", "DB_WIDTH2  Width  2 byte "},
    {"DB_ZDR2 ", "DB_ZDR2  Differential reflectivity  2 byte "},
    {"DB_RAINRATE2", "DB_RAINRATE2  Rainfall rate  2 byte "},
    {"DB_KDP ", "DB_KDP  KDP Differential phase   1 byte "},
    {"DB_KDP2 ", "DB_KDP2  KDP  Differential phase   2 byte "},
    {"DB_PHIDP ", "DB_PHIDP  PhiDP Differential phase   1 byte "},
    {"DB_VELC ", "DB_VELC  Corrected velocity  1 byte "},
    {"DB_SQI ", "DB_SQI  SQI  1 byte "},
    {"DB_RHOHV ", "DB_RHOHV  RhoHV  1 byte "},
    {"", "DB_RHOHV2  RhoHV  2 byte "},
    {"DB_DBZC2 ", "DB_DBZC2  Corrected Reflectivity  2 byte "},
    {"DB_VELC2 ", "DB_VELC2  Corrected velocity  2 byte "},
    {"DB_SQI2 ", "DB_SQI2  SQI  2 byte "},
    {"", "DB_PHIDP2  PhiDP  Differential phase   2 byte "},
    {"", "DB_LDRH  LDR xmt H, rcv V  1 byte "},
    {"", "DB_LDRH2  LDR xmt H, rcv V  2 byte "},
    {"", "DB_LDRV  LDR xmt V, rcv H  1 byte "},
    {"", "DB_LDRV2  LDR xmt V, rcv H  2 byte "},
    {"", "type 29 not yet specifies"},
    {"", "type 30 not yet specifies"},
    {"", "type 31 not yet specifies"},
    {"", ""},
    {"", "DB_VIL2  Linear liquid .001 mm 2 byte "},
    {"", ""},
}};

std::string printf_line(const char* fmt, long a, long b, long c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Copies the little-endian 16-bit words of b into dest (reversed with swap).
void copy_words(std::span<const std::uint8_t> b, std::int16_t* dest, bool swap) {
    const std::size_t n = b.size() / 2;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(dest, b.data(), 2 * n);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            dest[i] = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
        }
    }
    if (swap) {
        for (std::size_t i = 0; i < n; ++i) dest[i] = swap_short(dest[i]);
    }
}

// Reads the words of one ray, passing record boundaries as they come.
class WordSource {
  public:
    WordSource(IrisFile& f, raw_prod_bhdr& bhdr, bool swap, RayCounters& c, std::ostream& out)
        : f_(f), bhdr_(bhdr), swap_(swap), c_(c), out_(out) {}

    // One word; false when the file ended.
    bool word(std::int16_t& w, int place) {
        if (c_.words_left <= 0 && !pass_boundary(place)) return false;
        if (!f_.get_short(w)) return false;
        if (swap_) w = swap_short(w);
        --c_.words_left;
        ++c_.words_read;
        return true;
    }

    // n words into dest (dest may be null: the words are dropped).
    bool words(std::int16_t* dest, int n, int place) {
        while (n > 0) {
            if (c_.words_left <= 0 && !pass_boundary(place)) return false;
            const int k = std::min(n, c_.words_left);
            // The run's bytes are checked once, then copied word by word.
            const auto b = f_.take(static_cast<std::size_t>(k) * 2);
            if (b.size() != static_cast<std::size_t>(k) * 2) return false;  // the file ends
            if (dest) {
                copy_words(b, dest, swap_);
                dest += k;
            }
            c_.words_left -= k;
            c_.words_read += k;
            n -= k;
        }
        return true;
    }

  private:
    bool pass_boundary(int place) {
        const std::int64_t t = c_.words_read;
        const std::int64_t q = t / kIrisRecordWords;
        const std::int64_t r = t - kIrisRecordWords * q;
        if (r != 0) {
            if (place == 1) {
                out_ << printf_line(" Damn #1 . not aligned! nrec: %ld remainder = %ld\n", q, r);
            } else if (place == 4) {
                out_ << printf_line(
                    " Damn # 4. not aligned! nrec: %ld remainder = %ld total read = %ld \n", q, r,
                    static_cast<long>(t));
            } else {
                out_ << " Damn # " << place << "."
                     << printf_line(" not aligned! nrec: %ld remainder = %ld\n", q, r);
            }
        }
        auto b = f_.take(12);
        if (b.size() != 12) return false;
        bhdr_ = decode_structure<raw_prod_bhdr>(b, swap_);
        c_.words_left = kDataWordsPerRecord;
        c_.words_read += kBlockHeaderWords;
        return true;
    }

    IrisFile& f_;
    raw_prod_bhdr& bhdr_;
    bool swap_;
    RayCounters& c_;
    std::ostream& out_;
};

}  // namespace

void load_ray_hdr(std::span<const std::int16_t, 6> w, ray_header& hdr, bool swap,
                  std::ostream* print) {
    auto s = [swap](std::int16_t v) { return swap ? swap_short(v) : v; };
    hdr.start_az = s(w[0]);
    hdr.start_el = s(w[1]);
    hdr.end_az = s(w[2]);
    hdr.end_el = s(w[3]);
    hdr.num_bins = s(w[4]);
    hdr.time_seconds = static_cast<std::uint16_t>(s(w[5]));
    if (print) {
        *print << " Ray header: az " << hdr.start_az << " " << hdr.end_az << " el " << hdr.start_el
               << " " << hdr.end_el << " bins " << hdr.num_bins << " sec " << hdr.time_seconds
               << "\n";
    }
}

int get_ray_hdr(IrisFile& f, ray_header& hdr, bool swap, std::ostream* print) {
    std::array<std::int16_t, 6> w{};
    for (auto& x : w) {
        if (!f.get_short(x)) return -1;
    }
    load_ray_hdr(w, hdr, swap, print);
    return 1;
}

namespace {

// The decoding of one coded ray of a stream: the header words gathered so far, where the
// data words go (RayWordsTo) and the runs recorded.
class RayDecoder {
  public:
    RayDecoder(IrisRayStream& stream, const RayWordsTo& to)
        : src_(stream.file, stream.bhdr, stream.swap, stream.counters, stream.out),
          counters_(stream.counters),
          out_(stream.out),
          ray_(stream.scratch),
          words_(to.keep ? (to.into != nullptr ? to.into : stream.scratch.words.data())
                         : nullptr),
          // With runs: literal words one after another at words_, the runs recorded.
          runs_(words_ != nullptr && to.into != nullptr ? to.runs : nullptr),
          first_run_(runs_ != nullptr ? runs_->size() : 0) {}

    int decode(ray_header& hdr, bool print) {
        ray_.count = 0;
        std::int16_t c = 0;
        if (const int st = first_control_word(c); st != kGetRayOk) return st;
        int st = literal(c + 32768, true);
        // The control words that follow: place 5 after the first run, 7 later.
        for (int place = 5; st == kGetRayOk; place = 7) {
            if (!src_.word(c, place)) return kGetRayEndOfFile;
            if (c == 1) break;
            if (c >= 3) {
                st = zeros(c);
            } else if (c < 0) {
                st = literal(c + 32768, false);
            }
        }
        if (st != kGetRayOk) return st;
        if (head_count_ < 6) {
            out_ << " Ray ended inside its header.\n";
            return kGetRayNoHeader;
        }
        load_ray_hdr(head_, hdr, false, print ? &out_ : nullptr);
        return kGetRayOk;
    }

  private:
    // The ray's first control word, which must start a literal run.
    int first_control_word(std::int16_t& c) {
        if (!src_.word(c, 1)) return kGetRayEndOfFile;
        if (c == 1) return kGetRayEmpty;
        if (c == 0) {
            out_ << " First word is 0. We must be done.\n";
            return kGetRayEndOfData;
        }
        if (c > 0) {  // 2 (a literal run that cannot be) or 3 and more
            out_ << printf_line(" Lost? n_data = %ld, nrem = %ld\n", c, counters_.words_left);
            return kGetRayLost;
        }
        return kGetRayOk;
    }

    int too_long(long wanted) {
        out_ << printf_line(" Ray too long: %ld data words, the buffer holds %ld\n", wanted,
                            kRayBufferWords);
        return kGetRayTooLong;
    }

    void note_run(int m, bool literal) {
        if (runs_->size() > first_run_ && runs_->back().literal == literal) {
            runs_->back().words += m;
        } else {
            runs_->push_back(KeptRun{m, literal});
        }
    }

    // A literal run of m words: first the header words still missing, then data.  The
    // places name where a record boundary was passed, for the alignment warning: in the
    // first run 2 (before the header), 3 (inside it), 4 (in the data); 6 in later runs.
    int literal(int m, bool first) {
        const int h = std::min(m, 6 - head_count_);
        if (h > 0) {
            if (!src_.words(head_.data() + head_count_, 1, first ? 2 : 6) ||
                !src_.words(head_.data() + head_count_ + 1, h - 1, first ? 3 : 6)) {
                return kGetRayEndOfFile;
            }
            head_count_ += h;
            m -= h;
        }
        if (m <= 0) return kGetRayOk;
        if (ray_.count + m > kRayBufferWords) return too_long(long(ray_.count) + m);
        std::int16_t* at = nullptr;
        if (words_ != nullptr) at = words_ + (runs_ != nullptr ? literal_words_ : ray_.count);
        if (!src_.words(at, m, first ? 4 : 6)) return kGetRayEndOfFile;
        if (runs_ != nullptr) {
            note_run(m, true);
            literal_words_ += m;
        }
        ray_.count += m;
        return kGetRayOk;
    }

    // A run of m zero words.
    int zeros(int m) {
        const int h = std::min(m, 6 - head_count_);
        for (int i = 0; i < h; ++i) head_[head_count_++] = 0;
        m -= h;
        if (m <= 0) return kGetRayOk;
        if (ray_.count + m > kRayBufferWords) return too_long(long(ray_.count) + m);
        if (runs_ != nullptr) {
            note_run(m, false);
        } else if (words_ != nullptr) {
            std::fill_n(words_ + ray_.count, m, std::int16_t{0});
        }
        ray_.count += m;
        return kGetRayOk;
    }

    WordSource src_;
    RayCounters& counters_;
    std::ostream& out_;
    DecodedRay& ray_;
    std::int16_t* const words_;
    std::vector<KeptRun>* const runs_;
    const std::size_t first_run_;
    int literal_words_ = 0;
    std::array<std::int16_t, 6> head_{};
    int head_count_ = 0;  // header words decoded so far
};

}  // namespace

int get_ray(IrisRayStream& stream, ray_header& hdr, const RayWordsTo& to) {
    return RayDecoder(stream, to).decode(hdr, stream.print);
}

void iris_word_to_float(std::int32_t stored, float& value, int type, int& status, double scale) {
    value = kMissing;
    status = 0;
    const double n = stored;
    switch (type) {
        case 12:
        case 13:
        case 15:
        case 21:
        case 22:  // kept, not converted
            return;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 14:
        case 16:
        case 17:
        case 18:
        case 19:
        case 23:
            break;
        default:
            status = -1;  // unknown type (0, 6, 20, 24 and above)
            return;
    }
    if (stored == 0) {
        status = -2;
        return;
    }
    if ((stored == 255 && (type == 14 || (type >= 16 && type <= 19))) ||
        (stored == 65535 && type == 23)) {
        status = -3;
        return;
    }
    double v = 0;
    switch (type) {
        case 1:
        case 2:
        case 7:
            v = (n - 64.0) / 2.0;
            break;
        case 3:
            v = (n - 128.0) * scale / 127.0;
            break;
        case 4:
            v = n * scale / 256.0;
            break;
        case 5:
            v = (n - 128.0) / 16.0;
            break;
        case 8:
        case 9:
        case 10:
            v = 0.01 * (n - 32768.0);
            break;
        case 11:
            v = 0.01 * n;
            break;
        case 14:
            if (stored > 128) {
                v = 0.25 * std::pow(600.0, (n - 129.0) / 126.0) / scale;
            } else if (stored < 128) {
                v = -0.25 * std::pow(600.0, (127.0 - n) / 126.0) / scale;
            } else {
                v = 0.0;
            }
            break;
        case 16:
            v = 180.0 * (n - 1.0) / 254.0;
            break;
        case 17:
            v = 75.0 * (n - 128.0) / 127.0;
            break;
        case 18:
        case 19:
            v = std::sqrt((n - 1.0) / 253.0);
            break;
        case 23:
            v = std::sqrt((n - 1.0) / 65533.0);
            break;
        default:
            break;
    }
    value = static_cast<float>(v);
}

void expand_ray(std::span<const std::int16_t> words, std::span<float> values, int word_count,
                int gate_count, int bits_per_bin, int data_type, double scale, int& status) {
    status = 0;
    if (data_type == 0) {
        status = -4;
        return;
    }
    int st = 0;
    const int nw = std::clamp(word_count, 0, static_cast<int>(words.size()));
    const std::size_t limit =
        std::min(values.size(), static_cast<std::size_t>(std::max(gate_count, 0)));
    std::size_t g = 0;
    if (bits_per_bin == 8) {
        for (int k = 0; k < nw && g < limit; ++k) {
            const auto u = static_cast<std::uint16_t>(words[k]);
            iris_word_to_float(u & 0xFF, values[g++], data_type, st, scale);  // gate 2k-1
            if (g < limit) iris_word_to_float(u >> 8, values[g++], data_type, st, scale);
        }
    } else if (bits_per_bin == 16) {
        for (int k = 0; k < nw && g < limit; ++k) {
            iris_word_to_float(static_cast<std::uint16_t>(words[k]), values[g++], data_type, st,
                               scale);
        }
    }  // any other bit count converts nothing
    for (; g < limit; ++g) values[g] = kMissing;
}

const char* iris_data_type_name(int t) {
    return (t >= 0 && t < static_cast<int>(kTypes.size())) ? kTypes[t].name : "";
}

const char* iris_data_type_description(int t) {
    return (t >= 0 && t < static_cast<int>(kTypes.size())) ? kTypes[t].description : "";
}

void print_iris_data_type(std::ostream& os, int data_type, int& status) {
    status = 0;
    const char* name = iris_data_type_name(data_type);
    if (*name == '\0') {
        os << "Unknown data type " << data_type << " \n";
        status = -1;
        return;
    }
    os << name << "\n";
}

namespace {

// The conversion table of all 256 one-byte values of a type and scale, made once per
// type and scale met; values at or below the missing value are the missing value.
const std::array<float, 256>& byte_table(DecodedRay& s, int type, double scale) {
    for (int k = 0; k < s.tables_used; ++k) {
        if (s.byte_tables[k].type == type && s.byte_tables[k].scale == scale) {
            return s.byte_tables[k].value;
        }
    }
    const int slot = s.tables_used < static_cast<int>(s.byte_tables.size())
                         ? s.tables_used++
                         : static_cast<int>(s.byte_tables.size()) - 1;
    DecodedRay::ByteTable& t = s.byte_tables[slot];
    int st = 0;
    for (int n = 0; n < 256; ++n) {
        iris_word_to_float(n, t.value[n], type, st, scale);
        t.value[n] = std::max(t.value[n], kMissing);
    }
    t.type = type;
    t.scale = scale;
    return t.value;
}

// The 2-byte conversions 0.01 x (N - offset) of iris_word_to_float, in the same double
// arithmetic: 0 is no data.
void convert_hundredths(const std::int16_t* words, int n, double offset, float* dest) {
    for (int g = 0; g < n; ++g) {
        const auto u = static_cast<std::uint16_t>(words[g]);
        dest[g] = u == 0 ? kMissing : static_cast<float>(0.01 * (static_cast<double>(u) - offset));
    }
}

// Converts up to `limit` one-byte gates of nw words through the table (two a word, the
// word's first byte first); returns how many, 2 nw at most.
int convert_bytes(const std::array<float, 256>& table, const std::int16_t* words, int nw,
                  float* out, int limit) {
    const int pairs = std::min(nw, limit / 2);
    for (int k = 0; k < pairs; ++k) {
        const auto u = static_cast<std::uint16_t>(words[k]);
        out[2 * k] = table[u & 0xFF];  // gate 2k-1: the word's first byte
        out[2 * k + 1] = table[u >> 8];
    }
    int g = 2 * pairs;
    if (g < limit && pairs < nw) out[g++] = table[static_cast<std::uint16_t>(words[pairs]) & 0xFF];
    return g;
}

// Converts the first `ngates` gates of a field's decoded words into dest, exactly as
// expand_ray and iris_word_to_float do gate by gate (values at or below the missing value
// stored as the missing value).  The run's words were checked whole: each field is one
// loop over its gates.
void convert_gates(DecodedRay& s, std::span<const std::int16_t> field_words, std::span<float> dest,
                   int ngates, int bits, int type, double scale) {
    const int limit = std::clamp(ngates, 0, static_cast<int>(dest.size()));
    float* out = dest.data();
    const std::int16_t* words = field_words.data();
    const int nw = static_cast<int>(field_words.size());
    int g = 0;
    if (bits == 8) {
        g = convert_bytes(byte_table(s, type, scale), words, nw, out, limit);
    } else if (bits == 16) {
        g = std::min(nw, limit);
        if (type == 8 || type == 9 || type == 10) {
            convert_hundredths(words, g, 32768.0, out);
        } else if (type == 11) {
            convert_hundredths(words, g, 0.0, out);
        } else {
            int st = 0;
            for (int k = 0; k < g; ++k) {
                iris_word_to_float(static_cast<std::uint16_t>(words[k]), out[k], type, st, scale);
                out[k] = std::max(out[k], kMissing);
            }
        }
    }  // any other bit count converts nothing
    std::fill(out + g, out + limit, kMissing);
}

// The scale of a type's conversion: the Nyquist velocity for 1-byte velocity and width
// (m/s), the wavelength in cm for 1-byte KDP (degrees per km), 1 otherwise; 0 when the
// file does not give the value the type needs.
double scale_of(int type, const TdrSweepFields& sweep) {
    if (type == 3 || type == 4) return sweep.nyquist > 0.0 ? sweep.nyquist : 0.0;
    if (type == 14) return sweep.wavelength_cm > 0.0 ? sweep.wavelength_cm : 0.0;
    return 1.0;
}

// The words of a field of `bins` gates: (bins + 1) / 2 for 8 bits per bin, else bins, at
// most a ray buffer's.
int word_count_of(int bits, int bins) {
    return std::min(bits == 8 ? (bins + 1) / 2 : bins, kRayBufferWords);
}

// The decoded words of a field, those the ray did not carry set to 0 (no data).
std::span<const std::int16_t> field_words(DecodedRay& s, int bits, int bins) {
    const int n = word_count_of(bits, bins);
    if (n > s.count) std::fill(s.words.begin() + std::max(s.count, 0), s.words.begin() + n, 0);
    return std::span<const std::int16_t>(s.words.data(), std::max(n, 0));
}

// Converts a field's words into dest: its first min(bins, dest.size()) gates, which it
// returns.  `s` provides the one-byte tables.
int convert_words(DecodedRay& s, std::span<const std::int16_t> words, int type, int bits, int bins,
                  const TdrSweepFields& sweep, std::span<float> dest) {
    const int ngates = std::clamp(bins, 0, static_cast<int>(dest.size()));
    const double scale = scale_of(type, sweep);
    if (scale == 0.0) {
        // The file lacks what scales this type (a Nyquist velocity, a wavelength): its
        // values are missing.
        std::fill_n(dest.begin(), ngates, kMissing);
    } else {
        convert_gates(s, words, dest, ngates, bits, type, scale);
    }
    return ngates;
}

// The wanted array (0 dbz, 1 velocity, 2 width) a type goes to, or -1.
int wanted_slot(int type, const TdrSweepFields& sweep) {
    for (int k = 0; k < 3; ++k) {
        if (type == sweep.wanted[k]) return k;
    }
    return -1;
}

void print_min_max(std::ostream& out, int type, int bins, std::span<const float> values) {
    if (bins <= 0) {
        out << "Ray is empty \n";
        return;
    }
    float lo = 9999.9f, hi = -9999.9f;
    for (float v : values) {
        if (v > kMissing) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    char buf[120];
    std::snprintf(buf, sizeof buf, "Ray data type %d min: %f max: %f \n", type,
                  static_cast<double>(lo), static_cast<double>(hi));
    out << buf;
}

// The ray's extended header, from the words of its field of type 0.
void load_extended_header(IrisRayStream& stream, TdrRay& ray) {
    const DecodedRay& scratch = stream.scratch;
    if (stream.print) stream.out << "Loading TDR hdr \n";
    load_TDR_hdr(std::span<const std::int16_t>(scratch.words.data(), scratch.count), ray.xhdr,
                 stream.swap, stream.print ? &stream.out : nullptr);
    ray.xhdr_loaded = true;
}

// A field read with the print flag: converted, copied into its wanted array if it has one,
// and its least and greatest values printed.
void print_field(IrisRayStream& stream, const TdrSweepFields& sweep, int type, int bits, int bins,
                 int slot, std::span<float> wanted, TdrRay& ray) {
    DecodedRay& scratch = stream.scratch;
    const int n = convert_words(scratch, field_words(scratch, bits, bins), type, bits, bins, sweep,
                                std::span<float>(scratch.values));
    if (slot >= 0) {
        ray.written[slot] = std::min<int>(n, static_cast<int>(wanted.size()));
        std::copy_n(scratch.values.begin(), ray.written[slot], wanted.begin());
    }
    print_min_max(stream.out, type, bins, std::span<const float>(scratch.values.data(), n));
}

// A one-byte field decoded into the store at `into`, kept for later as decoded: the words
// the ray did not carry are 0 (no data).
void keep_decoded(IrisRayStream& stream, int type, int bits, int bins, int slot, std::int16_t* into,
                  TdrRay& ray) {
    const int n = std::max(word_count_of(bits, bins), 0);
    const int count = stream.scratch.count;
    if (n > count) std::fill(into + std::max(count, 0), into + n, 0);
    KeptWords& store = *stream.kept_words;
    ray.kept[slot] = KeptField{store.used(), 0, -1, type, bits, bins, true};
    store.commit(static_cast<std::size_t>(n));
}

// A two-byte field kept for later: its literal words and its runs from first_run (the
// words beyond them are 0); an empty ray keeps no run.
void keep_runs(IrisRayStream& stream, int type, int bits, int bins, int slot, std::size_t first_run,
               bool empty, TdrRay& ray) {
    KeptWords& store = *stream.kept_words;
    std::vector<KeptRun>& runs = store.runs();
    if (empty) runs.resize(first_run);
    std::size_t literal = 0;
    for (std::size_t r = first_run; r < runs.size(); ++r) {
        if (runs[r].literal) literal += static_cast<std::size_t>(runs[r].words);
    }
    ray.kept[slot] = KeptField{
        store.used(), first_run, static_cast<int>(runs.size() - first_run), type, bits, bins, true};
    store.commit(literal);
}

}  // namespace

int read_iris_tdr_ray(IrisRayStream& stream, const TdrSweepFields& sweep, TdrRay& ray) {
    DecodedRay& scratch = stream.scratch;
    std::ostream& out = stream.out;
    const bool print = stream.print;
    const std::span<const ingest_data_hdr> headers = sweep.headers;
    ray_header& rhdr = ray.hdr;
    const std::array<std::span<float>, 3> gates = {ray.gates.dbz, ray.gates.vel, ray.gates.width};
    int num_fields = sweep.num_fields;
    if (print) out << "in read_iris_tdr_ray. num_fields " << num_fields << " \n";
    num_fields = std::min(num_fields, static_cast<int>(headers.size()));
    for (int field = 0; field < num_fields; ++field) {
        if (print) out << "calling get_ray. fiel # " << field << " \n";
        const ingest_data_hdr& idh = headers[field];
        const int type = idh.data_type;
        // Only the extended header and the wanted types are decoded word for word (all
        // types with the print flag); the others are passed over.
        const int slot = type == 0 ? -1 : wanted_slot(type, sweep);
        const bool keep = type == 0 || print || slot >= 0;
        // A field kept for later is decoded straight into the store.
        const bool to_store = !print && slot >= 0 && stream.kept_words != nullptr;
        std::int16_t* const into = to_store ? stream.kept_words->room() : nullptr;
        // Only two-byte fields keep their runs: a one-byte field's runs are short and many,
        // so its zeros are written into the store and the field converted in one loop.
        const bool with_runs = to_store && idh.bits_per_bin == 16;
        std::vector<KeptRun>* const runs = with_runs ? &stream.kept_words->runs() : nullptr;
        const std::size_t first_run = with_runs ? runs->size() : 0;
        const int st = get_ray(stream, rhdr, RayWordsTo{keep, into, runs});
        if (st == kGetRayEmpty) {
            rhdr.num_bins = 0;
            scratch.count = 0;
        } else if (st != kGetRayOk) {
            out << "Crap! get_ray error " << st << " for field " << field << " \n";
            ray.failed_status = st;
            if (runs != nullptr) runs->resize(first_run);
            return -1;
        }
        const int bins = std::max<int>(rhdr.num_bins, 0);
        if (type == 0) {
            if (bins == 1) load_extended_header(stream, ray);
        } else if (print) {
            const std::span<float> wanted = slot >= 0 ? gates[slot] : std::span<float>();
            print_field(stream, sweep, type, idh.bits_per_bin, bins, slot, wanted, ray);
        } else if (to_store && !with_runs) {
            keep_decoded(stream, type, idh.bits_per_bin, bins, slot, into, ray);
        } else if (to_store) {
            keep_runs(stream, type, idh.bits_per_bin, bins, slot, first_run, st == kGetRayEmpty,
                      ray);
        } else if (slot >= 0) {
            ray.written[slot] = convert_words(scratch, field_words(scratch, idh.bits_per_bin, bins),
                                              type, idh.bits_per_bin, bins, sweep, gates[slot]);
        }
    }
    return 1;
}

int convert_kept_field(const KeptWords& store, const KeptField& field, const TdrSweepFields& sweep,
                       DecodedRay& tables, std::span<float> dest) {
    if (!field.present) return 0;
    const std::span<const std::int16_t> words = store.words();
    if (field.runs < 0) {  // kept as decoded, zeros included
        const int n = word_count_of(field.bits, field.bins);
        if (n < 0 || field.offset + static_cast<std::size_t>(n) > words.size()) return 0;
        return convert_words(tables, words.subspan(field.offset, static_cast<std::size_t>(n)),
                             field.type, field.bits, field.bins, sweep, dest);
    }
    const std::vector<KeptRun>& runs = store.runs();
    if (field.first_run + static_cast<std::size_t>(field.runs) > runs.size()) {
        return 0;
    }
    const int ngates = std::clamp(field.bins, 0, static_cast<int>(dest.size()));
    const double scale = scale_of(field.type, sweep);
    float* const out = dest.data();
    int g = 0;  // gates written
    // Gates of a run of words: two a word for 8 bits per bin, one for 16; none for any
    // other bit count, whose gates are all missing.
    const int per_word = field.bits == 8 ? 2 : (field.bits == 16 ? 1 : 0);
    if (scale != 0.0 && per_word > 0) {
        // Each literal run is converted as the field's words would be; a run of zeros (no
        // data) gives missing gates, as a 0 converts to.
        std::size_t at = field.offset;
        const std::array<float, 256>* const table =
            per_word == 2 ? &byte_table(tables, field.type, scale) : nullptr;
        for (int r = 0; r < field.runs && g < ngates; ++r) {
            const KeptRun& run = runs[field.first_run + static_cast<std::size_t>(r)];
            const int n = std::min(per_word * run.words, ngates - g);
            if (run.literal) {
                if (at + static_cast<std::size_t>(run.words) > words.size()) return 0;
                if (table != nullptr) {
                    convert_bytes(*table, words.data() + at, run.words, out + g, n);
                } else {
                    convert_gates(tables, words.subspan(at, static_cast<std::size_t>(run.words)),
                                  dest.subspan(static_cast<std::size_t>(g)), n, field.bits,
                                  field.type, scale);
                }
                at += static_cast<std::size_t>(run.words);
            } else {
                std::fill_n(out + g, n, kMissing);
            }
            g += n;
        }
    }
    std::fill(out + g, out + ngates, kMissing);
    return ngates;
}

}  // namespace eyewall::radar_input
