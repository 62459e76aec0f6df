// Where a page's drawing reaches on the sheet.  After each panel the plotter measures what
// the panel draws around its data: the box, the axis numbers and labels, the line over the
// box, the reference arrow, the legend lines, the page title and the colour scale with its
// numbers and title (the data layers are clipped to the box).  A panel whose drawing leaves
// the letter sheet (612 x 792 points, 792 x 612 for a landscape page) is reported on
// standard error and in the log, naming what runs off which edge and how far; the page is
// drawn as it is.
//
// The measure reads the panel's own PostScript, as the variable section and the drawing
// write it: the panel's sections are written once more into memory without the data
// layers, and a small interpreter of the few operators they use (numbers, names and
// procedures, def, add, sub, mul, div, neg, exch, translate, rotate, gsave, grestore, the
// font, text_pos, box, DrawScale and arrow procedures) follows them with the metrics of
// Helvetica (helvetica_metrics.hpp).  The names defined by one panel stay for the next, as
// in the page (the later panels' boxes stand by the first panel's size).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter {

// A mark on the page: the box round its ink, points, and what it is ("the box", "the text
// \"...\"", ...).
struct PageMark {
    double x0, y0, x1, y1;
    std::string what;
};

// The interpreter over the plotter's PostScript.  What it does not know it passes over.
class PageMeasure {
  public:
    PageMeasure();
    // Follows the text, from a fresh graphics state, keeping the names defined before.
    void run(std::string_view text);
    // The number of boxes that DrawScale draws (the loop head of the procedure section).
    void set_scale_boxes(int n) { scale_boxes_ = n; }
    // The marks made since the last call.
    std::vector<PageMark> take_marks();

    struct Token;
    using Proc = std::shared_ptr<const std::vector<Token>>;
    struct Literal {
        std::string name;
    };
    struct Text {
        std::string text;
    };
    using Value = std::variant<double, Literal, Text, Proc>;

  private:
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    };
    struct Graphics {
        Matrix ctm;
        double font_size = 0;
        double line_width = 1;
    };

    void execute(const std::vector<Token>& tokens, int depth);
    void execute_name(const std::string& name, int depth);
    bool native(const std::string& name);
    bool arithmetic(const std::string& name);
    bool graphics(const std::string& name);
    double number();
    Value pop();
    void mark_box(double x0, double y0, double x1, double y1, const std::string& what);
    void mark_points(const std::vector<std::pair<double, double>>& points, const std::string& what);
    void text_pos();
    void arrow();
    double named(const std::string& name);

    std::map<std::string, Value, std::less<>> dict_;
    std::vector<Value> stack_;
    Graphics gs_;
    std::vector<Graphics> saved_;
    std::vector<PageMark> marks_;
    int scale_boxes_ = 0;
};

// The run's measure of its page: one per run, fed panel after panel.
class SheetCheck {
  public:
    // Measures panel p (from 1) as the layout left it, fill_drawn telling whether the panel
    // drew a fill pass (which decides its colour scale), and reports a drawing that leaves
    // the sheet: "WARNING: the drawing of panel <p> does not fit the sheet (612 x 792 pt): "
    // and, for each edge crossed, what reaches farthest past it.
    void check_panel(const PlotState& st, int panel, bool fill_drawn, LayoutOutput& report);

  private:
    PageMeasure measure_;
};

}  // namespace eyewall::fieldpainter
