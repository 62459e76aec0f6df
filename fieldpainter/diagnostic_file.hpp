// The plotter's text diagnostics: the log "fieldpainter.log", the error file "fort.200" of
// the batch reader and the grey table, and the track listing "debug.out".
//
// Each behaves as a text file opened for rewriting: once opened, a file that did not exist
// is there (empty) at the end of the run; a file that existed keeps its old content until
// the run writes its first line, and then holds the run's lines only.  The lines are kept
// in memory and written by finish() through the safe-output layer (temporary name, synced,
// renamed), which the program calls at its end, after a refusal as well, so that the lines
// that explain a refusal are on disc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

class DiagnosticFile {
  public:
    explicit DiagnosticFile(std::string name) : name_(std::move(name)) {}

    // The file is opened: finish() creates it when it is missing, even with no line.
    void open() { opened_ = true; }
    // One line (without its newline); opens the file.
    void line(std::string_view text);
    // One list-directed line (one blank, then the items).
    template <class... T>
    void list(const T&... items) {
        line(fortran::list_line(items...));
    }

    const std::string& name() const { return name_; }
    const std::vector<std::string>& lines() const { return lines_; }
    bool opened() const { return opened_; }

    // Writes the file as described above; nothing when it was never opened.  Throws
    // IoError when the file cannot be written.
    void finish() const;

  private:
    std::string name_;
    std::vector<std::string> lines_;
    bool opened_ = false;
};

}  // namespace eyewall::fieldpainter
