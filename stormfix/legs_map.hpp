// The flight-level legs map: the driver's last call, with the results of the run.  It
// draws, in an X11 window of 8.1 x 8.1 inches and on the PostScript page
// "legs_diagram.ps", a square Lambert map of 450 km about the minimum-wind centre: the
// labels (leg times, centre) and a distance scale below it, the frame, the latitude and
// longitude lines, the centre, the buoys of the analyst's buoy list, the flight track with
// a mark at every whole ten minutes, a wind barb every 60th sample, the two wind maxima,
// the lines from the leg ends to the centre and the Willoughby-Chelmow centre.  The page's
// sections are marked by comment lines (" % Map begin", ...), which readers of the page
// search for.
//
// Inputs, read before anything is drawn: "buoys_file" (line 1 the buoy list's name, line
// 2 the PostScript prologue template's name) and the buoy list; a missing one ends the run
// with a message naming it (status 2) and no page.  The page appears under its name only
// when it is complete.
//
// Without a window (no display, or the server refuses it) nothing waits: the page is
// written whole and the map returns.  With a window the operator places it (one Return)
// and looks at the finished map (a second Return); the end of standard input counts as
// Return.
#pragma once

#include <functional>
#include <string>

#include "foundation/program.hpp"
#include "stormfix/flight_series.hpp"
#include "stormfix/pen_plot/pen_state.hpp"

namespace eyewall::stormfix {

inline constexpr std::string_view kLegsDiagramName = "legs_diagram.ps";
inline constexpr float kMapExtentKm = 450.0f;

// The map's arguments: sample numbers from 1 into the series.
struct LegsMapRequest {
    float centre_lat = 0;  // the minimum-wind centre, the map's centre
    float centre_lon = 0;
    float extent_ew_km = kMapExtentKm;
    float extent_ns_km = kMapExtentKm;
    const SampleSeries* series = nullptr;
    int i_centre = 1;  // the minimum-wind sample
    int i_max1 = 1;    // the two wind maxima; i_max2 is -1 when there is no second
    int i_max2 = -1;
    int i_in = 1;             // inbound leg start
    int i_out = 1;            // outbound leg end
    float fit_lat = -999.9f;  // the fitted centre; -90 or less when the fit failed
    float fit_lon = -999.9f;
    // The page's name; one beginning "none" draws the window alone.
    std::string file_name{kLegsDiagramName};
    // Called once the map is drawn whole (its page complete), before the operator's last
    // look at the window.
    std::function<void()> drawn;
};

// What differs between the builds' maps: stormfix lists the samples and a few values on
// standard output ("ip_max_1,ip_max_2 = ", "grid_inc = ", "calling newpn", one
// "x,y,ucomp,vcomp = " per barb, "leaving fltlvl_map_sub"); stormfix_disc does not.
struct LegsMapSettings {
    bool listing = true;
};

using LegsMap = std::function<void(const LegsMapRequest&, const LegsMapSettings&, Io&)>;

// Draws the map and returns after the operator's Return (at once without a window).
// Throws InputError or IoError naming the file when an input cannot be read or the page
// cannot be written.
void fltlvl_map_sub(const LegsMapRequest& request, const LegsMapSettings& settings, Io& io);

// The same through a pen layer the caller owns (its window stays open afterwards); the
// operator's answers come from the pen layer's input.
void draw_legs_map(pen_plot::PenPlot& pen, const LegsMapRequest& request,
                   const LegsMapSettings& settings);

}  // namespace eyewall::stormfix
