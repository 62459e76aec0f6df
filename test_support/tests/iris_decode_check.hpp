// A minimal decoder of IRIS RAW files for the writer's own tests.  It walks the records
// word by word (skipping each record's block header), reads every sweep's ingest data
// headers and undoes the run-length code of every field ray.  The six ray-header words are
// taken as the first six decoded words, whichever runs carry them.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"

namespace eyewall::test_support::check {

struct DecodedFieldRay {
    bool empty = false;
    std::vector<std::uint16_t> words;  // header (6 words) and data, as decoded
};

struct DecodedSweep {
    std::vector<std::vector<std::uint16_t>> data_headers;  // 38 words per field
    std::vector<std::vector<DecodedFieldRay>> rays;        // [ray][field]
};

struct DecodedFile {
    int fields = 0;
    std::vector<DecodedSweep> sweeps;
};

class WordStream {
  public:
    explicit WordStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Moves to the start of data record rec (from 0 in the file) after its block header.
    void start_record(std::size_t rec) {
        pos_ = rec * 6144 + 12;
        if (pos_ > bytes_.size()) throw std::runtime_error("record beyond the file");
        record_ = rec;
    }
    std::uint16_t next() {
        if ((pos_ - record_ * 6144) >= 6144) start_record(record_ + 1);
        if (pos_ + 2 > bytes_.size()) throw std::runtime_error("read past the end of the file");
        const std::uint16_t w = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return w;
    }
    std::size_t record() const { return record_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::size_t record_ = 0;
};

inline DecodedFieldRay decode_field_ray(WordStream& s) {
    DecodedFieldRay r;
    std::uint16_t c = s.next();
    if (c == 1) {
        r.empty = true;
        return r;
    }
    if (c < 0x8000) throw std::runtime_error("ray does not open with a literal run");
    for (;;) {
        if (c == 1) break;
        if (c >= 0x8000) {
            for (unsigned k = 0; k < c - 0x8000u; ++k) r.words.push_back(s.next());
        } else if (c >= 3) {
            r.words.insert(r.words.end(), c, 0);
        }
        c = s.next();
    }
    if (r.words.size() < 6) throw std::runtime_error("ray shorter than its header");
    return r;
}

inline DecodedFile decode_file(std::span<const std::uint8_t> bytes) {
    DecodedFile f;
    ByteReader rec2(bytes.subspan(6144, 6144));
    rec2.seek(12 + 80);
    const int files = rec2.i16le();
    rec2.seek(1424 + 6);
    const int nsweeps = rec2.i16le();
    if (nsweeps <= 0) throw std::runtime_error("no sweeps");
    f.fields = files / nsweeps;
    WordStream s(bytes);
    std::size_t rec = 2;
    for (int sw = 0; sw < nsweeps; ++sw) {
        DecodedSweep d;
        s.start_record(rec);
        for (int k = 0; k < f.fields; ++k) {
            std::vector<std::uint16_t> h;
            for (int q = 0; q < 38; ++q) h.push_back(s.next());
            d.data_headers.push_back(h);
        }
        const int rays = static_cast<std::int16_t>(d.data_headers.back()[15]);
        for (int r = 0; r < rays; ++r) {
            std::vector<DecodedFieldRay> fr;
            for (int k = 0; k < f.fields; ++k) fr.push_back(decode_field_ray(s));
            d.rays.push_back(fr);
        }
        f.sweeps.push_back(d);
        rec = s.record() + 1;
    }
    return f;
}

}  // namespace eyewall::test_support::check
