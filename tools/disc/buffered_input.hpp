// Sequential reading of a binary file through a buffer of up to a megabyte, for the disc
// tools, which read inputs whose framing may be broken (so not through RecordReader) a few
// bytes at a time.  Short reads at the end of the file are reported by count, never as an error;
// errors of the system are IoErrors naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace eyewall::tools_disc {

class BufferedInput {
  public:
    // Opens an existing file; throws IoError naming it when it cannot.  The buffer holds
    // buffer_bytes, or the whole file where that is smaller.
    explicit BufferedInput(std::string path, std::size_t buffer_bytes = std::size_t{1} << 20);
    ~BufferedInput();
    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

    // Reads up to out.size() bytes; fewer only at the end of the file.
    std::size_t read(std::span<std::uint8_t> out);
    // Passes over up to n bytes; fewer only at the end of the file.
    std::int64_t skip(std::int64_t n);
    // The next byte, or -1 at the end of the file.
    int get() {
        if (pos_ == end_ && !refill()) return -1;
        return buf_[pos_++];
    }
    // Where the next byte comes from, counted from the start of the file.
    std::int64_t offset() const { return start_ + static_cast<std::int64_t>(pos_); }
    void seek(std::int64_t offset);

    const std::string& path() const { return path_; }

  private:
    bool refill();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0;     // next byte in buf_
    std::size_t end_ = 0;     // bytes held in buf_
    std::int64_t start_ = 0;  // file offset of buf_[0]
};

}  // namespace eyewall::tools_disc
