// The field plotter's records: everything that passes between the steps of a panel (batch
// file, data reader, page layout, PostScript writers) and carries over from one panel to
// the next.  Nothing is reset between panels: a panel starts from what the previous one
// left, and its batch file, data and layout overwrite only what they set.
//
// Each record of the plotter is one struct under its own name (`flag`, `pltinfo`, `coord`,
// ...), gathered into one PlotState that the program owns and hands to every step.  The
// fields keep their names, their order and their starting values; texts keep their widths
// (blank-padded when set from text; the texts that start without a value hold zero bytes).
// Arrays that the plotter counts from 1 are reached through 1-based accessors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eyewall::fieldpainter {

// A text of the records that starts without a value: `length` zero bytes.
inline std::string unset_text(std::size_t length) {
    return std::string(length, '\0');
}

// Switches ("#INPUT_FLAG", "#FIX_AXIS", ...).  A character that starts without a value is 0.
struct FlagRecord {
    char input_flag = 0;             // C or c CEDRIC volume, T or t analysis file
    char fix_axis = 0;               // axis held constant: X, Y or Z in either case
    char horiz_axis = 0;             // letter of the panel's horizontal axis
    char vert_axis = 0;              // letter of the panel's vertical axis
    char orient = 'P';               // P portrait, L landscape
    std::string title_flag = "ON ";  // c3: "ON " writes labels and titles
    std::string grid_flag = "BOTH";  // c4: read, used by no drawing step
    char fill_flag = 0;              // Y fill, N lines
    char level_flag = 0;             // D distance, L level number
    std::string scale_pos = "HOR";   // c3: "HOR" or "VER"
    char color = 0;                  // Y colour, N grey
};

struct PltinfoRecord {
    std::int32_t plot_type = 0;   // "#PLOT_TYPE", 1 to 5
    std::int32_t num_plots = 0;   // set by no routine
    std::int32_t num_panels = 0;  // panels on the page, from the template
    std::int32_t num_box = 0;     // colour-scale boxes
    std::int32_t max_box = 42;    // most colour intervals allowed
};

// The plotted window in km.
struct CoordRecord {
    float horiz_beg = 0, horiz_end = 0, horiz_inc = 0, horiz_num = 0;
    float vert_beg = 0, vert_end = 0, vert_inc = 0, vert_num = 0;
    float fix_beg = 0, fix_end = 0, fix_inc = 0, fix_num = 0;
    float horiz_orig = 0;  // horizontal begin of the data's own grid
    float vert_orig = 0;   // vertical begin of the data's own grid
};

struct LevRecord {
    std::int32_t lev_beg = 0, lev_end = 0, lev_inc = 0;  // set by no routine
    std::int32_t lev_index = 0;                          // level number of the plane drawn
};

struct DistRecord {
    float dist_beg = 0, dist_end = 0, dist_inc = 0;  // set by no routine
};

// Text heights and sizes, cm.
struct BoxRecord {
    float label_ht = 0, title_ht = 0, num_ht = 0, num_w = 0;
    float scale_w = 0.75f;  // "SCALE_W": thickness of the colour scale
    float scale_h = 10.0f;  // "SCALE_H": length of the colour scale
    float horiz_len = 0;    // horizontal extent of the window, km
    float vert_len = 0;     // vertical extent of the window, km
};

// Page geometry, cm.
struct PageRecord {
    float l_marg = 1.0f, r_marg = 1.0f, t_marg = 1.0f, b_marg = 1.0f;
    float page_w = 21.59f, page_h = 27.94f;
    float panel_w = 0, panel_h = 0;
    float box_w_max = 0, box_h_max = 0;
    float box_w = 0, box_h = 0;
    float scale_space_r = 0, left_space = 0, top_space = 0, bottom_space = 0;
};

struct PosRecord {
    float xpos1 = 0, ypos1 = 0;  // lower-left corner of box 1, cm
    float row_space = 1.0f;      // "#SP_ROW"
    float col_space = 1.0f;      // "#SP_COL"
    // The layout's own: the height of panel 1's box in the single row of templates 1, 11
    // and 12 (cm), at which every box of the row stands.
    float row_ypos = 0;
};

struct TextRecord {
    float sp_horiz_text = 0.5f, sp_vert_text = 0.5f, sp_scale = 0.5f;
};

struct StretchRecord {
    float stretch_horiz = 1.0f, stretch_vert = 1.0f;
};

// cm of paper per km along x, y and z (only the two plotted axes are set).
struct KmRecord {
    float xkm = 0, ykm = 0, zkm = 0;
};

struct ShiftRecord {
    float shift_horiz = 0, shift_vert = 0;
};

struct FontRecord {
    std::int32_t font_title = 15, font_num = 8, font_label = 10;
};

// Tick spacing, km.
struct GridRecord {
    std::int32_t pri_grid1 = 10, pri_grid2 = 10, sec_grid1 = 1, sec_grid2 = 1;
};

struct TickRecord {
    float tick_off1 = 0, tick_off2 = 0, tick_frac1 = 0, tick_frac2 = 0;
};

