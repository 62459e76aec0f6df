// Typed errors of the suite.  Library code throws; a program's run_<program> function
// holds the only try/catch, prints the message once and returns the exit status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace eyewall {

// Base of every error the suite throws on purpose.
class SuiteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file whose bytes do not follow its format: truncated, corrupt, implausible header.
class FormatError : public SuiteError {
  public:
    FormatError(std::string file, std::int64_t offset, const std::string& what);
    const std::string& file() const { return file_; }
    std::int64_t offset() const { return offset_; }

  private:
    std::string file_;
    std::int64_t offset_;
};

// Bad input that is not a file layout problem: a bad job-file line, a size out of limits.
class InputError : public SuiteError {
  public:
    using SuiteError::SuiteError;
};

// The operating system refused: open, read, write, rename.
class IoError : public SuiteError {
  public:
    IoError(std::string file, int err, const std::string& what);
    const std::string& file() const { return file_; }
    int error_number() const { return errno_; }

  private:
    std::string file_;
    int errno_;
};

// A fatal condition of the system itself.  The message is the system's own text and has
// already been printed on the program's output by the routine that stopped; the program
// ends with a non-zero status.
class FatalStop : public SuiteError {
  public:
    explicit FatalStop(const std::string& reason) : SuiteError(reason) {}
};

// The operator's quiet stop (an answer other than "go" at a pause, or end of input).
// Not a failure: the program ends with status 0.
class QuietStop : public SuiteError {
  public:
    QuietStop() : SuiteError("quiet stop") {}
};

}  // namespace eyewall
