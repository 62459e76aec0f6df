/*
 * Measures where a panel's drawing lands on the sheet by running the PostScript that draws it
 * through a small interpreter. check_panel writes the variable section and the panel outline to an
 * in-memory file. PageMeasure tokenizes that text and executes it: numbers, literals, strings and
 * procedures go on an operand stack, names defined with def run from its dictionary, and a few
 * operators are handled natively, which track only the transform, line width and font size. box,
 * DrawScale, text_pos and arrow leave PageMarks, bounding boxes in page space, and check_panel
 * warns of the largest overrun past each edge of the sheet.
 */
#include "fieldpainter/sheet_extent.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <streambuf>

#include "fieldpainter/helvetica_metrics.hpp"
#include "fieldpainter/panel_drawing.hpp"
#include "fieldpainter/postscript_file.hpp"
#include "fieldpainter/variable_section.hpp"

namespace eyewall::fieldpainter {

// The kind decides which field counts: value for number, text for name, literal and string, body
// for proc.
struct PageMeasure::Token {
    enum Kind { number, name, literal, string, proc } kind;
    double value = 0;
    std::string text;
    Proc body;
};

namespace {

using Token = PageMeasure::Token;

// Nested calls deeper than this are skipped without notice, which stops a procedure that calls
// itself.
constexpr int kDeepest = 32;  // procedures calling procedures

bool delimiter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '{' || c == '}' ||
           c == '(' || c == ')' || c == '%';
}

// The tokens of PostScript text from at, up to the end or the closing brace of a procedure.
class Tokenizer {
  public:
    explicit Tokenizer(std::string_view text) : s_(text) {}

    // In a procedure, the matching '}' ends the list; a stray '}' at the top level is skipped. A
    // '{' recurses for the body, and an unclosed brace ends its body at the end of the text.
    std::vector<Token> tokens(bool in_proc = false) {
        std::vector<Token> out;
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '}') {
                ++at_;
                if (in_proc) return out;
                continue;
            }
            if (c == '%') {
                while (at_ < s_.size() && s_[at_] != '\n') ++at_;
            } else if (c == '{') {
                ++at_;
                out.push_back(
                    {Token::proc, 0, {}, std::make_shared<const std::vector<Token>>(tokens(true))});
            } else if (c == '(') {
                out.push_back({Token::string, 0, string(), nullptr});
            } else if (c == '/') {
                ++at_;
                out.push_back({Token::literal, 0, word(), nullptr});
            } else if (delimiter(c)) {
                ++at_;
            } else {
                push_word(out);
            }
        }
        return out;
    }

  private:
    std::string word() {
        const std::size_t from = at_;
        while (at_ < s_.size() && !delimiter(s_[at_])) ++at_;
        return std::string(s_.substr(from, at_ - from));
    }

    // A word counts as a number only when strtod consumes all of it: "1.5" is a number and "1.5x"
    // a name.
    void push_word(std::vector<Token>& out) {
        std::string w = word();
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (!w.empty() && end == w.c_str() + w.size())
            out.push_back({Token::number, v, {}, nullptr});
        else
            out.push_back({Token::name, 0, std::move(w), nullptr});
    }

    // A string from its opening parenthesis: nested parentheses kept, escapes taken.
    std::string string() {
        std::string text;
        int depth = 0;
        for (++at_; at_ < s_.size(); ++at_) {
            const char c = s_[at_];
            // A backslash keeps the next character as it is, so "\n" yields 'n'. A string whose
            // parenthesis is never closed runs to the end of the text.
            if (c == '\\' && at_ + 1 < s_.size()) {
                text += s_[++at_];
                continue;
            }
            if (c == ')' && depth == 0) {
                ++at_;
                break;
            }
            if (c == '(') ++depth;
            if (c == ')') --depth;
            text += c;
        }
        return text;
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

// The ink of a text laid out as text_pos lays it out, before its move and turn: the start
// point from the centring codes, then the characters' outlines.
struct TextInk {
    double x0, y0, x1, y1;
    bool inked;
};

TextInk text_ink(const std::string& text, double size, int xcenter, int ycenter) {
    // x1..y2 start at 0, so the layout box includes the start point; ix0..iy1 hold only glyph ink
    // and are set by the first glyph with an outline.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, advance = 0;
    double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    bool inked = false;
    for (const char ch : text) {
        const GlyphMetrics& g = helvetica_glyph(static_cast<unsigned char>(ch));
        // A glyph with an empty box, such as a space, only advances the pen.
        const bool outline = g.llx != g.urx || g.lly != g.ury;
        if (outline) {
            const double l = advance + g.llx * size / 1000, r = advance + g.urx * size / 1000;
            const double b = g.lly * size / 1000, t = g.ury * size / 1000;
            x1 = std::min(x1, l), x2 = std::max(x2, r);
            y1 = std::min(y1, b), y2 = std::max(y2, t);
            ix0 = inked ? std::min(ix0, l) : l, ix1 = inked ? std::max(ix1, r) : r;
            iy0 = inked ? std::min(iy0, b) : b, iy1 = inked ? std::max(iy1, t) : t;
            inked = true;
        }
        // Metrics are in thousandths of the font size: at size 10, a width of 556 advances 5.56.
        advance += g.width * size / 1000;
    }
    double x = 0, y = 0;
    switch (std::abs(xcenter)) {
        case 1:
            x = -x1;
            break;
        case 2:
            x = -(x1 + advance) / 2;
            break;
        case 3:
            x = -x2;
            break;
        case 4:
            x = -advance;
            break;
        default:
            break;
    }
    // A ycenter of 0 lifts the lowest ink onto the start point, 2 centres on half the top, 3 hangs
    // from the top; other codes leave y at 0.
    switch (ycenter) {
        case 0:
            y = -y1;
            break;
        case 2:
            y = -y2 / 2;
            break;
        case 3:
            y = -y2;
            break;
        default:
            break;
    }
    return {x + ix0, y + iy0, x + ix1, y + iy1, inked};
}

std::string shown_text(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    // Trailing and leading blanks are trimmed, and text over 40 characters is cut and given "...".
    constexpr std::size_t kLongest = 40;
    if (t.size() > kLongest) t = t.substr(0, kLongest) + "...";
    return "the text \"" + t + "\"";
}

}  // namespace

