// The Correct and Scale dialogs without the toolkit: each dialog's shell name, title or
// switch button, and its entry rows, each bound to one member of the state when the dialog
// opens; the parsing of a field's text into its member; and the two switches (centre shift,
// motion removal) with their labels.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

enum class DialogKind {
    ring_fraction,  // Correct: "Ring Frac"
    center,         // Correct: "Center"
    motion,         // Correct: "Motion"
    values,         // Scale: "Values"
    geometry,       // Scale: "Geometry"
    arrows,         // Scale: "Arrows"
};

// One entry row: a label and a text field bound to a real or an integer member.
struct DialogField {
    std::string label;
    std::string label_name;  // the label widget's name
    float* real = nullptr;   // bound member (one of the two)
    std::int32_t* integer = nullptr;
    const char* format = "%d";  // how the field shows the member
    bool starts_empty = false;  // the Geometry dialog shows no current values
};

enum class DialogSwitch { none, center, motion };

struct DialogSpec {
    std::string shell_name;
    std::string title;  // the title label's text, or the switch button's label
    DialogSwitch switch_button = DialogSwitch::none;
    std::vector<DialogField> fields;
    bool enter_moves_focus = true;  // Enter also moves to the next tab group
};

// The dialog as it opens now (the Values rows bind the scale of the current quantity).
DialogSpec dialog_spec(DialogKind kind, chitra& flic);

// The text a field starts with.
std::string field_text(const DialogField& field);

// One real ("%f") or one integer ("%d") from the start of text; text that does not parse
// leaves the member unchanged.  Returns whether the member was set.
bool set_result(const std::string& text, float& member);
bool set_int_result(const std::string& text, std::int32_t& member);
bool store_field(const DialogField& field, const std::string& text);

// The switch buttons' labels, and the switches: the centre switch toggles shift_center and
// recomputes the radius and azimuth ranges about the centre it now uses; the motion switch
// toggles remove_motion.
std::string center_label(const chitra& flic);
std::string motion_label(const chitra& flic);
void sc_switch(chitra& flic, std::ostream& out);
void mr_switch(chitra& flic);

// Title of the Values dialog for a quantity code.
std::string values_title(std::int32_t var_type);

}  // namespace eyewall::grid_viewer
