// The batch file's main part, the reading loop and the shared line helpers.
#include "fieldpainter/batch_file.hpp"

#include <array>

#include "fieldpainter/batch_values.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

namespace {

// A value read for panel 1 only: later panels pass over its line.
template <class Read>
void panel_one_only(BatchInput& b, int panel, Read read) {
    // Only panel 1 runs the read. Later panels drop exactly one line through skiplines, which
    // throws InputError if the file has already ended.
    if (panel == 1)
        read();
    else
        skiplines(b.in, 1);
}

void read_plots(PlotState& st, BatchValues& v, int panel) {
    // The flag is read at the moment "#PLOTS" is met, so a "#LEVEL_FLAG" line that comes later in
    // the file does not steer this read. With any other flag the value line stays unread and is
    // tried as a key on the next pass of readvar.
    const char lf = st.flag.level_flag;
    if (lf == 'D' || lf == 'd')
        v.real(st.plt(panel));
    else if (lf == 'L' || lf == 'l')
        v.integer(st.lev.lev_index);
    // any other level flag: the value line is not read here
}

// The catalog's name; "NONE" (its first four characters) names none.
void read_catalog_name(PlotState& st, BatchValues& v) {
    // The read is capped at 80 characters. The check below looks only at the first four characters
    // and is case-sensitive, so "NONEXYZ" also becomes "none", while "none" stays as written.
    v.file_name(st.size80.catalog_name, 80);
    if (st.size80.catalog_name.compare(0, 4, "NONE") == 0)
        st.size80.catalog_name = fortran::fixed_text("none", 80);
}

// "#PLANE_INC": its value, the three lines after it, and the field codes.
void read_plane_inc(PlotState& st, BatchValues& v, BatchInput& b, char& done) {
    // Setting done ends readvar's loop, so no main key after "#PLANE_INC" is read. The field code
    // is built from whatever the four field names hold at this point.
    v.integer(st.skip.plane_inc);
    skiplines(b.in, 3);
    done = 'Y';
    std::string code;
    // The names are read 15 wide, and 8 characters are taken from each. For example, "U" padded
    // gives "U       ", and four names give a 32-character code.
    for (int i = 1; i <= 4; ++i) code += st.str.field_name(i).substr(0, 8);
    st.psname.field_code = code;
}

void read_data_file(PlotState& st, BatchValues& v, BatchInput& b) {
    // The whole line is taken, so slashes need no quotes. It is then echoed to standard output
    // after "data_file: ".
    v.whole_line(st.size80.data_file);
    fortran::list_print(b.out, "data_file: ", st.size80.data_file);
}

// What a main key's reading works on.
struct MainValue {
    PlotState& st;
    BatchValues& v;
    BatchInput& b;
    int panel;
    // Points to readvar's loop switch; only "#PLANE_INC" sets it.
    char& done;
};

// "#COLOR" and "#FILL_FLAG": one character, y and n in capitals.
void read_switch(const MainValue& m, char& c) {
    // A character other than y, n, Y or N is reported in fort.200 and kept as read.
    m.v.character(c);
    c = change2caps(c, m.b.fort200);
}

// The lambdas in the table capture nothing, so they convert to plain function pointers and the
// table can be constexpr.
struct MainKey {
    std::string_view key;
    void (*read)(const MainValue&);
};

// The main keys in their order of matching.
constexpr std::array<MainKey, 25> kMainKeys{{
    {"#OUTPUT_NAME",
     [](const MainValue& m) {
         panel_one_only(m.b, m.panel, [&] { m.v.whole_line(m.st.psname.ps_file); });
     }},
    {"#DATA_FILE", [](const MainValue& m) { read_data_file(m.st, m.v, m.b); }},
    {"#INPUT_FLAG", [](const MainValue& m) { m.v.character(m.st.flag.input_flag); }},
    {"#COLOR", [](const MainValue& m) { read_switch(m, m.st.flag.color); }},
    {"#FIX_AXIS", [](const MainValue& m) { m.v.character(m.st.flag.fix_axis); }},
    {"#CONTOUR_TYPE", [](const MainValue& m) { m.v.integer(m.st.contint.contour_type); }},
    {"#FIELD1", [](const MainValue& m) { m.v.text(m.st.str.field_name(1), 15); }},
    {"#FIELD2", [](const MainValue& m) { m.v.text(m.st.str.field_name(2), 15); }},
    {"#FIELD3", [](const MainValue& m) { m.v.text(m.st.str.field_name(3), 15); }},
    {"#FIELD4", [](const MainValue& m) { m.v.text(m.st.str.field_name(4), 15); }},
    {"#PLOT_TYPE", [](const MainValue& m) { m.v.integer(m.st.pltinfo.plot_type); }},
    {"#FILL_FLAG", [](const MainValue& m) { read_switch(m, m.st.flag.fill_flag); }},
    {"#FILL_BEG", [](const MainValue& m) { m.v.real(m.st.fill.fill_beg); }},
    {"#FILL_END", [](const MainValue& m) { m.v.real(m.st.fill.fill_end); }},
    {"#FILL_INC", [](const MainValue& m) { m.v.real(m.st.fill.fill_inc); }},
    {"#NOFILL_BEG", [](const MainValue& m) { m.v.real(m.st.fill.nofill_beg); }},
    {"#NOFILL_END", [](const MainValue& m) { m.v.real(m.st.fill.nofill_end); }},
    {"#NOFILL_INC", [](const MainValue& m) { m.v.real(m.st.fill.nofill_inc); }},
    {"#PANEL_TITLE", [](const MainValue& m) { m.v.text(m.st.size80.panel_title, 80); }},
    {"#SCALE_TITLE",
     [](const MainValue& m) {
         panel_one_only(m.b, m.panel, [&] { m.v.text(m.st.titl.scale_title, 15); });
     }},
    {"#TITLE",
     [](const MainValue& m) {
         panel_one_only(m.b, m.panel, [&] { m.v.text(m.st.titl.page_title, 40); });
     }},
    {"#LEVEL_FLAG", [](const MainValue& m) { m.v.character(m.st.flag.level_flag); }},
    {"#PLOTS", [](const MainValue& m) { read_plots(m.st, m.v, m.panel); }},
    {"#CATALOG_NAME", [](const MainValue& m) { read_catalog_name(m.st, m.v); }},
    {"#PLANE_INC", [](const MainValue& m) { read_plane_inc(m.st, m.v, m.b, m.done); }},
}};

// Builds a table of keys only, in the same order as kMainKeys, so the index match_key returns
// selects the matching rule directly.
constexpr std::array<std::string_view, kMainKeys.size()> key_names() {
    std::array<std::string_view, kMainKeys.size()> names{};
    for (std::size_t k = 0; k < kMainKeys.size(); ++k) names[k] = kMainKeys[k].key;
    return names;
}
constexpr auto kMainKeyNames = key_names();

}  // namespace

