/*
 * Writes two PostScript procedures: the aircraft symbol `plotplane` and `drawplane`, which calls
 * it once per selected scan of the scan catalog. `readscan` opens the catalog and the debug file
 * and wraps its output in "/drawplane {" and "} def". It loops `next_block` to find each "SCAN"
 * line, `read_block` to read the labelled start values, and `draw_scan` to project the start onto
 * the grid frame and write one "x y angle plotplane" line. Read failures go through `require`,
 * which throws `InputError`, while a block with unexpected labels ends the loop without error.
 */
#include "fieldpainter/flight_track.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

namespace {

constexpr PsLine kPlotplane[] = {
    {PsLine::plain, "% DRAW FLIGHT TRACK"},
    {PsLine::plain, "/plotplane {"},
    {PsLine::plain, "/i {10 mul} def"},
    {PsLine::plain, "/r {rlineto} def"},
    {PsLine::plain, "/angle exch def"},
    {PsLine::plain, "/y exch def"},
    {PsLine::plain, "/x exch def"},
    {PsLine::plain, "gsave newpath"},
    {PsLine::plain, "x xkm y ykm translate"},
    {PsLine::plain, "angle 180 add rotate"},
    {PsLine::plain, ".125 i .125 i moveto"},
    {PsLine::plain, ".125 i .0625 i .0625 i 180 90 arcn"},
    {PsLine::plain, ".125 i .125 i moveto"},
    {PsLine::plain, ".1875 i .0625 i r"},
    {PsLine::plain, ".50 i 0 r"},
    {PsLine::plain, ".1875 i .5 i r"},
    {PsLine::plain, ".125 i 0 r"},
    {PsLine::plain, ".125 i neg .50 i neg r"},
    {PsLine::plain, ".375 i 0 r"},
    {PsLine::plain, ".0625 i .125 i r"},
    {PsLine::plain, ".0625 i 0 r"},
    {PsLine::plain, ".0625 i neg .25 i neg r"},
    {PsLine::plain, ".0625 i .25 i neg r"},
    {PsLine::plain, ".0625 i neg 0 r"},
    {PsLine::plain, ".0625 i neg .125 i r"},
    {PsLine::plain, ".375 i neg 0 r"},
    {PsLine::plain, ".125 i .50 i neg r"},
    {PsLine::plain, ".125 i neg 0 r"},
    {PsLine::plain, ".1875 i neg .5 i r"},
    {PsLine::plain, ".50 i neg 0 r"},
    {PsLine::plain, ".1875 i neg .0625 i r"},
    {PsLine::plain, ".125 i .0625 i .0625 i 270 180 arcn"},
    {PsLine::plain, "closepath"},
    {PsLine::plain, "fill grestore } def"},
};

// One scan block's start position.
struct ScanStart {
    float lat, lon, alt, heading;
    // False when any of the four labels read differs from the expected text, even if every number
    // read.
    bool labelled;  // all four labels as expected
};

// The message appends a different suffix for a file that ends inside a block than for a number
// that fails to read.
void require(const fortran::ReadResult& r, const fortran::LineReader& in) {
    if (r.ok()) return;
    throw InputError(fortran::describe(r, in) + (r.status == fortran::ReadStatus::end_of_file
                                                     ? ": the scan catalog ends inside a SCAN block"
                                                     : " (a number of a SCAN block)"));
}

// One labelled line: the label of exactly its width, then the number in 8 columns.
bool labelled_value(fortran::LineReader& in, std::string_view label, float& value) {
    std::string text;
    static const fortran::Format kLine("(A,F8.4)");
    // The label is read as exactly `label.size()` characters, so a label written with a different
    // width shifts the number's columns. The value is read even when the label does not match.
    require(fortran::read_formatted(in, kLine, {fortran::chars(text, label.size()), &value}), in);
    // A value that parses but is not finite, such as an infinity, is refused here rather than
    // carried into the projection.
    if (!std::isfinite(value)) throw InputError(in.where() + ": not a number in the scan catalog");
    return text == label;
}

void pass_over(fortran::LineReader& in, int lines) {
    for (int n = 0; n < lines; ++n) require(fortran::skip_line(in), in);
}

// After a block's first line: the rest of the block.
ScanStart read_block(fortran::LineReader& in) {
    ScanStart s{};
    pass_over(in, 4);
    // Each call comes before `&& ok`, so every line is still read after a mismatch and the reader
    // stays aligned with the block's layout.
    bool ok = labelled_value(in, "Start_latitude:", s.lat);
    ok = labelled_value(in, "Start_longitude:", s.lon) && ok;
    ok = labelled_value(in, "Start_altitude_(km):", s.alt) && ok;
    pass_over(in, 1);
    ok = labelled_value(in, "Start_heading_(deg):", s.heading) && ok;
    s.labelled = ok;
    return s;
}

// Steps to the next line whose first item begins with "SCAN"; false at the end of the file.
bool next_block(fortran::LineReader& in) {
    for (;;) {
        std::string word;
        const auto r = fortran::read_list(in, {&word});
        if (r.status == fortran::ReadStatus::end_of_file) return false;
        require(r, in);
        // A first word shorter than four characters compares unequal. "SCANS" would match.
        if (word.compare(0, 4, "SCAN") == 0) return true;
    }
}

// One drawn scan: its place in the grid frame, its diagnostics and its plotplane line.
void draw_scan(const PlotState& st, const ScanStart& s, PostScriptFile& ps, DiagnosticFile& debug) {
    const auto& o = st.orig;
    // Degrees, minutes and seconds combined: 25° 30' 0" gives 25.5.
    const float origx = static_cast<float>(o.lat_deg) + static_cast<float>(o.lat_min) / 60.0f +
                        static_cast<float>(o.lat_sec) / 3600.0f;
    const float origy = static_cast<float>(o.lon_deg) + static_cast<float>(o.lon_min) / 60.0f +
                        static_cast<float>(o.lon_sec) / 3600.0f;
    const float lat1 = s.lat - origx;
    const float long1 = s.lon - origy;
    // Fixed km-per-degree scales: 0.1 degree of latitude is 11.0952 km.
    const float y = 110.952f * lat1;
    const float x = 90.168f * long1;
    // An `orig_ang` of 0 gives 90 degrees, and 64 gives 89.
    const float dtheta = 90.0f + static_cast<float>(o.orig_ang) / -64.0f;
    const float dtor = 0.017453292f;
    const float c = std::cos(dtheta * dtor);
    const float sn = std::sin(dtheta * dtor);
    // With `dtheta` 90, cos is near 0 and sin is 1, so `x1` is about `y` and `y1` is about -`x`.
    const float x1 = x * c + y * sn;
    const float y1 = y * c - x * sn;
    debug.list("*****************************");
    debug.list("origx: ", origx);
    debug.list("origy: ", origy);
    debug.list("lat: ", s.lat);
    debug.list("long: ", s.lon);
    debug.list("lat1: ", lat1);
    debug.list("long1: ", long1);
    debug.list("dtor: ", dtor);
    debug.list("dtheta: ", dtheta);
    debug.list("x: ", x);
    debug.list("y: ", y);
    debug.list("x1: ", x1);
    debug.list("y1: ", y1);
    // Converts a clockwise-from-north heading to an angle counter-clockwise from x, less the grid
    // rotation. Heading 0 gives 90 - `dtheta`, and heading 90 gives 0 - `dtheta`. `fmod` keeps the
    // sign, so a heading above 450 gives a negative first term.
    const float angle = std::fmod(450.0f - s.heading, 360.0f) - dtheta;
    static const fortran::Format kPlane("(F10.4,1X,F10.4,1X,F10.4,1X,'plotplane')");
    ps.formatted(kPlane, {x1, y1, angle});
}

}  // namespace

void flighttrack(PostScriptFile& ps) {
    ps.block(kPlotplane);
}

void readscan(const PlotState& st, PostScriptFile& ps, DiagnosticFile& debug) {
    // The catalog name is trimmed before opening.
    fortran::LineReader in(trimmed(st.size80.catalog_name));
    debug.open();
    ps.plain("/drawplane {");
    // Every scan when no increment is set.
    const std::int32_t every = st.skip.plane_inc == 0 ? 1 : st.skip.plane_inc;
    // `k` counts every block read, drawn or not. With `every` 3, blocks 3, 6, 9 and so on are
    // drawn.
    for (int k = 1; next_block(in); ++k) {
        const ScanStart s = read_block(in);
        // Stops the whole track, so blocks after a mislabelled one are never read.
        if (!s.labelled) break;
        if (k % every != 0) continue;
        draw_scan(st, s, ps, debug);
    }
    ps.plain("} def");
}

}  // namespace eyewall::fieldpainter
