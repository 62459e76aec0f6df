// The flight-track overlay of airborne horizontal plots: a small filled aircraft symbol at
// the start position of every selected radar scan, turned to the aircraft's heading.
//
// The positions come from the scan catalog named by "#CATALOG_NAME" (a text file written
// outside the suite, one block a scan); "#PLANE_INC" n draws every n-th scan (0 draws every
// scan, as 1).  A block begins at a line whose first item starts with "SCAN"; its next four
// lines are passed over, then come
//   line 6   "Start_latitude:"      (columns 1-15)  latitude, degrees   (F8.4)
//   line 7   "Start_longitude:"     (columns 1-16)  longitude, degrees  (F8.4)
//   line 8   "Start_altitude_(km):" (columns 1-20)  altitude, km (read, not used)
//   line 9   passed over
//   line 10  "Start_heading_(deg):" (columns 1-20)  heading, degrees clockwise from north
// A block whose labels differ ends the track quietly.  Each drawn scan's position is
// turned into km from the analysis origin (110.952 km per degree of latitude and 90.168
// per degree of longitude, whatever the latitude), rotated into the grid frame, and
// written as "x y angle plotplane"; its working values go to "debug.out".
#pragma once

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// The procedure plotplane (x, y in km and an angle in degrees counter-clockwise from the
// panel's x axis): the aircraft symbol, nose next to the point, 15 points long.
void flighttrack(PostScriptFile& ps);

// The procedure drawplane from the scan catalog.  A missing catalog, the end of the file
// inside a block, or a number that does not read throws InputError naming the catalog and
// the line.
void readscan(const PlotState& st, PostScriptFile& ps, DiagnosticFile& debug);

}  // namespace eyewall::fieldpainter
