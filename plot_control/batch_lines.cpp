/*
 * Produces a batch file by walking one constant table, kLines, from first entry to last. Each
 * entry is either fixed text or a Slot naming a BatchPanel value, and slot_text turns a slot into
 * its line. batch_file_lines drops a line only for an empty name note, so every other line keeps
 * its place in the table. batch_file_text joins the result with a newline after each line.
 */
#include "plot_control/batch_lines.hpp"

#include <cstdint>
#include <string_view>

#include "foundation/fortran_write.hpp"
#include "plot_control/generated_file.hpp"

namespace eyewall::plot_control {

namespace {

// Where a line of the table takes its text.
enum class Slot : std::uint8_t {
    text,  // the table's own text
    output_name,
    name_note,
    data_file,
    fix_axis,
    field3,
    fill_beg,
    fill_end,
    fill_inc,
    panel_title,
    scale_title,
    title,
    plots,
    plot_answer,
    stretch_vert,
};

// A table entry is either text, with slot left at Slot::text, or a slot with empty text.
// batch_file_lines uses the text only when the slot is Slot::text.
struct Line {
    // Implicit, so that the table below reads as the file's lines.
    constexpr Line(const char* t) : text(t) {}  // NOLINT(google-explicit-constructor)
    constexpr Line(Slot s) : slot(s) {}         // NOLINT(google-explicit-constructor)
    Slot slot = Slot::text;
    std::string_view text;
};

constexpr std::size_t kDataFileColumns = 80;
constexpr std::size_t kStormNameColumns = 12;

// The batch file, line by line.
// clang-format off
constexpr Line kLines[] = {
    // main part
    "#OUTPUT_NAME*  !name of the output file", Slot::output_name, Slot::name_note,
    "#INPUT_FLAG (C or T)  !C=Cedric; T=Text", "T",
    "#DATA_FILE", Slot::data_file,
    "#COLORYES", "Y",
    "#CONTOUR_TYPE", "0",
    "#FIX_AXIS", Slot::fix_axis,
    "#FIELD1", "U",
    "#FIELD2", "V",
    "#FIELD3", Slot::field3,
    "#FIELD4", "Z",
    "#PLOT_TYPE", "2",
    "#FILL_FLAG", "Y",
    "#FILL_BEG", Slot::fill_beg,
    "#FILL_END", Slot::fill_end,
    "#FILL_INC", Slot::fill_inc,
    "#NOFILL_BEG", "30.0",
    "#NOFILL_END", "65.0",
    "#NOFILL_INC", "5.0",
    "#PANEL_TITLE", Slot::panel_title, "'",
    "#SCALE_TITLE", Slot::scale_title,
    "#TITLE", Slot::title,
    "#LEVEL_FLAG", "L",
    "#PLOTS", Slot::plots,
    "#CATALOG_NAME", "'NONE'",
    "#PLANE_INC", "8",
    "*****", "#THE FOLLOWING", "*****",
    // default part: 8 lines after the answer
    "#DEFAULT COORDINATES PARAMETERS", "Y",
    "#HORIZ_BEG", "0.0", "#HORIZ_END", "30.00", "#VERT_BEG", "0.00", "#VERT_END", "15.00",
    "******",
    "#DEFAULT GRID PARAMETERS", "Y",
    "#PRI_GRID1", "5", "#PRI_GRID2", "5", "#SEC_GRID1", "1", "#SEC_GRID2", "1",
    "******",
    // 6 lines
    "#DEFAULT SCALE PARAMETERS", "Y",
    "#SCALE_POS*", "HOR", "SCALE_W*", ".25", "SCALE_H*", "8.00",
    "******",
    // 12 lines
    "#DEFAULT LINE PARAMETERS", "Y",
    "#CONT_OFFSET", "30", "#ZERO_LINEWIDTH*", "1.5", "#LINEWIDTH*", "1.0",
    "DASH_ON*", "5", "#DASH_OFF*", "3", "#DASH_BEG*", "15",
    "*******",
    // 12 lines, read
    "#DEFAULT VECTOR PARAMETERS", "N",
    "#PTSKIP", "2", "#VEC_SPEED", "10.0", "#VEC_LENGTH", "1.0",
    "#ARROW_H", ".30", "#ARROW_HH", ".25", "#ARROW_HT", ".05",
    "*******",
    // 6 lines
    "#DEFAULT FONT PARAMETERS", "Y",
    "#FONT_TITLE*", "15", "#FONT_NUM*", "8", "#FONT_LABEL*", "8",
    "*******",
    // 18 lines
    "#DEFAULT PLOT PARAMETERS", Slot::plot_answer,
    "#STRETCH_HORIZ", "1.0", "#STRETCH_VERT", Slot::stretch_vert,
    "#SP_HORIZ_TEXT*", ".15", "#SP_VERT_TEXT*", ".15", "#SP_SCALE*", ".75",
    "#SP_ROW*", "1.0", "#SP_COL*", ".50", "#TITLE_FLAG", "ON", "#GRID_FLAG", "BOTH",
    "*******",
    // 12 lines, no separator
    "#DEFAULT PAGE PARAMETERS", "Y",
    "#PAGE_WIDTH(CM)*", "21.59", "#PAGE_HEIGHT(CM)*", "27.94",
    "#L_MARG*", "1.50", "#R_MARG*", "1.50", "#T_MARG*", ".50", "#B_MARG*", ".50",
    "#EOF",
};
// clang-format on

std::string quoted(const std::string& s) {
    // Wraps the value in apostrophes as it stands, so the unit m/s becomes 'm/s'.
    return "'" + s + "'";
}

// Maps a value slot to its single line. The storm name is first set to 12 columns and then quoted,
// so the apostrophes sit outside the fixed-width field.
std::string slot_text(Slot slot, const BatchPanel& p) {
    switch (slot) {
        case Slot::output_name:
            return p.output_name;
        case Slot::name_note:
            return p.name_note;
        case Slot::data_file:
            return fortran::fixed_text(p.data_file, kDataFileColumns);
        case Slot::fix_axis:
            return std::string(1, p.fix_axis);
        case Slot::field3:
            return p.field3;
        case Slot::fill_beg:
            return p.fill_beg;
        case Slot::fill_end:
            return p.fill_end;
        case Slot::fill_inc:
            return p.fill_inc;
        case Slot::panel_title:
            return p.panel_title;
        case Slot::scale_title:
            return quoted(p.unit);
        case Slot::title:
            return quoted(fortran::fixed_text(p.storm_name, kStormNameColumns));
        case Slot::plots:
            return p.plots;
        case Slot::plot_answer:
            // These two slots follow the same flag. A stretched panel answers N, so the plot
            // section is read and gets a vertical stretch of 2.5. An unstretched panel answers Y
            // with 1.0, and the plotter passes that section over.
            return p.stretched ? "N" : "Y";
        case Slot::stretch_vert:
            return p.stretched ? "2.5" : "1.0";
        case Slot::text:
            break;
    }
    // Reached only for Slot::text, which batch_file_lines never passes here because it copies the
    // table's own text instead.
    return {};
}

}  // namespace

std::vector<std::string> batch_file_lines(const BatchPanel& panel) {
    std::vector<std::string> lines;
    // The table's size is an upper bound, since at most the one name-note line is left out.
    lines.reserve(std::size(kLines));
    for (const Line& l : kLines) {
        // Only the name-note slot is ever skipped, so each default section keeps the exact line
        // count that the plotter's count-based skipping expects.
        if (l.slot == Slot::name_note && panel.name_note.empty()) continue;
        lines.push_back(l.slot == Slot::text ? std::string(l.text) : slot_text(l.slot, panel));
    }
    return lines;
}

std::string batch_file_text(const BatchPanel& panel) {
    return joined_lines(batch_file_lines(panel));
}

}  // namespace eyewall::plot_control
