#include "first_pass/xyz/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass::xyz {

AppendFile::~AppendFile() {
    if (file_ != nullptr) std::fclose(file_);
}

int AppendFile::open(const std::string& path) {
    close();
    path_ = path;
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return errno != 0 ? errno : EIO;
    // A sweep's records go out in a few large writes, at the latest at the sweep's end.
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    return 0;
}

void AppendFile::open_or_throw(const std::string& path) {
    const int err = open(path);
    if (err != 0) fail("cannot create", err);
}

void AppendFile::fail(const char* what, int err) const {
    throw IoError(path_, err, std::string(what) + " " + path_ + ": " + std::strerror(err));
}

void AppendFile::write(std::string_view text) {
    if (file_ == nullptr) fail("not open:", EBADF);
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        fail("cannot write", errno != 0 ? errno : EIO);
    }
}

void AppendFile::write_line(std::string_view text) {
    write(text);
    write("\n");
}

void AppendFile::write_record(std::span<const std::uint8_t> payload) {
    if (payload.size() > 0x7fffffffu) fail("record too long for", EFBIG);
    const auto n = static_cast<std::uint32_t>(payload.size());
    const std::uint8_t marker[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                    static_cast<std::uint8_t>(n >> 16),
                                    static_cast<std::uint8_t>(n >> 24)};
    const std::string_view m(reinterpret_cast<const char*>(marker), 4);
    write(m);
    write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    write(m);
}

void AppendFile::flush() {
    if (file_ == nullptr) return;
    errno = 0;
    if (std::fflush(file_) != 0) fail("cannot write", errno != 0 ? errno : EIO);
}

void AppendFile::close() {
    if (file_ == nullptr) return;
    std::FILE* f = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(f) != 0) fail("cannot close", errno != 0 ? errno : EIO);
}

void SweepFiles::flush_all() {
    for (AppendFile* f : {&position, &listing, &edit_binary, &edit_text, &radials_binary,
                          &radials_text, &realtime}) {
        f->flush();
    }
}

}  // namespace eyewall::first_pass::xyz
