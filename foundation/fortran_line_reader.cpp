/*
 * Hands out the lines of a file it opens itself, or of a stream it is given, one at a time. It
 * counts them so that where() can name the position in messages. at_end_ latches once input runs
 * out, so later calls return false without reading.
 */
#include "foundation/fortran_line_reader.hpp"

#include <cerrno>

#include "foundation/errors.hpp"

namespace eyewall::fortran {

LineReader::LineReader(const std::filesystem::path& file) : name_(file.string()) {
    errno = 0;
    owned_ = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*owned_) throw IoError(name_, errno, "cannot open");
    in_ = owned_.get();
}

LineReader::LineReader(std::istream& in, std::string name) : in_(&in), name_(std::move(name)) {}

bool LineReader::next(std::string& line) {
    if (at_end_) return false;
    errno = 0;
    if (!std::getline(*in_, line)) {
        // bad() tells a real read failure apart from the plain end of input, which only ends the
        // lines.
        if (in_->bad())
            throw IoError(name_, errno, "read failed after line " + std::to_string(line_number_));
        at_end_ = true;
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++line_number_;
    return true;
}

std::optional<std::string> LineReader::next() {
    std::string line;
    if (!next(line)) return std::nullopt;
    return line;
}

std::string LineReader::where() const {
    if (at_end_) return name_ + ", end of file after line " + std::to_string(line_number_);
    return name_ + ", line " + std::to_string(line_number_);
}

}  // namespace eyewall::fortran
