/*
 * Turns pen-layer calls into PostScript lines on the page held in PostScriptPage. begin_ps_page
 * reads the template name from "buoys_file" and the whole prologue template into memory, then
 * creates the page file and writes the template with a bounding box after its fourth line,
 * followed by optional landscape lines and the font lines. my_ps_plot, my_ps_newpn, my_ps_symbl,
 * the circle functions and ps_comment each build lines in page.line and pass them to write_line.
 * They share the origin, scale factor and last pen code in post_guphe. Each returns without
 * writing when the page is not open, and pen code 998 closes it.
 */
#include "stormfix/pen_plot/postscript_backend.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/postscript_text.hpp"

namespace eyewall::pen_plot {

namespace {

constexpr std::size_t kTemplateColumns = 80;
// The bounding box goes after this many template lines, and only when the template has at least
// this many.
constexpr int kLinesBeforeBox = 4;
constexpr float kPointsPerInch = 72.0f;
// Page sizes come in tenths of an inch, so 7.2 points per tenth: nx = 81 gives 583.2, truncated to
// 583 in the box line.
constexpr float kBoxPointsPerTenth = 7.2f;
// Pen code that strokes, shows and commits the page, then closes it.
constexpr std::int32_t kFinish = 998;

// Colour pens 0 and -1 to -8: red, green and blue fractions as the page writes them.
constexpr std::array<std::array<std::string_view, 3>, 9> kPenColours = {{
    {"0", "0", "0"},           // black
    {"1", "0", "0"},           // red
    {"1", "0.53", "0"},        // orange
    {"1", "1", "0"},           // yellow
    {"0", "1", "0"},           // green
    {"0", "0", "1"},           // blue
    {"0", "0.65", "0.65"},     // dark turquoise
    {"0.61", "0.24", "0.81"},  // violet
    {"1", "1", "1"},           // white
}};
// Indices into kPenColours that trade places when the background code is 2.
constexpr std::size_t kBlack = 0;
constexpr std::size_t kWhite = 8;

// page.file must be open; the public writers check page.open() before any call reaches here.
void write_line(PostScriptPage& page) {
    page.line += '\n';
    page.file->write(page.line);
}

// Appends an item of a free-format line: one blank between items, whether it comes from
// either side or is added.
void append_item(std::string& line, std::string_view item) {
    // The line must not be empty: ps_free_line starts it with one blank. For example, " 4" plus "
    // setlinewidth" is kept as is, " " plus "gsave " gives " gsave ", and " " plus " newpath "
    // drops the item's own blank.
    if (item.empty()) return;
    const bool blank_before = line.back() == ' ';
    if (blank_before && item.front() == ' ') item.remove_prefix(1);
    if (!blank_before && item.front() != ' ') line += ' ';
    line += item;
}

std::string free_int(std::int64_t v) {
    return std::to_string(v);
}

// Rounding half away from zero, kept within what an int holds.
std::int32_t nint(float v) {
    const float r = std::round(v);
    // A NaN fails the comparison, so it maps to the low limit, as does any value at or below -2e9.
    if (!(r > -2.0e9f)) return -2000000000;
    if (r > 2.0e9f) return 2000000000;
    return static_cast<std::int32_t>(r);
}

// Truncation toward zero, kept within what an int holds.
std::int32_t trunc_int(float v) {
    // As in nint, a NaN or any value at or below -2e9 gives the low limit; other values are cast,
    // which drops the fraction.
    if (!(v > -2.0e9f)) return -2000000000;
    if (v > 2.0e9f) return 2000000000;
    return static_cast<std::int32_t>(v);
}

// "px py  d" or "px py  m": two F8.3 fields, each followed by a blank, then the letter.
void position_line(PostScriptPage& page, float px, float py, char letter) {
    // Reuses page.line, so any earlier content is cleared first; 72 becomes "  72.000" in an F8.3
    // field.
    std::string& line = page.line;
    line.clear();
    fortran::append_edit_F(line, px, 8, 3);
    line += ' ';
    fortran::append_edit_F(line, py, 8, 3);
    line += "  ";
    line += letter;
    write_line(page);
}

std::string template_line(std::string_view text) {
    // Longer lines are cut at 80 columns and shorter ones padded with blanks, so each copied line
    // is exactly 80 characters before its newline.
    std::string line(text.substr(0, std::min(text.size(), kTemplateColumns)));
    line.resize(kTemplateColumns, ' ');
    return line;
}

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The clip rectangle and the circle are truncated to whole points and carry no origin offset. For
// example, box 1.05 to 7.05 in gives 75 to 507, and a circle at (1.2, 4.0) with r 0.5 gives "86
// 288 36". The gsave here pairs with the grestore that each caller's last item ends with, so the
// clip ends with the circle.
void circle_lines(PostScriptPage& page, const Circle& c, const raster_display::ClipBox& box,
                  float factor, std::string_view last) {
    if (!page.open()) return;
    const float k = factor * kPointsPerInch;
    const std::string x1 = free_int(trunc_int(k * box.xmin));
    const std::string y1 = free_int(trunc_int(k * box.ymin));
    const std::string x2 = free_int(trunc_int(k * box.xmax));
    const std::string y2 = free_int(trunc_int(k * box.ymax));
    ps_free_line(page, {"gsave "});
    ps_free_line(page, {" newpath ", x1, y1, " moveto"});
    ps_free_line(page, {x2, y1, " lineto"});
    ps_free_line(page, {x2, y2, " lineto"});
    ps_free_line(page, {x1, y2, " lineto"});
    ps_free_line(page, {" closepath clip"});
    ps_free_line(page, {"newpath ", free_int(trunc_int(k * c.xc)), free_int(trunc_int(k * c.yc)),
                        free_int(trunc_int(k * c.r)), " 0 360 arc "});
    ps_free_line(page, {last});
}

}  // namespace

// Each free-format line starts as a single blank, so every item is appended after it by
// append_item's spacing rules.
void ps_free_line(PostScriptPage& page, std::initializer_list<std::string_view> items) {
    if (!page.open()) return;
    page.line.assign(1, ' ');
    for (std::string_view item : items) append_item(page.line, item);
    write_line(page);
}

std::string prologue_template_name() {
    const std::string buoys(file_names::kBuoysFile);
    fortran::LineReader reader(buoys);
    std::string line;
    for (int n = 1; n <= 2; ++n) {
        if (!reader.next(line))
            throw InputError(buoys + ": line " + std::to_string(n) +
                             " missing (line 2 names the PostScript prologue template)");
    }
    std::string name = trim_right(line.substr(0, std::min(line.size(), kTemplateColumns)));
    if (name.empty()) throw InputError(buoys + ": line 2 names no PostScript prologue template");
    return name;
}

void begin_ps_page(PostScriptPage& page, post_guphe& guphe, const std::string& file,
                   const PageSetup& setup) {
    // Every input is read before the page is created.
    const std::string name = prologue_template_name();
    // The whole template is read before the page file is touched, so a missing template throws
    // with nothing created.
    std::vector<std::string> prologue;
    {
        fortran::LineReader reader(name);
        std::string line;
        while (reader.next(line)) prologue.push_back(template_line(line));
    }
    // Closes any page still held before a new file is created for this one.
    page.file.reset();
    page.file.emplace(file);
    std::size_t copied = 0;
    for (; copied < prologue.size() && copied < kLinesBeforeBox; ++copied) {
        page.line = prologue[copied];
        write_line(page);
    }
    // Fewer than four template lines leaves copied below four, so neither the box nor any further
    // line is written.
    if (copied == kLinesBeforeBox) {
        page.line = "%%BoundingBox:";
        // Each value follows a blank in an I4 field, giving "%%BoundingBox:    0    0  583  583"
        // for nx = ny = 81.
        for (std::int32_t v : {0, 0, trunc_int(kBoxPointsPerTenth * static_cast<float>(setup.nx)),
                               trunc_int(kBoxPointsPerTenth * static_cast<float>(setup.ny))}) {
            page.line += ' ';
            fortran::append_edit_I(page.line, v, 4);
        }
        write_line(page);
        for (; copied < prologue.size(); ++copied) {
            page.line = prologue[copied];
            write_line(page);
        }
    }
    guphe.ps_xorig = 0.0f;
    guphe.ps_yorig = 0.0f;
    // Rotates 90 degrees and shifts down by 612 points so the landscape drawing lands on the page.
    if (setup.landscape == 1) {
        ps_free_line(page, {"% Set to landscape orientation"});
        ps_free_line(page, {" 90 rotate"});
        ps_free_line(page, {" 0 -612 translate"});
    }
    ps_free_line(page, {setup.font});
    ps_free_line(page, {free_int(guphe.font_size), " scalefont"});
    ps_free_line(page, {"setfont"});
}

void my_ps_plot(PostScriptPage& page, float x, float y, std::int32_t ipen, post_guphe& g) {
    if (!page.open()) return;
    // Points are factor times 72 times inches plus the origin: with factor 1 and origin 72, x = 1
    // gives 144.
    const float px = g.factor * kPointsPerInch * x + g.ps_xorig;
    const float py = g.factor * kPointsPerInch * y + g.ps_yorig;
    // Codes 1 and -1 repeat whatever the last move or draw was; with last_pen neither 2 nor 3 they
    // write nothing.
    auto continue_pen = [&] {
        if (g.last_pen == 2)
            position_line(page, px, py, 'd');
        else if (g.last_pen == 3)
            position_line(page, px, py, 'm');
    };
    auto new_origin = [&] {
        g.ps_xorig = px;
        g.ps_yorig = py;
    };
    // A negative code first moves or draws and then makes the resulting point the new origin; code
    // 0 only sets the origin.
    switch (ipen) {
        case 2:
        case -2:
            position_line(page, px, py, 'd');
            g.last_pen = 2;
            if (ipen < 0) new_origin();
            break;
        case 3:
        case -3:
            position_line(page, px, py, 'm');
            g.last_pen = 3;
            if (ipen < 0) new_origin();
            break;
        case 1:
        case -1:
            continue_pen();
            if (ipen < 0) new_origin();
            break;
        case 0:
            new_origin();
            break;
        case kFinish:
            ps_free_line(page, {" stroke"});
            ps_free_line(page, {" showpage"});
            page.file->commit();
            // Closing the file makes page.open() false, so later calls write nothing until a new
            // page begins.
            page.file.reset();
            break;
        // Any other code, such as 7, writes nothing and leaves all state unchanged.
        default:
            break;
    }
}

void my_ps_newpn(PostScriptPage& page, std::int32_t ipen, post_guphe& g) {
    if (!page.open()) return;
    // Strokes the path built so far before the new pen applies; last_pen itself is not changed
    // here.
    if (g.last_pen == 2 || g.last_pen == 3) ps_free_line(page, {" stroke"});
    constexpr std::int32_t kWidths = 8;
    if (ipen >= 1) {
        // Widths 1 to 8 stay as given and larger codes wrap modulo 8: 9 gives 1, 12 gives 4 and 16
        // gives 0.
        const std::int32_t width = ipen <= kWidths ? ipen : ipen % kWidths;
        ps_free_line(page, {free_int(width), " setlinewidth"});
    } else if (ipen < -kWidths) {
        ps_free_line(page, {g.background == 2 ? "1" : "0", " setgray"});
    } else {
        // Only codes from 0 down to -8 reach here, so -ipen indexes kPenColours from 0 to 8.
        std::size_t entry = static_cast<std::size_t>(-ipen);
        // On a black background black and white change places.
        if (g.background == 2 && entry == kBlack)
            entry = kWhite;
        else if (g.background == 2 && entry == kWhite)
            entry = kBlack;
        const auto& rgb = kPenColours[entry];
        ps_free_line(page, {rgb[0], rgb[1], rgb[2], " setrgbcolor"});
    }
}

void my_ps_symbl(PostScriptPage& page, const PsText& t, const post_guphe& g) {
    if (!page.open()) return;
    // Text positions are rounded to whole points, origin included: 2.004 in gives 144.288 and then
    // 144.
    const std::int32_t ix = nint(g.ps_xorig + g.factor * kPointsPerInch * t.x);
    const std::int32_t iy = nint(g.ps_yorig + g.factor * kPointsPerInch * t.y);
    std::string& line = page.line;
    line.clear();
    fortran::append_edit_I(line, ix, 4);
    line += ' ';
    fortran::append_edit_I(line, iy, 4);
    line += "  m";
    write_line(page);

    // The translate and rotate pivot the text about its start; undoing them in reverse order
    // restores the coordinate system for later lines.
    auto translate = [&](std::int32_t a, std::int32_t b) {
        page.line = fortran::edit_I(a, 5) + " " + fortran::edit_I(b, 5) + " translate";
        write_line(page);
    };
    auto rotate = [&](float angle) {
        page.line = fortran::edit_F(angle, 6, 1) + " rotate";
        write_line(page);
    };
    if (t.angle != 0.0f) {
        translate(ix, iy);
        rotate(t.angle);
    }
    const bool right = t.count < 0;
    // Negates in 64 bits so that even the lowest int32 count has a representable magnitude.
    const std::size_t n = static_cast<std::size_t>(right ? -static_cast<std::int64_t>(t.count)
                                                         : static_cast<std::int64_t>(t.count));
    line.assign(1, ' ');
    // The text is cut to n characters when it is longer; a shorter text is written whole.
    append_postscript_string(line, t.text.substr(0, std::min(n, t.text.size())));
    line += right ? " rs" : " show";
    write_line(page);
    if (t.angle != 0.0f) {
        rotate(-t.angle);
        translate(-ix, -iy);
    }
}

void my_ps_circle(PostScriptPage& page, const Circle& c, const raster_display::ClipBox& box,
                  float factor) {
    circle_lines(page, c, box, factor, " clip stroke grestore ");
}

void my_ps_circle_fill(PostScriptPage& page, const Circle& c, const raster_display::ClipBox& box,
                       float factor) {
    circle_lines(page, c, box, factor, " clip fill grestore ");
}

void ps_comment(PostScriptPage& page, std::string_view text) {
    if (!page.open()) return;
    // Writes " % " followed by the text, e.g. " % Map begin".
    page.line.assign(" % ");
    page.line += text;
    write_line(page);
}

}  // namespace eyewall::pen_plot
