// The pointer on the drawing area: in the ARB orientation a press starts a rubber-band line
// and a release ends it, setting the end points of the arbitrary slice where they fall in
// the grid.  Every other orientation ignores the pointer.  The drawing (a cross at each
// end, the band drawn and undrawn by exclusive-or) is returned as steps for the window
// layer; it goes to the window only, so an exposure or the next painting removes it.
#pragma once

#include <iosfwd>
#include <variant>
#include <vector>

#include "grid_viewer/furniture.hpp"
#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// Switch the graphics context to exclusive-or (true) or copy drawing.
struct XorMode {
    bool on;
};
using PointerStep = std::variant<Line, XorMode>;
using PointerSteps = std::vector<PointerStep>;

class PointerTracker {
  public:
    // A button press: starts a line when none is being drawn; stores its start in x_beg,
    // y_beg when it lies inside the grid (printing " Beginning point i %d, j %d \n").
    PointerSteps press(int x, int y, chitra& flic, std::ostream& out);
    // Pointer motion: moves the band's end while a line is being drawn.
    PointerSteps motion(int x, int y, const chitra& flic);
    // A button release: ends the line; stores its end in x_end, y_end when it lies inside
    // the grid (printing " end point: i %d, j %d \n").
    PointerSteps release(int x, int y, chitra& flic, std::ostream& out);

    bool drawing() const { return !first_point_; }

  private:
    bool first_point_ = true;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

}  // namespace eyewall::grid_viewer
