/*
 * Composes the message of each located error as file, text, then the byte offset or, for a nonzero
 * error number, strerror's text.
 */
#include "foundation/errors.hpp"

#include <cstring>

namespace eyewall {

FormatError::FormatError(std::string file, std::int64_t offset, const std::string& what)
    : SuiteError(file + ": " + what + " (byte offset " + std::to_string(offset) + ")"),
      file_(std::move(file)),
      offset_(offset) {}

IoError::IoError(std::string file, int err, const std::string& what)
    : SuiteError(file + ": " + what + (err != 0 ? std::string(": ") + std::strerror(err) : "")),
      file_(std::move(file)),
      errno_(err) {}

}  // namespace eyewall
