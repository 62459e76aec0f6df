// The flight-level legs map: the driver's last call, with the results of the run.  The
// map itself (a window and the PostScript page "legs_diagram.ps") is drawn by the legs-map
// layer; until that layer is in, the call draws nothing.
#pragma once

#include <functional>
#include <string>

#include "foundation/program.hpp"
#include "stormfix/flight_series.hpp"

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
    float fit_lat = -999.9f;  // the fitted centre; -999.9 when the fit failed
    float fit_lon = -999.9f;
    std::string file_name{kLegsDiagramName};
};

// What differs between the builds' maps: stormfix lists the samples and a few values on
// standard output, stormfix_disc does not.
struct LegsMapSettings {
    bool listing = true;
};

using LegsMap = std::function<void(const LegsMapRequest&, const LegsMapSettings&, Io&)>;

// Draws the map and returns after the operator's Return.
void fltlvl_map_sub(const LegsMapRequest& request, const LegsMapSettings& settings, Io& io);

}  // namespace eyewall::stormfix
