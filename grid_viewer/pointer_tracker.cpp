/*
 * Turns pointer events into the ARB slice's end points and the drawing steps that show them.
 * first_point_ gates the sequence: only a press can start a line, only motion and release act
 * while one is open, and release closes it. The band is drawn in exclusive-or, so drawing the
 * previous line again erases it before the new one is drawn.
 */
#include "grid_viewer/pointer_tracker.hpp"

#include <ostream>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/pointer_coordinates.hpp"

namespace eyewall::grid_viewer {

namespace {

void cross(PointerSteps& steps, int x, int y) {
    steps.emplace_back(Line{x + 5, y, x - 5, y});
    steps.emplace_back(Line{x, y + 5, x, y - 5});
}

}  // namespace

PointerSteps PointerTracker::press(int x, int y, chitra& flic, std::ostream& out) {
    PointerSteps steps;
    // A second press while a line is open is ignored.
    if (flic.orientation != kARB || !first_point_) return steps;
    // The start cross comes before the switch to exclusive-or.
    cross(steps, x, y);
    x1_ = x2_ = x;
    y1_ = y2_ = y;
    first_point_ = false;
    const SlicePoint p = window_to_data(x, y, flic);
    if (p.inside) {
        // A start outside the grid leaves the previous x_beg, y_beg in place.
        out << cformat(" Beginning point i %d, j %d \n", p.i, p.j);
        flic.x_beg = p.xt;
        flic.y_beg = p.yt;
    }
    steps.emplace_back(XorMode{true});
    return steps;
}

PointerSteps PointerTracker::motion(int x, int y, const chitra& flic) {
    PointerSteps steps;
    if (flic.orientation != kARB || first_point_) return steps;
    // Redraws the old band to erase it, since both draws use exclusive-or.
    steps.emplace_back(Line{x1_, y1_, x2_, y2_});
    x2_ = x;
    y2_ = y;
    steps.emplace_back(Line{x1_, y1_, x2_, y2_});
    return steps;
}

PointerSteps PointerTracker::release(int x, int y, chitra& flic, std::ostream& out) {
    PointerSteps steps;
    // A release with no line begun (the press came in another orientation) ends nothing.
    if (flic.orientation != kARB || first_point_) return steps;
    const SlicePoint p = window_to_data(x, y, flic);
    if (p.inside) {
        out << cformat(" end point: i %d, j %d \n", p.i, p.j);
        flic.x_end = p.xt;
        flic.y_end = p.yt;
    }
    x2_ = x;
    y2_ = y;
    cross(steps, x, y);
    // Exclusive-or goes off first, so the final line is drawn in copy mode and stays visible.
    steps.emplace_back(XorMode{false});
    steps.emplace_back(Line{x1_, y1_, x2_, y2_});
    first_point_ = true;
    return steps;
}

}  // namespace eyewall::grid_viewer
