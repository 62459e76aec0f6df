// A file that a plot control writer generates: its name and its whole text, laid out in
// memory before anything is written and written through the safe-output layer (temporary
// name, synced, renamed), so that a file is either the run's whole file or the one that
// was there before.
#pragma once

#include <string>
#include <vector>

namespace eyewall::plot_control {

struct GeneratedFile {
    std::string name;
    std::string text;
};

// The lines joined, each ending in a newline.
std::string joined_lines(const std::vector<std::string>& lines);

// Writes the file in the working directory, replacing one of the same name; IoError when
// it cannot be written (the earlier file then stays).
void write_generated(const GeneratedFile& file);

}  // namespace eyewall::plot_control
