// Batch files for the plotter's tests: the typical horizontal wind-speed panel as the
// routine batch-file writers make it, with helpers to change a value or a section.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eyewall::fieldpainter::testing {

using Lines = std::vector<std::string>;

// Each line gets its own trailing newline, the last one included, so the text always ends in "\n";
// an empty list gives an empty string.
inline std::string joined(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The main part, up to and with the three lines after "#PLANE_INC".
inline Lines typical_main_part(const std::string& output = "wind_speed.ps") {
    // The list ends with "#PLANE_INC", "8" and the three-line "*****", "#THE FOLLOWING", "*****"
    // trailer. with_value adds a missing key at a fixed distance of four lines from the end of
    // whatever list it gets, so adding or removing lines here moves where such keys land.
    return {
        "#OUTPUT_NAME*  !name of the output file",
        output,
        "#INPUT_FLAG (C or T)  !C=Cedric; T=Text",
        "T",
        "#DATA_FILE",
        "090823H1_1200_xy.w",
        "#COLORYES",
        "Y",
        "#CONTOUR_TYPE",
        "0",
        "#FIX_AXIS",
        "Z",
        "#FIELD1",
        "U",
        "#FIELD2",
        "V",
        "#FIELD3",
        "S",
        "#FIELD4",
        "Z",
        "#PLOT_TYPE",
        "2",
        "#FILL_FLAG",
        "Y",
        "#FILL_BEG",
        "0.0",
        "#FILL_END",
        "90.0",
        "#FILL_INC",
        "5.0",
        "#NOFILL_BEG",
        "30.0",
        "#NOFILL_END",
        "65.0",
        "#NOFILL_INC",
        "5.0",
        "#PANEL_TITLE",
        "WindSpeed",
        "'",
        "#SCALE_TITLE",
        "'m/s'",
        "#TITLE",
        "'BILL 2009'",
        "#LEVEL_FLAG",
        "L",
        "#PLOTS",
        "3",
        "#CATALOG_NAME",
        "'NONE'",
        "#PLANE_INC",
        "8",
        "*****",
        "#THE FOLLOWING",
        "*****",
    };
}

// One default section: key, answer, label and value lines, separator.
inline Lines default_section(const std::string& key, const std::string& answer,
                             const std::vector<std::pair<std::string, std::string>>& items,
                             bool separator = true) {
    // Lines come out as key, answer, then label and value for each item in the order given, then
    // "*******" unless separator is false. Example: coordinates_section("Y") yields 2 + 4 * 2 + 1
    // = 11 lines.
    Lines l{key, answer};
    for (const auto& [label, value] : items) {
        l.push_back(label);
        l.push_back(value);
    }
    if (separator) l.push_back("*******");
    return l;
}

// Both axes default to -50.0 through 50.0; a caller passes all four bounds as text exactly as they
// should appear in the file.
inline Lines coordinates_section(const std::string& answer, const std::string& hb = "-50.0",
                                 const std::string& he = "50.0", const std::string& vb = "-50.0",
                                 const std::string& ve = "50.0") {
    return default_section(
        "#DEFAULT COORDINATES PARAMETERS", answer,
        {{"#HORIZ_BEG", hb}, {"#HORIZ_END", he}, {"#VERT_BEG", vb}, {"#VERT_END", ve}});
}
// Primary grid values default to 10 and secondary ones to 1; only the answer and these four values
// vary.
inline Lines grid_section(const std::string& answer, const std::string& p1 = "10",
                          const std::string& p2 = "10", const std::string& s1 = "1",
                          const std::string& s2 = "1") {
    return default_section(
        "#DEFAULT GRID PARAMETERS", answer,
        {{"#PRI_GRID1", p1}, {"#PRI_GRID2", p2}, {"#SEC_GRID1", s1}, {"#SEC_GRID2", s2}});
}
// The labels are written exactly as given here; only the answer, position, width and height vary.
inline Lines scale_section(const std::string& answer, const std::string& pos = "HOR",
                           const std::string& w = "0.75", const std::string& h = "10.0") {
    return default_section("#DEFAULT SCALE PARAMETERS", answer,
                           {{"#SCALE_POS*", pos}, {"SCALE_W*", w}, {"SCALE_H*", h}});
}
// Every value is fixed, so only the Y/N answer differs between calls.
inline Lines line_section(const std::string& answer) {
    return default_section("#DEFAULT LINE PARAMETERS", answer,
                           {{"#CONT_OFFSET", "20"},
                            {"#ZERO_LINEWIDTH*", "1.5"},
                            {"#LINEWIDTH*", "0.5"},
                            {"DASH_ON*", "6"},
                            {"#DASH_OFF*", "3"},
                            {"#DASH_BEG*", "0"}});
}
// typical_default_part passes "N" here, so the vector values appear in the file but are answered
// no.
inline Lines vector_section(const std::string& answer) {
    return default_section("#DEFAULT VECTOR PARAMETERS", answer,
                           {{"#PTSKIP", "2"},
                            {"#VEC_SPEED", "10.0"},
                            {"#VEC_LENGTH", "1.0"},
                            {"#ARROW_H", ".30"},
                            {"#ARROW_HH", ".25"},
                            {"#ARROW_HT", ".05"}});
}
// The title, number and label sizes are passed through as text, defaulting to 15, 8 and 10.
inline Lines font_section(const std::string& answer, const std::string& title = "15",
                          const std::string& num = "8", const std::string& label = "10") {
    return default_section("#DEFAULT FONT PARAMETERS", answer,
                           {{"#FONT_TITLE*", title}, {"#FONT_NUM*", num}, {"#FONT_LABEL*", label}});
}
// Only the two stretch factors vary; spacing, title and grid flags are fixed.
inline Lines plot_section(const std::string& answer, const std::string& stretch_h = "1.0",
                          const std::string& stretch_v = "1.0") {
    return default_section("#DEFAULT PLOT PARAMETERS", answer,
                           {{"#STRETCH_HORIZ", stretch_h},
                            {"#STRETCH_VERT", stretch_v},
                            {"#SP_HORIZ_TEXT*", "0.5"},
                            {"#SP_VERT_TEXT*", "0.5"},
                            {"#SP_SCALE*", "0.5"},
                            {"#SP_ROW*", "1.0"},
                            {"#SP_COL*", "1.0"},
                            {"#TITLE_FLAG", "ON"},
                            {"#GRID_FLAG", "BOTH"}});
}
// The page section is the only one built without the "*******" separator, so in
// typical_default_part its last value line is followed directly by "#EOF".
inline Lines page_section(const std::string& answer, const std::string& w = "21.59",
                          const std::string& h = "27.94") {
    return default_section("#DEFAULT PAGE PARAMETERS", answer,
                           {{"#PAGE_WIDTH(CM)*", w},
                            {"#PAGE_HEIGHT(CM)*", h},
                            {"#L_MARG*", "1.0"},
                            {"#R_MARG*", "1.0"},
                            {"#T_MARG*", "1.0"},
                            {"#B_MARG*", "1.0"}},
                           false);
}

// The default part of the typical file: every section Y but the vectors (N).
inline Lines typical_default_part() {
    // Sections are appended in a fixed order ending with the page section; "#EOF" must stay the
    // last line because with_section inserts unmatched sections just before it.
    Lines l;
    for (const Lines& s :
         {coordinates_section("Y"), grid_section("Y"), scale_section("Y"), line_section("Y"),
          vector_section("N"), font_section("Y"), plot_section("Y"), page_section("Y")})
        l.insert(l.end(), s.begin(), s.end());
    l.push_back("#EOF");
    return l;
}

// a is taken by value, so the caller's first list is left unchanged and only the copy grows.
inline Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The batch text is the main part followed directly by the default part, joined one line per row.
inline std::string typical_batch_file(const std::string& output = "wind_speed.ps") {
    return joined(concat(typical_main_part(output), typical_default_part()));
}

// The lines with the value line after the first line that starts with key replaced.
inline Lines with_value(Lines lines, const std::string& key, const std::string& value) {
    // A key matches by prefix (rfind at 0), so a long label such as "#INPUT_FLAG (C or T)
    // !C=Cedric; T=Text" can be matched by its full text. The i + 1 bound ensures a value line
    // follows, and only the first match is changed. Example: key "#PLOTS" with value "21" turns
    // the "3" after "#PLOTS" into "21".
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(key, 0) == 0) {
            lines[i + 1] = value;
            return lines;
        }
    // The insert counts four lines back from the end, so the list must hold at least four lines.
    lines.insert(lines.end() - 4, {key, value});  // before "#PLANE_INC"
    return lines;
}