PageMeasure::PageMeasure() = default;

void PageMeasure::run(std::string_view text) {
    // Only the graphics state, the saved states and the operand stack are reset; run leaves the
    // dictionary and the marks as they are.
    gs_ = Graphics{};
    saved_.clear();
    stack_.clear();
    execute(Tokenizer(text).tokens(), 0);
}

std::vector<PageMark> PageMeasure::take_marks() {
    std::vector<PageMark> m;
    // Swapping hands over the marks and leaves none behind.
    m.swap(marks_);
    return m;
}

void PageMeasure::execute(const std::vector<Token>& tokens, int depth) {
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Token::number:
                stack_.emplace_back(t.value);
                break;
            case Token::literal:
                stack_.emplace_back(Literal{t.text});
                break;
            case Token::string:
                stack_.emplace_back(Text{t.text});
                break;
            case Token::proc:
                stack_.emplace_back(t.body);
                break;
            case Token::name:
                execute_name(t.text, depth);
                break;
        }
    }
}

void PageMeasure::execute_name(const std::string& name, int depth) {
    // Dictionary entries come before native operators, so a def can override box or text_pos. A
    // name found in neither does nothing, because native's result is ignored.
    const auto it = dict_.find(name);
    if (it == dict_.end()) {
        native(name);
        return;
    }
    if (const Proc* body = std::get_if<Proc>(&it->second)) {
        if (depth < kDeepest && *body) {
            const Proc keep = *body;  // a procedure may redefine its own name
            execute(*keep, depth + 1);
        }
        return;
    }
    // A value that is not a procedure is pushed, as def left it.
    stack_.push_back(it->second);
}

