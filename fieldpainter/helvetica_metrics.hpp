// The metrics of the one font the plotter's pages use (Helvetica), for measuring where the
// texts of a page reach.
#pragma once

namespace eyewall::fieldpainter {

// One character: its advance width and the box round its outline (lower left, upper right),
// thousandths of the font size, from the character's origin on the baseline.  A blank has
// no outline (its box is empty: llx = urx and lly = ury).
struct GlyphMetrics {
    int width;
    int llx, lly, urx, ury;
};

const GlyphMetrics& helvetica_glyph(unsigned char c);

}  // namespace eyewall::fieldpainter
