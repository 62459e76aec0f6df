// The lines of a large text file, read through one buffer: the radials files that the
// sweep splitters cut reach hundreds of megabytes, and the sweep files that superob_maker
// gathers are read by the thousand.  A line is handed out as a view into the buffer,
// valid until the next call on the reader.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace eyewall::tools::superob {

// One line without its newline (and without a carriage return before it).
struct TextLine {
    std::string_view text;
    long number = 0;         // from 1
    bool terminated = true;  // false: the last line of the file, without its newline
};

class TextLines {
  public:
    // Opens an existing file; throws IoError naming it when it cannot be opened.
    explicit TextLines(std::string path);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // The next line; false at the end of the file.  A read failure throws IoError.
    bool next(TextLine& line);
    // The line that next() returns next, without taking it; false at the end.
    bool peek(TextLine& line);

    // Number of the last line taken by next() (0 before the first).
    long line_number() const { return number_; }
    const std::string& path() const { return path_; }

  private:
    // Makes sure that a whole line (or the end of the file) lies in the buffer from pos_ on;
    // returns the end of that line (the newline's position, or the end of the data).
    std::size_t line_end();
    void refill();

    std::string path_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;       // start of the next line
    std::size_t size_ = 0;      // bytes of data in the buffer
    std::size_t next_pos_ = 0;  // where the line found by the last peek ends
    bool eof_ = false;
    long number_ = 0;
};

}  // namespace eyewall::tools::superob
