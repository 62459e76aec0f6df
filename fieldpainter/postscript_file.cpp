/*
 * Gathers PostScript lines in buffer_ and hands them to an OutputFile in large pieces, or keeps
 * them all when the file is in memory. open() or open_in_memory() must come first. Each line
 * writer except blank() ends with spill(). commit() writes what remains and commits the file.
 */
#include "fieldpainter/postscript_file.hpp"

#include "foundation/errors.hpp"

namespace eyewall::fieldpainter {

namespace {

// The buffer is handed to the file once it holds this much.
constexpr std::size_t kSpillBytes = 1 << 18;

}  // namespace

void PostScriptFile::open(const std::string& name) {
    // A second open keeps the first file and its name.
    if (open_) return;
    file_.emplace(name);
    name_ = name;
    open_ = true;
    // The 4096 bytes of headroom let the line that crosses the 262144-byte threshold (1 << 18)
    // usually fit before spill() empties the buffer.
    buffer_.reserve(kSpillBytes + 4096);
}

void PostScriptFile::open_in_memory() {
    if (open_) return;
    name_ = "(memory)";
    open_ = true;
}

void PostScriptFile::spill() {
    // Without file_ nothing is ever written or cleared, so text() of a file in memory returns
    // every line.
    if (file_ && buffer_.size() >= kSpillBytes) {
        file_->write(buffer_);
        buffer_.clear();
    }
}

void PostScriptFile::plain(std::string_view text) {
    buffer_ += ' ';
    buffer_ += text;
    buffer_ += '\n';
    spill();
}

void PostScriptFile::blank() {
    // A blank line does not spill; the next writer that spills hands it on.
    buffer_ += '\n';
}

void PostScriptFile::fixed(std::string_view text) {
    buffer_ += text;
    buffer_ += '\n';
    spill();
}

void PostScriptFile::formatted(const fortran::Format& format,
                               std::span<const fortran::Value> values) {
    buffer_ += fortran::format(format, values);
    buffer_ += '\n';
    spill();
}

void PostScriptFile::block(std::span<const PsLine> lines) {
    for (const PsLine& l : lines) {
        if (l.kind == PsLine::empty) {
            buffer_ += '\n';
        } else {
            buffer_ += ' ';
            buffer_ += l.text;
            buffer_ += '\n';
        }
    }
    spill();
}

void PostScriptFile::commit() {
    // name_ is still empty here, since open() never ran.
    if (!open_) throw IoError(name_, 0, "the PostScript file was never opened");
    // In memory the buffer is left intact, so text() still reads the whole page after commit().
    if (!file_) return;
    file_->write(buffer_);
    buffer_.clear();
    file_->commit();
}

}  // namespace eyewall::fieldpainter
