// Sequential record files: every record is its payload framed by the payload length as
// a 4-byte little-endian signed integer, before and after.
//
// Reading: a clean end of file at a record boundary is the normal end; a partial
// leading marker, a payload or trailer cut short, a negative length, a length beyond the
// end of the file, or leading and trailing lengths that disagree are FormatErrors naming
// the file, the record number (from 1) and the byte offset.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/output_file.hpp"

namespace eyewall {

class RecordReader {
  public:
    // Opens an existing file; throws IoError naming it when it cannot.
    explicit RecordReader(std::string path);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;
    RecordReader(RecordReader&& other) noexcept;
    RecordReader& operator=(RecordReader&&) = delete;

    // Reads the next record's payload into payload.  Returns false at a clean end of file.
    bool next(std::vector<std::uint8_t>& payload);

    // Reads the next record; a clean end of file is an error here ("missing <what>").
    // The returned ByteReader's offsets are file offsets.
    ByteReader require(const std::string& what);

    // Like require, but the payload must hold at least min_bytes.
    ByteReader require(const std::string& what, std::size_t min_bytes);

    const std::string& path() const { return path_; }
    std::int64_t records_read() const { return records_; }
    std::int64_t offset() const { return offset_; }  // where the next record starts
    std::int64_t file_size() const { return size_; }
    bool at_end() const { return offset_ >= size_; }

  private:
    [[noreturn]] void fail(std::int64_t at, const std::string& what) const;

    std::string path_;
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t offset_ = 0;
    std::int64_t records_ = 0;
    std::vector<std::uint8_t> buf_;
    std::int64_t payload_offset_ = 0;
};

class RecordWriter {
  public:
    // Writes to a temporary file beside path; commit() puts it in place.
    explicit RecordWriter(std::string path);
    RecordWriter(RecordWriter&& other) noexcept;

    void write(std::span<const std::uint8_t> payload);
    void write(const ByteWriter& payload) { write(std::span(payload.data())); }
    // Frames a record of n payload bytes and returns its payload for the caller to fill in
    // place (bulk rows are encoded straight into the output, without a copy).  The span is
    // valid until the next call on this writer; its bytes are undefined until filled.
    std::span<std::uint8_t> add_record(std::size_t n);
    // A record of n payload bytes written in parts straight to the file, after what is
    // staged: begin_record(n), then parts adding up to n bytes, then end_record() (which
    // throws InputError when they do not).  For records of tens of megabytes gathered from
    // several arrays, without a copy of the whole record in memory.
    void begin_record(std::size_t n);
    void write_part(std::span<const std::uint8_t> part);
    // count copies of the pattern (whose size must be 1 .. 4096 bytes).
    void write_repeated(std::span<const std::uint8_t> pattern, std::size_t count);
    void end_record();
    // Flushes the records, closes the file and puts it in place (OutputFile::commit).
    void commit();
    const std::string& path() const { return out_.path(); }
    std::int64_t records_written() const { return records_; }

  private:
    void check_length(std::size_t n) const;
    void grow_stage(std::size_t need);
    void flush_staged();

    OutputFile out_;
    std::int64_t records_ = 0;
    // Framed records not yet handed to the file, passed on in chunks of about kStageBytes:
    // many small writes through the C library cost far more than a few large ones.
    // The buffer holds kFirstStage bytes until the records staged pass them, then the full
    // kStageBytes.
    static constexpr std::size_t kStageBytes = std::size_t{1} << 20;
    static constexpr std::size_t kFirstStage = std::size_t{1} << 16;
    std::unique_ptr<std::uint8_t[]> stage_;
    std::size_t stage_capacity_ = 0;
    std::size_t staged_ = 0;
    std::size_t part_left_ = 0;  // payload bytes still due of the record begun
    bool in_record_ = false;
    std::array<std::uint8_t, 4> marker_{};  // the length marker of the record begun
};

// Frames one payload as a record in memory (for building expected bytes in tests and
// for writers that assemble whole files).
void append_record(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> payload);

}  // namespace eyewall
