/*
 * Reads and writes files of length-framed records. RecordReader keeps its own offset and record
 * count and checks each frame against the file size taken at open, so a bad frame is reported with
 * its record number and byte offset. RecordWriter stages small framed records in memory and hands
 * them to an OutputFile in large writes; large records go to the file directly, whole or in parts,
 * after the staged ones are flushed so that the order of records is kept.
 */
#include "foundation/record_file.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <utility>

#include "foundation/errors.hpp"

namespace eyewall {

RecordReader::RecordReader(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr) throw IoError(path_, errno, "cannot open");
    // The size is taken once here; next checks each frame against it before reading.
    if (std::fseek(file_, 0, SEEK_END) != 0 || (size_ = std::ftell(file_)) < 0 ||
        std::fseek(file_, 0, SEEK_SET) != 0) {
        int e = errno;
        std::fclose(file_);
        file_ = nullptr;
        throw IoError(path_, e, "cannot determine file size");
    }
    // Reads go through a 1 MiB stream buffer.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

RecordReader::RecordReader(RecordReader&& other) noexcept
    : path_(std::move(other.path_)),
      file_(other.file_),
      size_(other.size_),
      offset_(other.offset_),
      records_(other.records_),
      buf_(std::move(other.buf_)),
      payload_offset_(other.payload_offset_) {
    // The moved-from reader must not close the stream in its destructor.
    other.file_ = nullptr;
}

RecordReader::~RecordReader() {
    if (file_ != nullptr) std::fclose(file_);
}

void RecordReader::fail(std::int64_t at, const std::string& what) const {
    throw FormatError(path_, at, "record " + std::to_string(records_ + 1) + ": " + what);
}

bool RecordReader::next(std::vector<std::uint8_t>& payload) {
    if (file_ == nullptr) throw IoError(path_, 0, "file is not open");
    const std::int64_t start = offset_;
    const std::int64_t left = size_ - start;
    // Exactly at the end of the file: a clean end between records, not an error.
    if (left == 0) return false;
    if (left < 4) fail(start, "partial length marker (" + std::to_string(left) + " bytes)");
    std::uint8_t m[4];
    if (std::fread(m, 1, 4, file_) != 4) fail(start, "read error in length marker");
    ByteReader head(m, path_, start);
    const std::int32_t len = head.i32le();
    if (len < 0) fail(start, "negative record length " + std::to_string(len));
    // The payload and both markers must fit in what is left: with 20 bytes left, a length of 13
    // needs 21 and fails, reporting 16 bytes after the marker.
    if (static_cast<std::int64_t>(len) + 8 > left) {
        fail(start, "record of " + std::to_string(len) + " bytes runs past the end of the file (" +
                        std::to_string(left - 4) + " bytes left after the marker)");
    }
    payload.resize(static_cast<std::size_t>(len));
    if (len > 0 && std::fread(payload.data(), 1, payload.size(), file_) != payload.size()) {
        fail(start + 4, "read error in payload");
    }
    if (std::fread(m, 1, 4, file_) != 4) fail(start + 4 + len, "read error in trailing marker");
    ByteReader tail(m, path_, start + 4 + len);
    const std::int32_t trail = tail.i32le();
    if (trail != len) {
        fail(start + 4 + len, "leading length " + std::to_string(len) + " and trailing length " +
                                  std::to_string(trail) + " disagree");
    }
    // Only a whole frame whose markers agree advances the offset and the count, so fail's records_
    // + 1 names the record being read.
    payload_offset_ = start + 4;
    offset_ = start + 8 + len;
    ++records_;
    return true;
}

ByteReader RecordReader::require(const std::string& what) {
    if (!next(buf_)) fail(offset_, "missing " + what + ": end of file");
    return ByteReader(buf_, path_, payload_offset_);
}

ByteReader RecordReader::require(const std::string& what, std::size_t min_bytes) {
    ByteReader r = require(what);
    if (r.size() < min_bytes) {
        // next has already counted this record, so records_ itself is its number here.
        throw FormatError(path_, payload_offset_,
                          "record " + std::to_string(records_) + ": " + what + " is " +
                              std::to_string(r.size()) + " bytes, " + std::to_string(min_bytes) +
                              " expected");
    }
    return r;
}

RecordWriter::RecordWriter(std::string path) : out_(std::move(path)) {}

RecordWriter::RecordWriter(RecordWriter&& other) noexcept
    : out_(std::move(other.out_)),
      records_(other.records_),
      stage_(std::move(other.stage_)),
      stage_capacity_(std::exchange(other.stage_capacity_, 0)),
      staged_(std::exchange(other.staged_, 0)),
      part_left_(std::exchange(other.part_left_, 0)),
      in_record_(std::exchange(other.in_record_, false)),
      marker_(other.marker_) {}

void RecordWriter::check_length(std::size_t n) const {
    // The reader takes the marker as signed and refuses a negative one, so a length stops at the
    // int32 maximum.
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw InputError(out_.path() + ": record of " + std::to_string(n) +
                         " bytes is too long for a 4-byte length marker");
    }
}

void RecordWriter::grow_stage(std::size_t need) {
    // kFirstStage while the staged records fit in it, then kStageBytes at once (or what one
    // record needs): a file of a few records does not cost a megabyte, and a larger one
    // allocates and fills no buffers of the sizes between (the fresh pages of each cost
    // more than the copy).  The chunks handed to the file are those of a full-sized buffer.
    const std::size_t capacity = std::max(need <= kFirstStage ? kFirstStage : kStageBytes, need);
    // Only the staged_ bytes are copied; the rest of the new buffer is filled by later records.
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (staged_ > 0) std::copy_n(stage_.get(), staged_, bigger.get());
    stage_ = std::move(bigger);
    stage_capacity_ = capacity;
}

