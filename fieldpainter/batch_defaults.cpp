// The batch file's default part: the "#DEFAULT ..." sections, "#NON-UNIFORM INTERVALS"
// and "#EOF".
#include <array>
#include <string>
#include <variant>

#include "fieldpainter/batch_file.hpp"
#include "fieldpainter/batch_values.hpp"
#include "foundation/errors.hpp"

namespace eyewall::fieldpainter {

namespace {

// One item of a section: a label line (passed over) and a value line.
struct TextField {
    // The string that takes the text; length is passed with it to BatchValues::text: 3 for the
    // scale position and title flag, 4 for the grid flag.
    std::string* field;
    std::size_t length;
};
// The alternative held in value chooses which BatchValues reader read_item calls. panel_one_only
// marks a page-wide item, which read_section reads only on panel 1.
struct Item {
    std::variant<std::int32_t*, float*, TextField> value;
    bool panel_one_only = false;
};

// readbatch2 compares match_key's result with these values and indexes kDefaultKeys with them, so
// the enumerators and the key texts must stay in the same order.
enum DefaultKey {
    kCoordinates,
    kGrid,
    kScale,
    kLine,
    kVector,
    kFont,
    kPlot,
    kPage,
    kNonUniform,
    kEof
};

constexpr std::array<std::string_view, 10> kDefaultKeys{
    "#DEFAULT COORDINATES",   "#DEFAULT GRID", "#DEFAULT SCALE", "#DEFAULT LINE",
    "#DEFAULT VECTOR",        "#DEFAULT FONT", "#DEFAULT PLOT",  "#DEFAULT PAGE",
    "#NON-UNIFORM INTERVALS", "#EOF",
};

// The items of a section, in their order; page-wide items are marked true.
std::vector<Item> items_of(PlotState& st, int key) {
    auto& c = st.coord;
    auto& g = st.grid;
    auto& v = st.vectors;
    auto& p = st.page;
    switch (key) {
        case kCoordinates:
            return {{&c.horiz_beg}, {&c.horiz_end}, {&c.vert_beg}, {&c.vert_end}};
        case kGrid:
            return {{&g.pri_grid1}, {&g.pri_grid2}, {&g.sec_grid1}, {&g.sec_grid2}};
        case kScale:
            // The scale's position and box size are page-wide, so all three are marked.
            return {{TextField{&st.flag.scale_pos, 3}, true},
                    {&st.box.scale_w, true},
                    {&st.box.scale_h, true}};
        // Only the contour offset is read for each panel; the line widths and the dash pattern are
        // page-wide.
        case kLine:
            return {{&st.contint.cont_offset},    {&st.line.zero_linewidth, true},
                    {&st.line.linewidth, true},   {&st.contint.dash_on, true},
                    {&st.contint.dash_off, true}, {&st.contint.dash_beg, true}};
        case kVector:
            return {{&st.skip.ptskip}, {&v.vec_speed}, {&v.vec_length},
                    {&v.arrow_h},      {&v.arrow_hh},  {&v.arrow_ht}};
        case kFont:
            return {{&st.font.font_title, true},
                    {&st.font.font_num, true},
                    {&st.font.font_label, true}};
        case kPlot:
            return {{&st.stretch.stretch_horiz},       {&st.stretch.stretch_vert},
                    {&st.text.sp_horiz_text, true},    {&st.text.sp_vert_text, true},
                    {&st.text.sp_scale, true},         {&st.pos.row_space, true},
                    {&st.pos.col_space, true},         {TextField{&st.flag.title_flag, 3}},
                    {TextField{&st.flag.grid_flag, 4}}};
        // readbatch2 sends "#NON-UNIFORM INTERVALS" and "#EOF" elsewhere, so only kPage reaches
        // this default.
        default:
            return {{&p.page_w, true}, {&p.page_h, true}, {&p.l_marg, true},
                    {&p.r_marg, true}, {&p.t_marg, true}, {&p.b_marg, true}};
    }
}

void read_item(BatchValues& v, const Item& item) {
    if (auto i = std::get_if<std::int32_t*>(&item.value))
        v.integer(**i);
    else if (auto r = std::get_if<float*>(&item.value))
        v.real(**r);
    else {
        const auto& t = std::get<TextField>(item.value);
        v.text(*t.field, t.length);
    }
}

// One "#DEFAULT" section after its key.  Only the coordinates' answer is put in capitals;
// Y passes over the items' label and value lines; every section but the page ends with a
// separator line.
void read_section(PlotState& st, int key, BatchInput& b, int panel) {
    BatchValues v(b.in, kDefaultKeys[static_cast<std::size_t>(key)]);
    const std::vector<Item> items = items_of(st, key);
    char answer = ' ';
    v.character(answer);
    // Only this answer is capitalised, so a lower-case y or n in any other section matches neither
    // branch below.
    if (key == kCoordinates) answer = change2caps(answer, b.fort200);
    if (answer == 'Y') {
        // Each item has a label line and a value line, so "#DEFAULT LINE" with six items passes
        // over 12 lines.
        skiplines(b.in, 2 * static_cast<int>(items.size()));
        return;
    }
    if (answer != 'N') return;  // the section's lines pass as keys that match nothing
    for (const Item& item : items) {
        // On panels after the first, a page-wide item's label and value lines are both skipped.
        // This keeps the reader on the next item's label without changing the value set by panel
        // 1.
        if (item.panel_one_only && panel != 1) {
            skiplines(b.in, 2);
            continue;
        }
        // The label line is passed over, then the value is read from the line after it.
        skiplines(b.in, 1);
        read_item(v, item);
    }
    // The page section has no separator line to pass over.
    if (key != kPage) skiplines(b.in, 1);
}

// One threshold list: its count, then that many values.
void read_thresholds(BatchValues& v, const fortran::LineReader& in, std::int32_t& count,
                     std::array<float, kMaxThresholds>& values, const char* what) {
    v.integer(count);
    // The count is checked before any values are read, because the values fill a fixed array of
    // kMaxThresholds entries. A count of 0 reads no values.
    if (count < 0 || count > kMaxThresholds)
        throw InputError(in.where() + ": " + std::to_string(count) + " " + what +
                         " thresholds under \"#NON-UNIFORM INTERVALS\"; a list holds 0 to " +
                         std::to_string(kMaxThresholds));
    v.reals(std::span<float>(values.data(), static_cast<std::size_t>(count)));
}

void read_non_uniform(PlotState& st, BatchInput& b) {
    BatchValues v(b.in, kDefaultKeys[kNonUniform]);
    char answer = ' ';
    v.character(answer);
    auto& n = st.non_unif_int;
    // Only a capital Y turns the non-uniform intervals off and passes over the section's four
    // lines. Any other answer, y included, turns them on and reads the fill list, then the line
    // list.
    if (answer == 'Y') {
        n.nonuniform = 0;
        skiplines(b.in, 4);
        return;
    }
    n.nonuniform = 1;
    read_thresholds(v, b.in, n.num_fill_thr, st.non_unif_r.fill_thr_, "fill");
    read_thresholds(v, b.in, n.num_line_thr, st.non_unif_r.line_thr_, "line");
}

}  // namespace

void readbatch2(PlotState& st, BatchInput& b, int panel, std::string_view key, char& done) {
    const int k = match_key(key, kDefaultKeys);
    // A key outside the default part returns with done unchanged; done becomes 'Y' only at "#EOF".
    if (k < 0) return;
    if (k == kEof) {
        done = 'Y';
    } else if (k == kNonUniform) {
        read_non_uniform(st, b);
    } else {
        read_section(st, k, b, panel);
    }
}

}  // namespace eyewall::fieldpainter
