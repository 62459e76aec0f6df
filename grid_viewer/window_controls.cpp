/*
 * Turns the main window's control actions into changes of the chitra state without calling the
 * toolkit. The level arrows both go through step_level: in XY, XZ and YZ it wraps the level within
 * the count from level_bound, in AZ-Z within rad_min .. rad_max, and it leaves RZ and ARB alone.
 * The radio-box helpers turn toggle states into codes, and picture_frame splits the drawing area
 * into margins and picture. grid_file_argument uses toolkit_option to skip the toolkit's own
 * options and their values.
 */
#include "grid_viewer/window_controls.hpp"

#include <string_view>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/furniture.hpp"

namespace eyewall::grid_viewer {

namespace {

// The bound of the level in the slices along the grid axes (0 for the others).
std::int32_t level_bound(const chitra& flic) {
    // XY steps through k, XZ through rows j and YZ through columns i; any other orientation gets 0
    // and is turned away by step_level's check.
    switch (flic.orientation) {
        case kXY:
            return flic.kdim;
        case kXZ:
            return flic.jdim;
        case kYZ:
            return flic.idim;
        default:
            return 0;
    }
}

void step_level(chitra& flic, int by) {
    // In AZ-Z the level is a radius in km and wraps to the other end of the range, e.g. with
    // rad_min 0 and rad_max 60, stepping up from 60 gives 61, which is above rad_max, so the level
    // becomes 0.
    if (flic.orientation == kAZZ) {
        const std::int32_t level = flic.level + by;
        const auto r = static_cast<float>(level);
        if (by > 0) {
            flic.level = r > flic.rad_max ? to_int(flic.rad_min)
                                          : (r < flic.rad_min ? to_int(flic.rad_max) : level);
        } else {
            flic.level = r < flic.rad_min ? to_int(flic.rad_max)
                                          : (r > flic.rad_max ? to_int(flic.rad_min) : level);
        }
        return;
    }
    // The bound is fetched before the orientation check, but only XY, XZ and YZ go on to use it.
    const std::int32_t bound = level_bound(flic);
    if (flic.orientation != kXY && flic.orientation != kXZ && flic.orientation != kYZ) return;
    // A bound of 0 comes from an empty grid dimension, and wrapping against it would give -1.
    if (bound <= 0) {
        flic.level = 0;  // no grid: nothing to step through
        return;
    }
    std::int32_t level = flic.level + by;
    // With kdim 20, stepping up from 19 gives 20, which wraps to 0, and stepping down from 0 gives
    // -1, which wraps to 19.
    if (level < 0) level = bound - 1;
    if (level >= bound) level = 0;
    flic.level = level;
}

// X toolkit standard options: name, and whether a value follows.
struct ToolkitOption {
    std::string_view name;
    bool takes_value;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-background", true},
    {"-bd", true},
    {"-bg", true},
    {"-bordercolor", true},
    {"-borderwidth", true},
    {"-bw", true},
    {"-display", true},
    {"-fg", true},
    {"-fn", true},
    {"-font", true},
    {"-foreground", true},
    {"-geometry", true},
    {"-iconic", false},
    {"+iconic", false},
    {"-name", true},
    {"-reverse", false},
    {"-rv", false},
    {"+rv", false},
    {"-selectionTimeout", true},
    {"-synchronous", false},
    {"+synchronous", false},
    {"-title", true},
    {"-xnllanguage", true},
    {"-xrm", true},
};

// The option an argument names: its exact name, or a prefix of exactly one name.
const ToolkitOption* toolkit_option(const std::string& arg) {
    // A plain file name, or a lone "-" or "+", is no option, so grid_file_argument takes it as the
    // grid file.
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '+')) return nullptr;
    const ToolkitOption* found = nullptr;
    int matches = 0;
    for (const ToolkitOption& o : kToolkitOptions) {
        // An exact name returns at once, before any prefix count.
        if (o.name == arg) return &o;
        // "-geo" is a prefix only of "-geometry" and is accepted, but "-b" prefixes six names, so
        // it matches none and counts as a file name.
        if (o.name.starts_with(arg)) {
            found = &o;
            ++matches;
        }
    }
    return matches == 1 ? found : nullptr;
}

}  // namespace

void incr_level(chitra& flic) {
    step_level(flic, 1);
}

void decr_level(chitra& flic) {
    step_level(flic, -1);
}

std::string level_label(const chitra& flic) {
    switch (flic.orientation) {
        case kXY:   // the level's height,
        case kXZ:   // the row's y,
        case kYZ:   // the column's x, as the caption gives them
        case kAZZ:  // the radius
            // level_position supplies the km value printed here.
            return cformat("%.1f km ", static_cast<double>(level_position(flic)));
        default:
            // RZ, ARB and any unknown orientation show the radius range instead of a level.
            return cformat("r %.1f-%.1f km ", static_cast<double>(flic.rad_min),
                           static_cast<double>(flic.rad_max));
    }
}

std::int32_t orientation_from_toggles(bool switched_on, const std::array<bool, 6>& set,
                                      std::int32_t current) {
    if (!switched_on) return kXY;
    for (std::size_t n = 0; n < set.size(); ++n) {
        // Toggle n gives code n + 1, e.g. only the YZ toggle (index 2) set gives 3, and with
        // nothing set the current code stays.
        if (set[n]) return static_cast<std::int32_t>(n) + 1;
    }
    return current;
}

std::int32_t quantity_from_toggles(bool switched_on, const std::array<bool, 7>& set,
                                   std::int32_t current) {
    if (!switched_on) return kReflectivity;
    // Wind speed is tested before Reflectivity, Vert Wind after Radial Wind.
    constexpr std::size_t kTestOrder[] = {1, 0, 2, 3, 4, 5, 6};
    // With both Reflectivity and Wind speed set, kWindSpeed is returned.
    for (std::size_t n : kTestOrder) {
        if (set[n]) return kQuantityToggleCodes[n];
    }
    return current;
}

// Example: 800 x 600 pixels, line height 15, margins 70 and 150 give pic_left 70, pic_wid 580,
// pic_ht 510 and pic_bottom 45, and pic_wid is then cut to 510.
PictureFrame picture_frame(std::int32_t width, std::int32_t height, std::int32_t line_height,
                           std::int32_t left_text_width, std::int32_t right_text_width) {
    PictureFrame f;
    f.pic_left = left_text_width;
    f.pic_wid = width - f.pic_left - right_text_width;
    f.pic_ht = to_int(height - 6.0 * line_height);
    f.pic_bottom = to_int(height - f.pic_ht - 3.0 * line_height);
    // Only the width is cut; a picture taller than wide keeps its height.
    if (f.pic_wid > f.pic_ht) f.pic_wid = f.pic_ht;
    return f;
}

// For {"-geo", "600x400", "grid.bin"}, "-geo" matches -geometry, so its value is skipped and
// "grid.bin" is returned; nullopt when every argument is an option or a value.
std::optional<std::string> grid_file_argument(std::span<const std::string> args) {
    for (std::size_t n = 0; n < args.size(); ++n) {
        const ToolkitOption* o = toolkit_option(args[n]);
        if (o == nullptr) return args[n];
        // When a value-taking option comes last, n passes the end and the loop stops with nullopt.
        if (o->takes_value) ++n;
    }
    return std::nullopt;
}

}  // namespace eyewall::grid_viewer
