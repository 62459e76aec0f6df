#include "foundation/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall {

namespace {

// The size of every write to the file.  Writing a large output costs the kernel least in
// writes of 32 to 128 KiB: on a busy 8-core machine 256 MiB took 0.06 s of kernel time in
// writes of 64 KiB, 0.07 s in writes of 32 or 128 KiB, 0.10 s in writes of 16 KiB and 0.2
// to 0.5 s in writes of 256 KiB or 1 MiB (foundation_bench, BM_WriteBySize).
constexpr std::size_t kBufferSize = std::size_t{1} << 16;

}  // namespace

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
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
    // The buffer is ours: given none, the C library keeps to one of the file system's block
    // size (4 KiB), and writes of a few kilobytes each cost the kernel more than writes of
    // 64 KiB do (kBufferSize).
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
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
    // In pieces of at most the buffer's size: the C library writes a larger piece straight
    // to the file in one write, whatever its size.
    for (std::size_t at = 0; at < bytes.size(); at += kBufferSize) {
        const std::size_t n = std::min(kBufferSize, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, n, file_) != n) {
            int e = errno;
            discard();
            throw IoError(path_, e, "write failed");
        }
    }
    written_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::write(std::string_view text) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size()));
}

namespace {

// fsync, where the file system supports it for the descriptor.
int sync_descriptor(int fd) {
    if (::fsync(fd) == 0) return 0;
    return errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}

// The directory that holds path, so that a rename in it survives a power loss.
int sync_directory_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int e = sync_descriptor(fd);
    ::close(fd);
    return e;
}

}  // namespace

void OutputFile::commit() {
    complete(true);
}

void OutputFile::commit_unsynced() {
    complete(false);
}

void OutputFile::complete(bool sync) {
    if (file_ == nullptr) throw IoError(path_, 0, "output already closed");
    int e = 0;
    // The bytes reach the disc before the name does: a power loss leaves the earlier file
    // or the whole new one, never an empty or partial file under the good name.
    if (std::fflush(file_) != 0) e = errno;
    if (e == 0 && sync) e = sync_descriptor(::fileno(file_));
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
    if (!sync) return;
    e = sync_directory_of(path_);
    if (e != 0) throw IoError(path_, e, "written, but its directory could not be synced to disc");
}

void remove_stale_temporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string stem = target.filename().string() + ".tmp";
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const std::string name = it->path().filename().string();
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) continue;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::error_code remove_ec;
        fs::remove(it->path(), remove_ec);
    }
}

void write_file_atomically(const std::string& path, std::string_view content) {
    OutputFile f(path);
    f.write(content);
    f.commit();
}

void replace_file(const std::string& path, std::string_view content) {
    OutputFile f(path);
    f.write(content);
    f.commit_unsynced();
}

void check_output_name(const std::string& name, const std::string& job_file) {
    if (name.empty()) throw InputError(job_file + ", line 22: no output wind file named");
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw IoError(name, errno, "cannot examine the output wind file named on line 22");
        // Created by the run, in a folder that must be there.
        const std::filesystem::path folder = std::filesystem::path(name).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            throw InputError(job_file + ", line 22: the folder of the output wind file \"" + name +
                             "\" does not exist");
        return;
    }
    if (!S_ISREG(st.st_mode))
        throw InputError(job_file + ", line 22: the output wind file \"" + name +
                         "\" exists and is not a regular file (a directory, device or link); "
                         "only a regular file is created or replaced");
}

}  // namespace eyewall
