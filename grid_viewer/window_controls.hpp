// What the main window's controls do to the state, without the toolkit: the level arrows
// and their label, the orientation and quantity radio boxes, the picture frame, and the
// command line's grid file among the toolkit's options.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// The level arrows: step `level` up or down within the current slice's bound (k, j or i;
// in AZ-Z a radius in km within rad_min .. rad_max), wrapping round.  RZ and ARB have no
// levels: the arrows leave `level` as it is.
void incr_level(chitra& flic);
void decr_level(chitra& flic);

// The level label: "%.1f km " with the level's height ZZ + level SZ (XY), the row's y
// level SY - YZ (XZ), the column's x level SX - XZ (YZ), as the axes count from the
// origin, or the radius (AZ-Z); in RZ and ARB the radius range, "r 0.0-60.0 km ".
std::string level_label(const chitra& flic);

// The radio boxes.  A toggle switched off sets the first code; one switched on takes the
// first toggle found set, testing in the boxes' own order.  Toggle states are given in
// the order the boxes show them: XY, XZ, YZ, RZ, AZ-Z, ARB; and Reflectivity, Wind speed,
// Tan. Wind, Radial Wind, Vert Wind, U, V.
std::int32_t orientation_from_toggles(bool switched_on, const std::array<bool, 6>& set,
                                      std::int32_t current);
std::int32_t quantity_from_toggles(bool switched_on, const std::array<bool, 7>& set,
                                   std::int32_t current);
// Quantity code of each toggle of the Data box, in the box's order.
inline constexpr std::array<std::int32_t, 7> kQuantityToggleCodes = {
    kReflectivity, kWindSpeed,  kTangentialWind, kRadialWind,
    kVerticalWind, kUComponent, kVComponent};

// The picture frame in a drawing area of width x height pixels, from the label font's line
// height (ascent + descent) and the widths of "1234567\n" (left margin) and
// "123456789012345\n" (right margin); the picture is at most square.
struct PictureFrame {
    std::int32_t pic_left = 0, pic_wid = 0, pic_ht = 0, pic_bottom = 0;
};
PictureFrame picture_frame(std::int32_t width, std::int32_t height, std::int32_t line_height,
                           std::int32_t left_text_width, std::int32_t right_text_width);

// The grid file named on the command line: the first argument that is not one of the X
// toolkit's standard options (-display name, -geometry spec, -xrm resource, -iconic, ...,
// or a unique abbreviation of one) nor an option's value.
std::optional<std::string> grid_file_argument(std::span<const std::string> args);

}  // namespace eyewall::grid_viewer
