// The annotations that a panel writes when its titles are on: the legend lines stacked
// under the first panel (the plotted fields, the origin's latitude and longitude, the
// origin offsets, the vector point skip, the aircraft scan skip) and the colour scale of
// the fill levels (boxes, the level numbers at the inner boundaries, the title).
//
// Both depend on where the scale sits ("#SCALE_POS"): "VER" upright beside the last panel,
// "HOR" under the first panel, where the legend lines make room for it; with any other
// value neither the legend lines nor the scale's numbers and title are written.
//
// Texts from the batch file (field names, the scale title) are written as PostScript
// string contents: a parenthesis or a backslash in them is escaped.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// The legend writers, each raising label_num (the legend lines under the panel so far)
// as it writes; called in this order for panel 1.
void writefieldlabel(const PlotState& st, int& label_num, PostScriptFile& ps);
void writelatlong(const PlotState& st, int& label_num, PostScriptFile& ps);
void writehororigin(const PlotState& st, int& label_num, PostScriptFile& ps);
void writepoints(const PlotState& st, int& label_num, PostScriptFile& ps);
void writescan(const PlotState& st, int& label_num, PostScriptFile& ps);

// The colour-scale writers, in this order (with the label font between drawscale and
// writescalenum).  writescaletitle reports a title it cannot draw on out.
void scaletrans(PostScriptFile& ps);
void drawscale(const PlotState& st, PostScriptFile& ps);
void writescalenum(const PlotState& st, PostScriptFile& ps);
void writescaletitle(const PlotState& st, PostScriptFile& ps, std::ostream& out);
void scaleuntrans(PostScriptFile& ps);

// The text of a title field up to its first pair of blanks; empty when it starts with two
// blanks or holds no such pair.
std::string text_before_blank_pair(std::string_view field);

// A field name up to its first blank; empty when it holds no blank.
std::string name_before_blank(std::string_view field);

// The contents of a PostScript string showing the text (parentheses and backslashes
// escaped).
std::string ps_string_contents(std::string_view text);

}  // namespace eyewall::fieldpainter