// The lines without the first key that starts with key and its value line.
inline Lines without_key(Lines lines, const std::string& key) {
    // Only the first match and the line after it are removed; if no line matches, the lines come
    // back unchanged. The i + 1 bound ensures both erased lines exist.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(key, 0) == 0) {
            lines.erase(lines.begin() + static_cast<long>(i),
                        lines.begin() + static_cast<long>(i) + 2);
            break;
        }
    return lines;
}

// The default part with one section replaced (matched by its key line).
inline Lines with_section(Lines part, const Lines& section) {
    // The section's first line must match a key line exactly, so section must not be empty, since
    // front() is read on every pass.
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != section.front()) continue;
        // The old section runs up to the next "#DEFAULT", "#NON-UNIFORM" or "#EOF" line and
        // includes its "*******" separator. Example: replacing the coordinates section of
        // typical_default_part removes its 11 lines and puts the new ones in the same place.
        std::size_t end = i + 1;
        while (end < part.size() && part[end].rfind("#DEFAULT", 0) != 0 && part[end] != "#EOF" &&
               part[end].rfind("#NON-UNIFORM", 0) != 0)
            ++end;
        part.erase(part.begin() + static_cast<long>(i), part.begin() + static_cast<long>(end));
        part.insert(part.begin() + static_cast<long>(i), section.begin(), section.end());
        return part;
    }
    // A section with no match goes just before the last line, which is "#EOF" in
    // typical_default_part.
    part.insert(part.end() - 1, section.begin(), section.end());
    return part;
}

}  // namespace eyewall::fieldpainter::testing
