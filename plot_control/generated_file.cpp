/*
 * Joins generated lines into one text, and hands a named file to write_file_atomically. An empty
 * line list gives an empty text.
 */
#include "plot_control/generated_file.hpp"

#include "foundation/output_file.hpp"

namespace eyewall::plot_control {

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    return text;
}

void write_generated(const GeneratedFile& file) {
    write_file_atomically(file.name, file.text);
}

}  // namespace eyewall::plot_control
