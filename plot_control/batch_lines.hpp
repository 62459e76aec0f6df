// The field plotter's batch files that the plot control writers make: one panel each, a
// key line followed by its value line, in the order and with the line counts that the
// plotter's reader relies on (fieldpainter/batch_file.hpp):
//
//   - the main part: output name, input flag T (an analysis file of the suite), the data
//     file, colour fill of field 3 over the wind vectors of fields 1 and 2, the fill
//     interval, titles, the level, "#PLANE_INC" and the three lines the plotter passes
//     over after it;
//   - the default part: eight sections, each a key, a Y/N answer, label and value lines
//     and a separator.  Y sections are passed over by line count, so each keeps exactly
//     its lines; only the vector section (N) and, in the radius-height files, the plot
//     section (N, the vertical stretched 2.5 times) are read;
//   - "#EOF".
//
// The lines are one table shared by both kinds of file (161 lines for a radius-height
// product, 160 for a level, which has no line after the output name); the values that
// differ between files fill the table's slots from a BatchPanel.
#pragma once

#include <string>
#include <vector>

namespace eyewall::plot_control {

// The values of one batch file.
struct BatchPanel {
    std::string output_name;  // under "#OUTPUT_NAME": the page the plotter writes
    // The line after the output name in the radius-height files ("045km_speed.ps"); the
    // plotter passes over it.  Empty: the file has no such line.
    std::string name_note;
    std::string data_file;  // under "#DATA_FILE": the wind file, written in 80 columns
    char fix_axis = 'Z';    // Z a horizontal plane, Y a radius-height section
    std::string field3;     // under "#FIELD3": the filled field (S, U, W or Z)
    std::string fill_beg;   // the fill interval, as written
    std::string fill_end;
    std::string fill_inc;
    std::string panel_title;  // written as it stands (the plotter keeps its first word)
    std::string unit;         // between apostrophes under "#SCALE_TITLE"
    std::string storm_name;   // between apostrophes under "#TITLE", in 12 columns
    std::string plots;        // under "#PLOTS": the level index
    // The plot section read (N) with the vertical stretched 2.5 times, as the
    // radius-height sections are drawn; otherwise passed over (Y).
    bool stretched = false;
};

// The lines of the file, without newlines.
std::vector<std::string> batch_file_lines(const BatchPanel& panel);

// The lines joined, each ending in a newline.
std::string batch_file_text(const BatchPanel& panel);

}  // namespace eyewall::plot_control
