/*
 * Builds a toolkit-free description of each Correct and Scale dialog, binding every entry row by
 * pointer to a member of the chitra passed in, and turns a field's edited text back into that
 * member. dialog_spec fills the rows, field_text gives their starting text, and store_field parses
 * the edited text through set_result or set_int_result, leaving the member as it was when parsing
 * fails. The centre and motion switches toggle their flags, and the centre switch also recomputes
 * ranges through set_ranges.
 */
#include "grid_viewer/dialogs.hpp"

#include <cstdio>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/pointer_coordinates.hpp"

namespace eyewall::grid_viewer {

namespace {

// Rows bind by address, so the chitra must outlive the DialogSpec that holds them; a real row
// shows its member with the given format.
DialogField real_field(std::string label, float& member, const char* format) {
    return DialogField{std::move(label), "label", &member, nullptr, format, false};
}

DialogField int_field(std::string label, std::int32_t& member) {
    return DialogField{std::move(label), "label", nullptr, &member, "%d", false};
}

}  // namespace

std::string values_title(std::int32_t var_type) {
    // Codes with no case give a title of just a line feed.
    switch (var_type) {
        case kReflectivity:
            return "Reflectivity\n";
        case kWindSpeed:
            return " Wind speed\n";
        case kVerticalWind:
            return "Vertical Velocity\n";
        case kTangentialWind:
            return "Tangential Velocity\n";
        case kRadialWind:
            return "Radial Velocity\n";
        case kUComponent:
            return "U component \n";
        case kVComponent:
            return "V component \n";
        default:
            return "\n";
    }
}

DialogSpec dialog_spec(DialogKind kind, chitra& flic) {
    DialogSpec d;
    switch (kind) {
        // Only this dialog turns off Enter moving the focus, and its label widget gets its own
        // name in place of the default "label".
        case DialogKind::ring_fraction: {
            d.shell_name = "Ring Fraction";
            d.title = "Set Ring fraction (0 - 1)\n";
            DialogField f = real_field("Fraction: \n", flic.arc_min_frac, "%.2f");
            f.label_name = "Fraction";
            d.fields.push_back(f);
            d.enter_moves_focus = false;
            break;
        }
        case DialogKind::center:
            d.shell_name = "Shift";
            d.title = center_label(flic);
            d.switch_button = DialogSwitch::center;
            d.fields = {real_field("X shift (km):", flic.cen_shift[0], "%.1f"),
                        real_field("Y shift (km):", flic.cen_shift[1], "%.1f")};
            break;
        case DialogKind::motion:
            d.shell_name = "Motion";
            d.title = motion_label(flic);
            d.switch_button = DialogSwitch::motion;
            d.fields = {real_field("Storm u (m/s):", flic.storm_uv[0], "%.1f"),
                        real_field("Storm v (m/s):", flic.storm_uv[1], "%.1f")};
            break;
        case DialogKind::values: {
            d.shell_name = "Scaling";
            d.title = values_title(flic.var_type);
            // Codes outside 1..kQuantityCount bind row 1's scale instead, so the index stays in
            // that range; e.g. var_type 0 edits var_scale[1].
            const std::int32_t row =
                flic.var_type >= 1 && flic.var_type <= kQuantityCount ? flic.var_type : 1;
            auto& scale = flic.var_scale[static_cast<std::size_t>(row)];
            d.fields = {real_field("Min:", scale[0], "%.1f"), real_field("Max:", scale[1], "%.1f")};
            break;
        }
        case DialogKind::geometry:
            d.shell_name = "Scaling";
            d.title = "Array Window\n";
            d.fields = {int_field("I min", flic.iw[0]),
                        int_field("I max", flic.iw[1]),
                        int_field("J min", flic.jw[0]),
                        int_field("J max", flic.jw[1]),
                        int_field("K min", flic.kw[0]),
                        int_field("K max", flic.kw[1]),
                        real_field("R min (km)", flic.rad_min, "%.1f"),
                        real_field("R max (km)", flic.rad_max, "%.1f")};
            // The Geometry fields open blank because field_text returns empty for them, but they
            // still bind their members, so typed values are stored.
            for (DialogField& f : d.fields) f.starts_empty = true;
            break;
        case DialogKind::arrows:
            d.shell_name = "Arrows";
            d.title = "Arrow Scaling \n";
            d.fields = {int_field("Shaft width", flic.arrow_shaft_width),
                        int_field("Shaft Length", flic.arrow_shaft_length),
                        int_field("Plot Interval", flic.arrow_interval)};
            break;
    }
    return d;
}

std::string field_text(const DialogField& field) {
    // A blank-starting field returns before its binding is read; a field with neither binding also
    // gives empty text.
    if (field.starts_empty) return "";
    if (field.real != nullptr) return cformat(field.format, static_cast<double>(*field.real));
    if (field.integer != nullptr) return cformat("%d", *field.integer);
    return "";
}

bool set_result(const std::string& text, float& member) {
    float value = 0.0f;
    // sscanf reads only a leading number, so "3.5km" stores 3.5 while "km" returns false and
    // leaves the member unchanged.
    if (std::sscanf(text.c_str(), "%f", &value) != 1) return false;
    member = value;
    return true;
}

bool set_int_result(const std::string& text, std::int32_t& member) {
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1) return false;
    member = value;
    return true;
}

bool store_field(const DialogField& field, const std::string& text) {
    // The real binding is checked first; a field with neither binding stores nothing and reports
    // failure.
    if (field.real != nullptr) return set_result(text, *field.real);
    if (field.integer != nullptr) return set_int_result(text, *field.integer);
    return false;
}

std::string center_label(const chitra& flic) {
    return flic.shift_center == 1 ? "Center Shifted\n" : "Not Shifted\n";
}

std::string motion_label(const chitra& flic) {
    return flic.remove_motion == 1 ? "Motion Removed\n" : "Not Removed\n";
}

void sc_switch(chitra& flic, std::ostream& out) {
    // Any value other than 1 counts as off, so it toggles to 1.
    flic.shift_center = flic.shift_center == 1 ? 0 : 1;
    // The ranges are recomputed after the flag flips so they follow the centre now in use.
    set_ranges(flic, flic.shift_center == 1, out);
}

void mr_switch(chitra& flic) {
    // Only the flag changes; no ranges are recomputed for motion.
    flic.remove_motion = flic.remove_motion == 1 ? 0 : 1;
}

}  // namespace eyewall::grid_viewer
