// The PostScript variable section of a panel: the first of its three sections.  It opens
// the page's file (for the first panel) and defines, as PostScript names, the shorthands
// (l m gs gr c f a), the unit procedures cm (28.346457 points per cm) and the km procedures
// of the two plotted axes, and every length the page layout computed: text spacings and
// heights, the colour scale, margins, page and box size, the positions of all boxes of the
// template and of the colour scale, the tick spacings and the origin shift.  Lengths are
// written in cm, lengths along an axis in km.
//
// Numbers are written with fixed widths (F6.2, F8.4, I2); check_sections (section_checks.hpp)
// refuses a panel whose values do not fit before anything of it is written.
#pragma once

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// Opens the file named by ps_file (once) and writes the section of the panel (from 1):
// shortcom, writecm, writekm, writesptext, writetextht, writescaledim, writemarg,
// writepagedim, writeboxdim, writesubrowcol, writepos, writeposprev, writegridvar,
// writeshift.
void writepsvar(const PlotState& st, int panel, PostScriptFile& ps);

// The box-position lines: the row and column spacing procedures, box 1's corner, the
// other boxes of the template relative to it, and the colour scale's corner.
void writepos(const PlotState& st, int panel, PostScriptFile& ps);

}  // namespace eyewall::fieldpainter