struct LineRecord {
    float zero_linewidth = 1.5f, linewidth = 0.5f;
};

struct ContintRecord {
    std::int32_t cont_offset = 20, dash_on = 6, dash_off = 3, dash_beg = 0;
    std::int32_t contour_type = 0;  // "#CONTOUR_TYPE"
    std::int32_t midval = 0;        // zero-level colour index set by the colour table
};

struct SkipRecord {
    std::int32_t ptskip = -1;    // vector point skip
    std::int32_t plane_inc = 0;  // "#PLANE_INC"
};

struct VectorsRecord {
    float vec_speed = 20.0f, vec_length = 5.0f, vec_scale = 0;
    float arrow_h = 0.2f, arrow_hh = 0.18f, arrow_ht = 0.05f;
};

struct FillRecord {
    float fill_beg = 0, fill_end = 0, fill_inc = 0;
    float nofill_beg = 0, nofill_end = 0, nofill_inc = 0;
    float num_fill = 0, num_nofill = 0;
};

struct NonUnifIntRecord {
    std::int32_t nonuniform = 0;  // 0 uniform intervals, 1 the threshold lists
    std::int32_t num_fill_thr = 0;
    std::int32_t num_line_thr = 0;
};

inline constexpr int kMaxThresholds = 42;

struct NonUnifRRecord {
    std::array<float, kMaxThresholds> fill_thr_{};
    std::array<float, kMaxThresholds> line_thr_{};
    float& fill_thr(int k) { return fill_thr_.at(static_cast<std::size_t>(k - 1)); }
    float& line_thr(int k) { return line_thr_.at(static_cast<std::size_t>(k - 1)); }
    float fill_thr(int k) const { return fill_thr_.at(static_cast<std::size_t>(k - 1)); }
    float line_thr(int k) const { return line_thr_.at(static_cast<std::size_t>(k - 1)); }
};

struct FieldRecord {
    std::array<std::int32_t, 4> field_index_{1, 2, 3, 4};
    std::int32_t cur_field = 0;
    std::int32_t& field_index(int f) { return field_index_.at(static_cast<std::size_t>(f - 1)); }
    std::int32_t field_index(int f) const {
        return field_index_.at(static_cast<std::size_t>(f - 1));
    }
};

struct TitlRecord {
    std::string scale_title = unset_text(15);
    std::string page_title = unset_text(40);
};

struct StrRecord {
    std::array<std::string, 20> boxname_;  // "xpos1 " .. "ypos10", six characters each
    std::string horiz_unit = unset_text(3);
    std::string vert_unit = unset_text(3);
    std::array<std::string, 4> field_name_;  // fifteen characters each
    StrRecord();
    std::string& boxname(int n) { return boxname_.at(static_cast<std::size_t>(n - 1)); }
    const std::string& boxname(int n) const { return boxname_.at(static_cast<std::size_t>(n - 1)); }
    std::string& field_name(int f) { return field_name_.at(static_cast<std::size_t>(f - 1)); }
    const std::string& field_name(int f) const {
        return field_name_.at(static_cast<std::size_t>(f - 1));
    }
};

struct Size80Record {
    std::string catalog_name = unset_text(80);
    std::string data_file = unset_text(80);
    std::string panel_title = unset_text(80);
};

struct PsnameRecord {
    std::string ps_file = unset_text(80);
    std::string field_code = unset_text(32);  // 4 x 4 pieces of 2 characters
    // Piece (j, i): characters 2j-1 .. 2j of field name i (j, i = 1 .. 4).
    std::string_view piece(int j, int i) const {
        return std::string_view(field_code)
            .substr(static_cast<std::size_t>((i - 1) * 8 + (j - 1) * 2), 2);
    }
};

// The grid origin.
struct OrigRecord {
    std::int32_t lat_deg = 0, lat_min = 0, lat_sec = 0;
    std::int32_t lon_deg = 0, lon_min = 0, lon_sec = 0;
    std::int32_t orig_x = 0, orig_y = 0;
    std::int32_t orig_ang = 0;  // direction of the x axis, 1/64 degree
};

// Begin year, month, day, hour, minute, second; then the same for the end.
struct TimeRecord {
    std::array<std::int32_t, 12> words{};
    std::int32_t& operator()(int n) { return words.at(static_cast<std::size_t>(n - 1)); }
    std::int32_t operator()(int n) const { return words.at(static_cast<std::size_t>(n - 1)); }
};

// The words of the contour tracer's records that the page layout and the panel drawing
// set; the tracer's own working words live with the tracer (contour_tracer.hpp).
struct ContrRecord {
    float clevel = 0;  // the level being traced; the tracer leaves it raised by cont_offset
    float box_xmin = 0, box_xmax = 0;  // horizontal extent of the grid, metres
    float box_ymin = 0, box_ymax = 0;  // vertical extent, metres
    float step_x = 0, step_y = 0;      // grid spacing, metres
};

