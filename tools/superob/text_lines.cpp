#include "tools/superob/text_lines.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/errors.hpp"

namespace eyewall::tools::superob {

namespace {

constexpr std::size_t kInitialBuffer = std::size_t{1} << 20;
constexpr std::size_t kSmallestBuffer = 64;
// A line longer than this is not a line of any file the chain reads.
constexpr std::size_t kLongestLine = std::size_t{64} << 20;

}  // namespace

TextLines::TextLines(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw IoError(path_, errno, "cannot open");
    // A file smaller than the first buffer gets one of its own size and a byte (the end of
    // the file is then seen without growing it); a file that grows meanwhile, or a longer
    // line, grows the buffer as ever.
    capacity_ = kInitialBuffer;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) < kInitialBuffer)
        capacity_ = std::max(static_cast<std::size_t>(st.st_size) + 1, kSmallestBuffer);
    try {
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TextLines::~TextLines() {
    if (fd_ >= 0) ::close(fd_);
}

void TextLines::refill() {
    // Keep the unread part at the start of the buffer, grow it when a line fills it.
    if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, size_ - pos_);
        size_ -= pos_;
        pos_ = 0;
    }
    if (size_ == capacity_) {
        if (capacity_ >= kLongestLine) {
            throw IoError(path_, 0,
                          "line " + std::to_string(number_ + 1) + " is longer than " +
                              std::to_string(kLongestLine) + " bytes");
        }
        const std::size_t grown = std::min(capacity_ * 2, kLongestLine);
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        std::memcpy(bigger.get(), buffer_.get(), size_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    for (;;) {
        const ::ssize_t n = ::read(fd_, buffer_.get() + size_, capacity_ - size_);
        if (n > 0) {
            size_ += static_cast<std::size_t>(n);
            return;
        }
        if (n == 0) {
            eof_ = true;
            return;
        }
        if (errno != EINTR) throw IoError(path_, errno, "read failed");
    }
}

std::size_t TextLines::line_end() {
    std::size_t searched = pos_;
    for (;;) {
        const void* nl = std::memchr(buffer_.get() + searched, '\n', size_ - searched);
        if (nl != nullptr)
            return static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.get());
        if (eof_) return size_;
        const std::size_t scanned = size_ - pos_;
        refill();
        searched = pos_ + scanned;
    }
}

bool TextLines::peek(TextLine& line) {
    if (pos_ == size_ && !eof_) refill();
    if (pos_ == size_ && eof_) return false;
    const std::size_t end = line_end();
    std::size_t length = end - pos_;
    const char* start = buffer_.get() + pos_;
    if (length > 0 && start[length - 1] == '\r') --length;
    line.text = std::string_view(start, length);
    line.number = number_ + 1;
    line.terminated = end < size_;
    next_pos_ = line.terminated ? end + 1 : end;
    return true;
}

bool TextLines::next(TextLine& line) {
    if (!peek(line)) return false;
    pos_ = next_pos_;
    ++number_;
    return true;
}

}  // namespace eyewall::tools::superob
