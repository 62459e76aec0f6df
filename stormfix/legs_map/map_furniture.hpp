// The furniture of the legs map, drawn through the pen layer in page inches: a distance
// scale in kilometres, latitude-longitude lines clipped to the map box with their degree
// labels, a latitude-longitude frame with degree ticks, and the polylines of a geography
// file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"

namespace eyewall::legs_map {

// The text of a latitude or longitude on the map: Iw (Fw.d) as the map's layouts give it,
// one column wider for each column the value needs beyond w, so that no position shows
// asterisks (a latitude of -10 or south in F5.2 or I2, a longitude of -100 or west in
// I3).  A value that no width holds (not a number) keeps the narrow form.
std::string position_text(std::int32_t v, int w);
std::string position_text(float v, int w, int d);

// A scale bar of n tens of kilometres from (x, y), half_in inches standing for half_km
// kilometres: ticks every 10 km (tall and labelled every 50 km, or 100 km when n is 20 or
// more), " 0" under the start, "km" after the end, minor ticks below at 2, 4, 6 and 8 km,
// text of height h.  n below 1 draws nothing.
void dis_scale(pen_plot::PenPlot& pen, float half_in, float half_km, float x, float y,
               std::int32_t n, float h);

// A range of latitudes and longitudes (degrees) and the spacing of lines through it.
struct GridRange {
    float inc = 1.0f;
    float lat1 = 0.0f;
    float lat2 = 0.0f;
    float lon1 = 0.0f;
    float lon2 = 0.0f;
};

// The lines of a range: the southern and northern (A, B) and western and eastern (C, D)
// whole degrees beyond it (B and D raised to the next multiple of 5 above them when inc >
// 2, of 2 when 1 < inc <= 2), the step between lines (1 degree when inc < 1) and the
// numbers of lines, nlat and nlon, from B and D down.  Rounding goes half away from zero.
struct GridSteps {
    float A = 0.0f;
    float B = 0.0f;
    float C = 0.0f;
    float D = 0.0f;
    float step = 1.0f;
    std::int32_t nlat = 0;
    std::int32_t nlon = 0;
};
GridSteps grid_steps(const GridRange& range);
// int(v) of a count, kept between 0 and a limit that no map comes near.
std::int32_t line_count(float v);

// Parallels and meridians every inc degrees beyond the range (whole degrees when inc < 1),
// clipped to the box.  A line that crosses the box edge is labelled at its crossings: a
// parallel with its latitude in 2 columns left of the box at its first crossing and right
// of it at its second, a meridian with its longitude in 3 columns (2 without a sign when
// it is below 10 in size, with the line "start_lon,istart_lon = " on out) above the box
// and below it; a label that needs more columns (-10 or south, -100 or west) gets them,
// the left label moving left by the extra width.  With inc > 1, ticks
// every whole degree across the lines; with inc < 1, fine crosses every inc degrees in
// the pen given (which stays selected).  Nothing is drawn unless inc > 0.
void short_grid_lines(pen_plot::PenPlot& pen, const MapTransform& t, const GridRange& range,
                      const ClipBox& box, std::int32_t cross_pen, float h);

// A latitude-longitude frame over the range with ticks every whole degree (and every inc
// below 1 degree), placed without the map's origin (xoff, yoff) and not clipped.  Nothing
// is drawn unless inc > 0.
void bnding_box(pen_plot::PenPlot& pen, const MapTransform& t, const GridRange& range);

// The polylines of a geography file (raster_display/map_file.hpp) within the range (the
// range's inc is not used), projected with the cone when lambert is not 0 or as degrees
// from the range's south-west corner when it is 0, placed from the box's lower-left
// corner and clipped to the box.  A point outside the range lifts the pen.  Prints the
// file's limits ("MAP FILE LATITUDE LIMITS ", "MAP FILE LONGITUDE LIMITS ") and the
// reader's messages on out.
void dotmap(pen_plot::PenPlot& pen, std::string_view name, std::int32_t lambert,
            const GridRange& range, const MapTransform& t, const ClipBox& box, std::ostream& out);

}  // namespace eyewall::legs_map
