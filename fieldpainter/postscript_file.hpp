// The plotter's PostScript file: one file for the whole page, written panel after panel in
// two kinds of line,
//   plain      one blank, then the text exactly as given;
//   formatted  the output of a Fortran format from column 1 (blanks that a stored format
//              holds between its items write nothing), or a fixed text from column 1;
// and empty lines.  Lines are gathered in a buffer and handed to the safe-output layer
// in large pieces; the file appears under its name only when commit() is called after
// the page is complete, so a refused panel or a failed run leaves no half-written page
// (and an earlier good file stays as it was).
//
// A file opened in memory keeps every line in its buffer and writes nothing: the tests
// and the benchmark read the text back with text().
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::fieldpainter {

// One line of a fixed block.
struct PsLine {
    enum Kind { plain, empty } kind;
    std::string_view text;
};

class PostScriptFile {
  public:
    // Opens the file for the page (the first panel); once open, later calls leave it as it
    // is, whatever name they give.  Throws IoError when the file cannot be created.
    void open(const std::string& name);
    void open_in_memory();
    bool is_open() const { return open_; }
    const std::string& name() const { return name_; }

    void plain(std::string_view text);
    void blank();
    // A formatted line whose format holds only a text.
    void fixed(std::string_view text);
    void formatted(const fortran::Format& format, std::span<const fortran::Value> values);
    void formatted(const fortran::Format& format, std::initializer_list<fortran::Value> values) {
        formatted(format, std::span<const fortran::Value>(values.begin(), values.size()));
    }
    // A block of plain and empty lines.
    void block(std::span<const PsLine> lines);

    // Writes what is buffered, syncs and renames the file into place; nothing for a file
    // in memory.  Throws IoError.
    void commit();

    // Everything written, for a file in memory (what is not yet handed on, otherwise).
    const std::string& text() const { return buffer_; }

  private:
    void spill();

    std::optional<OutputFile> file_;
    std::string name_;
    std::string buffer_;
    bool open_ = false;
};

}  // namespace eyewall::fieldpainter
