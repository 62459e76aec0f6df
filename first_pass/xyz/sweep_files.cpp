/*
 * Implements AppendFile, which writes through to an OutputFile and turns each failure into an
 * IoError naming the path, and the commit of every sweep-reader file at the end of a run. A file
 * is opened, written with text or with length-framed binary records, and then committed, which
 * also releases it.
 */
#include "first_pass/xyz/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass::xyz {

AppendFile::~AppendFile() = default;

int AppendFile::open(const std::string& path) {
    // Reopening first drops any uncommitted output. path_ is set before any failure, so later
    // messages name the file.
    close();
    path_ = path;
    std::error_code ec;
    // A directory target returns EISDIR before anything is created; the error_code overload keeps
    // is_directory from throwing.
    if (std::filesystem::is_directory(path, ec)) return EISDIR;
    try {
        out_ = std::make_unique<OutputFile>(path);
    } catch (const IoError& e) {
        // An IoError without an error number is reported as EIO, so a failure never returns 0.
        return e.error_number() != 0 ? e.error_number() : EIO;
    }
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
    if (out_ == nullptr) fail("not open:", EBADF);
    out_->write(text);
}

void AppendFile::write_line(std::string_view text) {
    write(text);
    write("\n");
}

void AppendFile::write_record(std::span<const std::uint8_t> payload) {
    if (payload.size() > 0x7fffffffu) fail("record too long for", EFBIG);
    const auto n = static_cast<std::uint32_t>(payload.size());
    // The bytes go low first: a 10-byte payload is framed by bytes 10, 0, 0, 0 on both sides.
    const std::uint8_t marker[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                    static_cast<std::uint8_t>(n >> 16),
                                    static_cast<std::uint8_t>(n >> 24)};
    const std::string_view m(reinterpret_cast<const char*>(marker), 4);
    write(m);
    write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    write(m);
}

void AppendFile::commit() {
    if (out_ == nullptr) return;
    out_->commit();
    // After a commit the file is no longer open, so a second commit does nothing and a write
    // throws EBADF.
    out_.reset();
}

void AppendFile::close() {
    out_.reset();
}

void SweepFiles::commit_all() {
    // Files never opened are passed over by commit's null check.
    for (AppendFile* f : {&position, &listing, &edit_binary, &edit_text, &radials_binary,
                          &radials_text, &realtime}) {
        f->commit();
    }
}

}  // namespace eyewall::first_pass::xyz
