#include "tools/disc/buffered_input.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/errors.hpp"

namespace eyewall::tools_disc {

namespace {

constexpr std::size_t kSmallestBuffer = 64;

// The buffer for a file: buffer_bytes, or the file's size where that is less (a small file
// does not cost a large buffer).  A file that grows after this is still read whole, in more
// refills.
std::size_t buffer_size(std::FILE* file, std::size_t buffer_bytes) {
    struct stat st {};
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode))
        buffer_bytes = std::min(buffer_bytes, static_cast<std::size_t>(st.st_size));
    return std::max(buffer_bytes, kSmallestBuffer);
}

}  // namespace

BufferedInput::BufferedInput(std::string path, std::size_t buffer_bytes) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr) throw IoError(path_, errno, "cannot open");
    // The buffer is ours: the C library's would only copy the bytes once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    try {
        buf_.resize(buffer_size(file_, buffer_bytes));
    } catch (...) {
        std::fclose(file_);
        throw;
    }
}

BufferedInput::~BufferedInput() {
    if (file_ != nullptr) std::fclose(file_);
}

bool BufferedInput::refill() {
    start_ += static_cast<std::int64_t>(end_);
    pos_ = 0;
    end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
    if (end_ == 0 && std::ferror(file_) != 0) throw IoError(path_, errno, "read failed");
    return end_ > 0;
}

std::size_t BufferedInput::read(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (pos_ == end_ && !refill()) break;
        const std::size_t n = std::min(out.size() - done, end_ - pos_);
        std::memcpy(out.data() + done, buf_.data() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

std::int64_t BufferedInput::skip(std::int64_t n) {
    std::int64_t done = 0;
    while (done < n) {
        if (pos_ == end_ && !refill()) break;
        const auto k = static_cast<std::size_t>(
            std::min<std::int64_t>(n - done, static_cast<std::int64_t>(end_ - pos_)));
        pos_ += k;
        done += static_cast<std::int64_t>(k);
    }
    return done;
}

void BufferedInput::seek(std::int64_t offset) {
    if (offset >= start_ && offset <= start_ + static_cast<std::int64_t>(end_)) {
        pos_ = static_cast<std::size_t>(offset - start_);
        return;
    }
    if (offset < 0 || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        throw IoError(path_, errno, "cannot seek to byte " + std::to_string(offset));
    }
    start_ = offset;
    pos_ = 0;
    end_ = 0;
}

}  // namespace eyewall::tools_disc