struct ContiRecord {
    std::int32_t npts_x = 0, npts_y = 0;  // grid points along the two axes
    std::int32_t border_hit = 0;          // 1 once a line of the panel walked the border
};

// The four plot planes: point (i, j) of field k, i along the horizontal axis (fastest).
inline constexpr int kPlaneSize = 256;
// A plane value at or below its plane's missing mark, as the data readers leave it, is
// missing data: it draws no contour line, fill or arrow.  The mark of most planes (the
// readers' -900 for the winds and w, the packed missing words of the speed and the
// reflectivity, the CEDRIC reader's -1000):
inline constexpr float kMissingMark = -900.0f;
// The divergence's value and mark: its packed words (1e-5 per second) reach -32768, every
// one a value; only the word 32767 is missing, and it takes this value below them all.
inline constexpr float kNoDivergenceMark = -99999.0f;

class DataPlanes {
  public:
    // Every point 0.  The megabyte of the planes is kept for the next planes the thread
    // makes (cleared again then) rather than given back: a run of the plotter in-process
    // does not map and unmap it each time.
    DataPlanes();
    DataPlanes(const DataPlanes& other);
    DataPlanes& operator=(const DataPlanes& other);
    DataPlanes(DataPlanes&& other) noexcept
        : values_(std::move(other.values_)), missing_marks_(other.missing_marks_) {}
    DataPlanes& operator=(DataPlanes&& other) noexcept {
        values_.swap(other.values_);
        missing_marks_ = other.missing_marks_;
        return *this;
    }
    ~DataPlanes();

    float& operator()(int i, int j, int k) { return values_.get()[index(i, j, k)]; }
    float operator()(int i, int j, int k) const { return values_.get()[index(i, j, k)]; }

    // The missing mark of plane k (kMissingMark until a reader that fills the plane sets
    // its own); it travels with the plane's values from panel to panel.
    float missing_mark(int k) const { return missing_marks_.at(static_cast<std::size_t>(k - 1)); }
    void set_missing_mark(int k, float mark) {
        missing_marks_.at(static_cast<std::size_t>(k - 1)) = mark;
    }

  private:
    static constexpr std::size_t kPoints = static_cast<std::size_t>(kPlaneSize) * kPlaneSize * 4;
    static std::size_t index(int i, int j, int k);
    // The thread's kept storage, or new storage; its values are undefined.
    static std::unique_ptr<float[]> storage();
    std::unique_ptr<float[]> values_;
    std::array<float, 4> missing_marks_{kMissingMark, kMissingMark, kMissingMark, kMissingMark};
};

struct PlotState {
    FlagRecord flag;
    PltinfoRecord pltinfo;
    std::int32_t temp = 0;  // the page template, 1 to 13
    CoordRecord coord;
    LevRecord lev;
    std::array<float, 25> plt_{};  // distance or level of each panel, km
    DistRecord dist;
    BoxRecord box;
    PageRecord page;
    PosRecord pos;
    TextRecord text;
    StretchRecord stretch;
    KmRecord km;
    ShiftRecord shift;
    FontRecord font;
    GridRecord grid;
    TickRecord tick;
    LineRecord line;
    ContintRecord contint;
    SkipRecord skip;
    VectorsRecord vectors;
    FillRecord fill;
    NonUnifIntRecord non_unif_int;
    NonUnifRRecord non_unif_r;
    FieldRecord field;
    std::array<std::int32_t, 3> space{1, 1, 16};
    TitlRecord titl;
    StrRecord str;
    Size80Record size80;
    PsnameRecord psname;
    std::string scanmode = unset_text(3);  // "AIR", "COP" or "CRT"
    OrigRecord orig;
    TimeRecord time;
    ContrRecord contr;
    ContiRecord conti;
    DataPlanes data;

    float& plt(int panel) { return plt_.at(static_cast<std::size_t>(panel - 1)); }
    float plt(int panel) const { return plt_.at(static_cast<std::size_t>(panel - 1)); }
};

// The panel's volume description: 510 words that the data reader fills and the layout
// and the writers read, numbered from 1.
inline constexpr int kVolumeWords = 510;

class VolumeId {
  public:
    std::int32_t& operator()(int n) { return words_.at(static_cast<std::size_t>(n - 1)); }
    std::int32_t operator()(int n) const { return words_.at(static_cast<std::size_t>(n - 1)); }
    std::array<std::int32_t, kVolumeWords>& words() { return words_; }

  private:
    std::array<std::int32_t, kVolumeWords> words_{};
};

// Two characters in the upper 16 bits of a volume word, as the scan-mode words hold them.
std::int32_t upper_chars(char a, char b);

// Rounding half away from zero to a whole number; a value beyond the 32-bit range (or not
// a number) gives 0, which the callers' range checks then refuse.
std::int32_t round_half_away(float v);

// A value for messages: up to six significant digits ("7.5", "-50", "1e+30", "nan").
std::string message_number(float v);

// The text up to its trailing blanks, and up to a first zero byte (a text never set).
std::string trimmed(std::string_view s);

}  // namespace eyewall::fieldpainter
