/*
 * Keeps a diagnostic file's lines in memory and writes them in one piece at the end; a file that
 * was opened but given no lines is created empty only when it does not already exist.
 */
#include "fieldpainter/diagnostic_file.hpp"

#include <filesystem>

#include "foundation/output_file.hpp"

namespace eyewall::fieldpainter {

void DiagnosticFile::line(std::string_view text) {
    opened_ = true;
    lines_.emplace_back(text);
}

void DiagnosticFile::finish() const {
    if (!opened_) return;
    if (lines_.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(name_, ec)) return;  // kept until a line is written
    }
    std::string content;
    for (const std::string& l : lines_) {
        content += l;
        content += '\n';
    }
    write_file_atomically(name_, content);
}

}  // namespace eyewall::fieldpainter
