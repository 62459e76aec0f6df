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
    std::string* field;
    std::size_t length;
};
struct Item {
    std::variant<std::int32_t*, float*, TextField> value;
    bool panel_one_only = false;
};

struct Section {
    std::string_view key;
    std::vector<Item> items;
    int skipped_for_yes;  // label and value lines passed over for the answer Y
    bool separator;       // a separator line ends the section
    bool caps_answer;     // the answer is upper-cased (and reported when not Y or N)
};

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

Section section_of(PlotState& st, int key) {
    auto& c = st.coord;
    auto& g = st.grid;
    switch (key) {
        case kCoordinates:
            return {kDefaultKeys[kCoordinates],
                    {{&c.horiz_beg}, {&c.horiz_end}, {&c.vert_beg}, {&c.vert_end}},
                    8,
                    true,
                    true};
        case kGrid:
            return {kDefaultKeys[kGrid],
                    {{&g.pri_grid1}, {&g.pri_grid2}, {&g.sec_grid1}, {&g.sec_grid2}},
                    8,
                    true,
                    false};
        case kScale:
            return {kDefaultKeys[kScale],
                    {{TextField{&st.flag.scale_pos, 3}, true},
                     {&st.box.scale_w, true},
                     {&st.box.scale_h, true}},
                    6,
                    true,
                    false};
        case kLine:
            return {kDefaultKeys[kLine],
                    {{&st.contint.cont_offset},
                     {&st.line.zero_linewidth, true},
                     {&st.line.linewidth, true},
                     {&st.contint.dash_on, true},
                     {&st.contint.dash_off, true},
                     {&st.contint.dash_beg, true}},
                    12,
                    true,
                    false};
        case kVector: {
            auto& v = st.vectors;
            return {kDefaultKeys[kVector],
                    {{&st.skip.ptskip},
                     {&v.vec_speed},
                     {&v.vec_length},
                     {&v.arrow_h},
                     {&v.arrow_hh},
                     {&v.arrow_ht}},
                    12,
                    true,
                    false};
        }
        case kFont:
            return {kDefaultKeys[kFont],
                    {{&st.font.font_title, true},
                     {&st.font.font_num, true},
                     {&st.font.font_label, true}},
                    6,
                    true,
                    false};
        case kPlot:
            return {kDefaultKeys[kPlot],
                    {{&st.stretch.stretch_horiz},
                     {&st.stretch.stretch_vert},
                     {&st.text.sp_horiz_text, true},
                     {&st.text.sp_vert_text, true},
                     {&st.text.sp_scale, true},
                     {&st.pos.row_space, true},
                     {&st.pos.col_space, true},
                     {TextField{&st.flag.title_flag, 3}},
                     {TextField{&st.flag.grid_flag, 4}}},
                    18,
                    true,
                    false};
        default: {
            auto& p = st.page;
            return {kDefaultKeys[kPage],
                    {{&p.page_w, true},
                     {&p.page_h, true},
                     {&p.l_marg, true},
                     {&p.r_marg, true},
                     {&p.t_marg, true},
                     {&p.b_marg, true}},
                    12,
                    false,
                    false};
        }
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

void read_section(const Section& s, BatchInput& b, int panel) {
    BatchValues v(b.in, s.key);
    char answer = ' ';
    v.character(answer);
    if (s.caps_answer) answer = change2caps(answer, b.fort200);
    if (answer == 'Y') {
        skiplines(b.in, s.skipped_for_yes);
        return;
    }
    if (answer != 'N') return;  // the section's lines pass as keys that match nothing
    for (const Item& item : s.items) {
        if (item.panel_one_only && panel != 1) {
            skiplines(b.in, 2);
            continue;
        }
        skiplines(b.in, 1);
        read_item(v, item);
    }
    if (s.separator) skiplines(b.in, 1);
}

// One threshold list: its count, then that many values.
void read_thresholds(BatchValues& v, const fortran::LineReader& in, std::int32_t& count,
                     std::array<float, kMaxThresholds>& values, const char* what) {
    v.integer(count);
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
    if (k < 0) return;
    if (k == kEof) {
        done = 'Y';
    } else if (k == kNonUniform) {
        read_non_uniform(st, b);
    } else {
        read_section(section_of(st, k), b, panel);
    }
}

}  // namespace eyewall::fieldpainter