// substr clamps to the line's length, so a line shorter than a key never matches it. The first key
// that is a prefix wins: for "#COLORYES" the result is 3, the index of "#COLOR".
int match_key(std::string_view line, std::span<const std::string_view> keys) {
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (line.substr(0, keys[k].size()) == keys[k]) return static_cast<int>(k);
    return -1;
}

void skiplines(fortran::LineReader& in, int count) {
    for (int n = 0; n < count; ++n) {
        // Each skipped line must exist; running out throws an error that names where reading
        // stopped.
        const auto r = fortran::skip_line(in);
        if (!r.ok()) throw InputError(fortran::describe(r, in) + ": the batch file ends early");
    }
}

char change2caps(char c, DiagnosticFile& fort200) {
    if (c == 'y') return 'Y';
    if (c == 'n') return 'N';
    // Only Y and N pass silently. Any other character, the blank included, is reported but still
    // returned unchanged, so the caller keeps the bad value.
    if (c != 'Y' && c != 'N')
        fort200.list("ERROR..parameter: ", std::string_view(&c, 1), ".. must be Y or N");
    return c;
}

void readbatch1(PlotState& st, BatchInput& b, int panel, std::string_view key, char& done) {
    const int k = match_key(key, kMainKeyNames);
    // A line that matches no main key is passed over, and done stays 'N'.
    if (k < 0) return;
    const MainKey& rule = kMainKeys[static_cast<std::size_t>(k)];
    // A new BatchValues is made for each key, so any read error names the key whose value failed.
    BatchValues v(b.in, rule.key);
    rule.read({st, v, b, panel, done});
}

char readvar(PlotState& st, BatchInput& b, int panel, int mode) {
    char done = 'N';
    // Any other mode returns 'N' at once without touching the file.
    if (mode != 0 && mode != 1) return done;
    std::string line;
    while (done == 'N') {
        // If the file ends before the part's end key, an InputError is thrown that names the
        // missing key: "#PLANE_INC" for mode 0 and "#EOF" for mode 1.
        if (!b.in.next(line))
            throw InputError(b.in.where() + ": the batch file ends before " +
                             (mode == 0 ? "\"#PLANE_INC\"" : "\"#EOF\""));
        // Only the first 80 characters are matched, and substr keeps shorter lines whole.
        const std::string_view key = std::string_view(line).substr(0, 80);
        if (mode == 0)
            readbatch1(st, b, panel, key, done);
        else
            readbatch2(st, b, panel, key, done);
    }
    return done;
}

}  // namespace eyewall::fieldpainter
