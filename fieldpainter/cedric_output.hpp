// The writer of CEDRIC files (cout_, cwrite_, clen_, cbyte_, cclose_).  No step of the
// plotter calls it; it writes the layout cedric_stream.hpp reads, always with the
// byte-order word 0 (little-endian groups).
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace eyewall::fieldpainter {

class CedricOutput {
  public:
    static constexpr int kMaxVolumes = 10;

    // cout_: opens the file name.  Mode 1 creates it afresh with its 1540-byte file header
    // (volume 1 at byte 1540, the volume name in the first name slot) and stands at byte
    // 1540; mode 2 opens an existing file (which must begin "CED1" with byte-order word 0),
    // enters the end of the file as the next volume's offset with its name, and stands there.
    void cout(const std::string& name, std::int32_t mode, std::string_view volume_name);
    // cwrite_: n 16-bit items of buffer (two to a group, the first in the high half; an odd
    // last item from the high half of its word).
    void cwrite(std::span<const std::uint32_t> buffer, std::int32_t n);
    // clen_: the current position into bytes 12-15 (the file length).
    void clen();
    // cbyte_: 0.
    std::int32_t cbyte() const { return 0; }
    // cclose_.
    void cclose();

    std::int64_t position() const { return pos_; }

  private:
    void write_at(std::int64_t at, std::span<const std::uint8_t> bytes);
    std::fstream fp1_;
    std::string name_;
    std::int64_t pos_ = 0;
};

}  // namespace eyewall::fieldpainter