void RecordWriter::flush_staged() {
    if (staged_ == 0) return;
    out_.write(std::span<const std::uint8_t>(stage_.get(), staged_));
    staged_ = 0;
}

std::span<std::uint8_t> RecordWriter::add_record(std::size_t n) {
    check_length(n);
    if (in_record_) throw InputError(out_.path() + ": a record begun inside another");
    if (out_.committed())
        throw IoError(out_.path(), 0, "record written after the file was put in place");
    const std::size_t framed = n + 8;
    // With a 64 KiB stage holding 60 KiB, a 10 KiB record needs 70 KiB, within kStageBytes, so the
    // stage grows to 1 MiB and keeps its 60 KiB; with a 1 MiB stage holding 1020 KiB, the same
    // record does not fit and the staged bytes are flushed.
    if (staged_ + framed > stage_capacity_) {
        if (staged_ + framed <= kStageBytes) {
            grow_stage(staged_ + framed);
        } else {
            flush_staged();
            // After the flush the stage is empty; it grows only when the framed record alone
            // exceeds it, to 1 MiB or, for a larger record, to exactly its framed size.
            if (framed > stage_capacity_) grow_stage(framed);
        }
    }
    std::uint8_t* at = stage_.get() + staged_;
    const auto len = static_cast<std::uint32_t>(n);
    // Both markers are written now and the payload between them is left to the caller: a record of
    // 100 bytes has its payload at bytes 4 to 103 of a 108-byte frame.
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(len >> (8 * i));
        at[4 + n + i] = static_cast<std::uint8_t>(len >> (8 * i));
    }
    staged_ += framed;
    ++records_;
    return {at + 4, n};
}

void RecordWriter::write(std::span<const std::uint8_t> payload) {
    check_length(payload.size());
    if (in_record_) throw InputError(out_.path() + ": a record begun inside another");
    // A frame larger than the full stage is written straight to the file, with no copy into a
    // stage grown for it.
    if (payload.size() + 8 > kStageBytes) {
        // A large record goes to the file directly, after what is staged.
        flush_staged();
        std::uint8_t m[4];
        const auto len = static_cast<std::uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i) m[i] = static_cast<std::uint8_t>(len >> (8 * i));
        out_.write(m);
        out_.write(payload);
        out_.write(m);
        ++records_;
        return;
    }
    std::span<std::uint8_t> to = add_record(payload.size());
    if (!payload.empty()) std::copy(payload.begin(), payload.end(), to.begin());
}

void RecordWriter::begin_record(std::size_t n) {
    check_length(n);
    if (in_record_) throw InputError(out_.path() + ": a record begun inside another");
    // The staged records must reach the file before this record's marker, or they would follow it.
    flush_staged();
    const auto len = static_cast<std::uint32_t>(n);
    // Kept so that end_record writes the same length as the trailing marker.
    for (std::size_t i = 0; i < 4; ++i) marker_[i] = static_cast<std::uint8_t>(len >> (8 * i));
    out_.write(marker_);
    part_left_ = n;
    in_record_ = true;
}

void RecordWriter::write_part(std::span<const std::uint8_t> part) {
    if (!in_record_ || part.size() > part_left_)
        throw InputError(out_.path() + ": record part beyond the record's length");
    out_.write(part);
    part_left_ -= part.size();
}

void RecordWriter::write_repeated(std::span<const std::uint8_t> pattern, std::size_t count) {
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    if (pattern.empty() || pattern.size() > 4096)
        throw InputError(out_.path() + ": record pattern of " + std::to_string(pattern.size()) +
                         " bytes");
    // A 12-byte pattern gives 5461 copies in a 65532-byte chunk, and a count of 12000 is written
    // as parts of 5461, 5461 and 1078 copies; the 4096-byte limit keeps at least 16 copies in a
    // chunk.
    const std::size_t per_chunk = kChunk / pattern.size();
    std::vector<std::uint8_t> chunk(per_chunk * pattern.size());
    for (std::size_t q = 0; q < per_chunk; ++q)
        std::copy(pattern.begin(), pattern.end(),
                  chunk.begin() + static_cast<std::ptrdiff_t>(q * pattern.size()));
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(per_chunk, count - done);
        // Each part goes through write_part, so copies beyond the begun record's length are
        // refused there.
        write_part(std::span<const std::uint8_t>(chunk.data(), n * pattern.size()));
        done += n;
    }
}

void RecordWriter::end_record() {
    if (!in_record_ || part_left_ != 0)
        throw InputError(out_.path() + ": record ended " + std::to_string(part_left_) +
                         " bytes short of its length");
    in_record_ = false;
    // The record is counted only once it is complete.
    ++records_;
    out_.write(marker_);
}

void RecordWriter::commit() {
    if (in_record_) throw InputError(out_.path() + ": file put in place inside a record");
    // The staged records are still in memory until this flush; without it they would be left out
    // of the file.
    flush_staged();
    out_.commit();
}

void append_record(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> payload) {
    ByteWriter w;
    // The same framing as RecordWriter, built in memory.
    w.i32le(static_cast<std::int32_t>(payload.size()));
    out.insert(out.end(), w.data().begin(), w.data().end());
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), w.data().begin(), w.data().end());
}

}  // namespace eyewall
