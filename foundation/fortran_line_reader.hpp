// Successive lines (records) of a text file, with the file name and the line number for
// messages.  Lines are returned without their newline; a carriage return before the
// newline (a file written on DOS) is dropped as well, and a last line without a newline
// is still a line.
#pragma once

#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace eyewall::fortran {

class LineReader {
  public:
    // Opens a file; throws IoError naming it when it cannot be opened.
    explicit LineReader(const std::filesystem::path& file);
    // Reads an open stream (standard input, a string); name is used in messages.
    LineReader(std::istream& in, std::string name);

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, or false / nullopt at the end of the file.  A read failure other than
    // the end throws IoError.
    bool next(std::string& line);
    std::optional<std::string> next();

    // Number of the last line returned (1 for the first line; 0 before any).
    long line_number() const { return line_number_; }
    const std::string& file_name() const { return name_; }
    bool at_end() const { return at_end_; }
    // "<file>, line <n>" for messages ("<file>, end of file after line <n>" at the end).
    std::string where() const;

  private:
    std::unique_ptr<std::ifstream> owned_;
    std::istream* in_;
    std::string name_;
    long line_number_ = 0;
    bool at_end_ = false;
};

}  // namespace eyewall::fortran
