#include "foundation/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    std::vector<char> name(path_.begin(), path_.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // includes the terminator
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw IoError(path_, errno, "cannot create output");
    temp_.assign(name.data());
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        int e = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        throw IoError(path_, e, "cannot create output");
    }
    // mkstemp creates the file with mode 0600; outputs are ordinary files of the flight
    // directory, readable as the user's umask allows.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      file_(other.file_),
      committed_(other.committed_),
      written_(other.written_) {
    other.file_ = nullptr;
    other.committed_ = true;
    other.temp_.clear();
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!committed_ && !temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (file_ == nullptr) throw IoError(path_, 0, "write after the output was closed");
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        int e = errno;
        discard();
        throw IoError(path_, e, "write failed");
    }
    written_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::write(std::string_view text) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size()));
}

void OutputFile::commit() {
    if (file_ == nullptr) throw IoError(path_, 0, "output already closed");
    int e = 0;
    if (std::fflush(file_) != 0) e = errno;
    if (std::fclose(file_) != 0 && e == 0) e = errno;
    file_ = nullptr;
    if (e != 0) {
        discard();
        throw IoError(path_, e, "cannot complete output");
    }
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        e = errno;
        discard();
        throw IoError(path_, e, "cannot rename output into place");
    }
    committed_ = true;
    temp_.clear();
}

void write_file_atomically(const std::string& path, std::string_view content) {
    OutputFile f(path);
    f.write(content);
    f.commit();
}

}  // namespace eyewall