PageMeasure::Value PageMeasure::pop() {
    // An empty stack gives 0 instead of failing, so short operand lists read as zeros.
    if (stack_.empty()) return 0.0;
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

double PageMeasure::number() {
    const Value v = pop();
    // A value that is not a number also reads as 0.
    if (const double* d = std::get_if<double>(&v)) return *d;
    return 0;
}

double PageMeasure::named(const std::string& name) {
    const auto it = dict_.find(name);
    if (it == dict_.end()) return 0;
    if (const double* d = std::get_if<double>(&it->second)) return *d;
    return 0;
}

bool PageMeasure::native(const std::string& name) {
    return arithmetic(name) || graphics(name);
}

bool PageMeasure::arithmetic(const std::string& name) {
    if (name == "add" || name == "sub" || name == "mul" || name == "div") {
        // The top of the stack is the second operand; dividing by zero gives 0.
        const double b = number(), a = number();
        double r = 0;
        if (name == "add") r = a + b;
        if (name == "sub") r = a - b;
        if (name == "mul") r = a * b;
        if (name == "div") r = b != 0 ? a / b : 0;
        stack_.emplace_back(r);
    } else if (name == "neg") {
        stack_.emplace_back(-number());
    } else if (name == "exch") {
        Value b = pop(), a = pop();
        stack_.push_back(std::move(b));
        stack_.push_back(std::move(a));
    } else if (name == "def") {
        Value v = pop();
        const Value key = pop();
        // A key that is not a literal drops the value.
        if (const Literal* k = std::get_if<Literal>(&key)) dict_[k->name] = std::move(v);
    } else if (name == "pop") {
        pop();
    } else {
        return false;
    }
    return true;
}

bool PageMeasure::graphics(const std::string& name) {
    if (name == "translate") {
        const double ty = number(), tx = number();
        Matrix& m = gs_.ctm;
        // Concatenates the translation as PostScript does: the offset is mapped through the
        // current matrix.
        m.e += m.a * tx + m.c * ty;
        m.f += m.b * tx + m.d * ty;
    } else if (name == "rotate") {
        const double r = number() * std::numbers::pi / 180;
        const double cs = std::cos(r), sn = std::sin(r);
        Matrix& m = gs_.ctm;
        const Matrix o = m;
        // Right-multiplies by the rotation; at 90 degrees the new a is the old c and the new c is
        // minus the old a.
        m.a = o.a * cs + o.c * sn, m.b = o.b * cs + o.d * sn;
        m.c = -o.a * sn + o.c * cs, m.d = -o.b * sn + o.d * cs;
    } else if (name == "gsave") {
        saved_.push_back(gs_);
    } else if (name == "grestore") {
        if (!saved_.empty()) {
            gs_ = saved_.back();
            saved_.pop_back();
        }
    } else if (name == "moveto" || name == "lineto") {
        // Path points are popped but not measured; only the marked operators count.
        number();
        number();
    } else if (name == "setlinewidth") {
        gs_.line_width = number();
    } else if (name == "font") {
        // Pops the font name, then the size.
        pop();
        gs_.font_size = number();
    } else if (name == "text_pos") {
        text_pos();
    } else if (name == "arrow") {
        arrow();
    } else if (name == "box") {
        const double w = gs_.line_width / 2;
        // The outline grows by half the line width on every side.
        mark_box(-w, -w, named("box_w") + w, named("box_h") + w, "the box");
    } else if (name == "DrawScale") {
        const double w = gs_.line_width / 2;
        mark_box(-w, -w, named("scale_w") + w, scale_boxes_ * named("scale_box_h") + w,
                 "the colour scale");
    } else {
        return false;  // text1, fill, showpage, the tick marks: nothing beyond the box
    }
    return true;
}

void PageMeasure::mark_points(const std::vector<std::pair<double, double>>& points,
                              const std::string& what) {
    // Each point is mapped through the current matrix and the mark is their page-space bounding
    // box; no points give no mark.
    if (points.empty()) return;
    const Matrix& m = gs_.ctm;
    PageMark k{1e300, 1e300, -1e300, -1e300, what};
    for (const auto& [x, y] : points) {
        const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
        k.x0 = std::min(k.x0, px), k.x1 = std::max(k.x1, px);
        k.y0 = std::min(k.y0, py), k.y1 = std::max(k.y1, py);
    }
    marks_.push_back(std::move(k));
}

void PageMeasure::mark_box(double x0, double y0, double x1, double y1, const std::string& what) {
    mark_points({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, what);
}

// x y angle string xcenter ycenter text_pos: the text's ink, moved to (x, y) and turned.
void PageMeasure::text_pos() {
    const int ycenter = static_cast<int>(number());
    const int xcenter = static_cast<int>(number());
    const Value s = pop();
    const double angle = number(), y = number(), x = number();
    const Text* text = std::get_if<Text>(&s);
    // Cleared before the non-string check, so a bad call still leaves an empty stack.
    stack_.clear();  // text_pos clears the operand stack
    if (!text) return;
    const TextInk ink = text_ink(text->text, gs_.font_size, xcenter, ycenter);
    if (!ink.inked) return;
    const double r = angle * std::numbers::pi / 180;
    const double cs = std::cos(r), sn = std::sin(r);
    std::vector<std::pair<double, double>> corners;
    // The ink corners are turned about (x, y) by angle before the matrix maps them.
    for (const auto& [u, v] : {std::pair{ink.x0, ink.y0}, std::pair{ink.x1, ink.y0},
                               std::pair{ink.x1, ink.y1}, std::pair{ink.x0, ink.y1}})
        corners.emplace_back(x + u * cs - v * sn, y + u * sn + v * cs);
    mark_points(corners, shown_text(text->text));
}

// taily tailx tipy tipx thickness headthickness headlength arrow: the arrow's outline.
void PageMeasure::arrow() {
    const double head = number(), head_w = number() / 2, shaft_w = number() / 2;
    const double tipx = number(), tipy = number(), tailx = number(), taily = number();
    // The tip is relative to the tail: tip (30, 40) with a head of 10 gives length 50 and the
    // head's base at 40.
    const double length = std::hypot(tipx, tipy);
    const double angle = std::atan2(tipy, tipx);
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double base = length - head;
    std::vector<std::pair<double, double>> points;
    // The outline runs along one side of the shaft, out to the head's corner and tip, and back
    // along the other side.
    for (const auto& [u, v] :
         {std::pair{0.0, -shaft_w}, std::pair{base, -shaft_w}, std::pair{base, -head_w},
          std::pair{length, 0.0}, std::pair{base, head_w}, std::pair{base, shaft_w},
          std::pair{0.0, shaft_w}})
        points.emplace_back(tailx + u * cs - v * sn, taily + u * sn + v * cs);
    mark_points(points, "the reference arrow");
}

namespace {

// Output that goes nowhere (the progress lines of the measured writers).
class NullBuffer : public std::streambuf {
  protected:
    // Returning c reports each write as successful while storing nothing.
    int overflow(int c) override { return c; }
};

struct Overrun {
    double by = 0;
    const PageMark* mark = nullptr;
};

std::string points_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f pt", v);
    return text;
}

// Overruns below this are the interpreters' rounding, not ink off the sheet.
constexpr double kSlack = 0.01;

}  // namespace

void SheetCheck::check_panel(const PlotState& st, int panel, bool fill_drawn,
                             LayoutOutput& report) {
    PostScriptFile scratch;
    scratch.open_in_memory();
    writepsvar(st, panel, scratch);
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    DrawOutput to{scratch, quiet};
    write_panel_outline(st, panel, fill_drawn, to);
    // The scale's box count is the truncated fill count; anything outside 1..999 gives 0.
    const float boxes = std::trunc(st.fill.num_fill);
    measure_.set_scale_boxes(boxes > 0 && boxes < 1000 ? static_cast<int>(boxes) : 0);
    measure_.run(scratch.text());
    const std::vector<PageMark> marks = measure_.take_marks();

    // A temp above 10 selects the landscape sheet, 792 x 612 pt.
    const bool landscape = st.temp > 10;
    const double width = landscape ? 792 : 612, height = landscape ? 612 : 792;
    // Past the top, bottom, left and right edges.
    Overrun edges[4];
    for (const PageMark& m : marks) {
        // A positive entry is how far the mark lies past that edge.
        const double past[4] = {m.y1 - height, -m.y0, -m.x0, m.x1 - width};
        for (int e = 0; e < 4; ++e)
            if (past[e] > kSlack && past[e] > edges[e].by) edges[e] = {past[e], &m};
    }
    static const char* const kEdge[4] = {"top", "bottom", "left", "right"};
    std::string what;
    for (int e = 0; e < 4; ++e) {
        if (!edges[e].mark) continue;
        what += what.empty() ? "" : "; ";
        what += edges[e].mark->what + " runs " + points_text(edges[e].by) + " off its " + kEdge[e] +
                " edge";
    }
    if (what.empty()) return;
    const std::string line = "WARNING: the drawing of panel " + std::to_string(panel) +
                             " does not fit the sheet (" + (landscape ? "792 x 612" : "612 x 792") +
                             " pt): " + what;
    // One line lists every edge overrun, both on err and in the log.
    report.err << line << '\n';
    report.log.list(line);
}

}  // namespace eyewall::fieldpainter
