// The Correct and Scale dialogs: a dialog shell per menu selection (closing it from the
// window manager destroys it), a paned window with a row-column of a title or switch button
// and one form per entry row, each text field bound to its member for the dialog's life.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <memory>

#include "grid_viewer/motif/viewer_window.hpp"

namespace eyewall::grid_viewer {

namespace {

// What a text field's activate callback needs; owned by the field, freed when it goes.
struct FieldBinding {
    // A copy of the field's descriptor; store_field writes the typed value through it.
    DialogField field;
    // Taken from the dialog spec's enter_moves_focus. When set, Enter also moves to the next tab
    // group.
    bool moves_focus;
};

// On Enter the field's text goes to store_field and its result is discarded. The text stays in the
// field as typed.
void field_activated(Widget w, XtPointer client, XtPointer) {
    const auto* b = static_cast<FieldBinding*>(client);
    char* text = XmTextFieldGetString(w);
    if (text != nullptr) {
        (void)store_field(b->field, text);
        XtFree(text);
    }
    if (b->moves_focus) XmProcessTraversal(w, XmTRAVERSE_NEXT_TAB_GROUP);
}

// Frees the binding that add_row released to this callback, once per text field.
void field_destroyed(Widget, XtPointer client, XtPointer) {
    delete static_cast<FieldBinding*>(client);
}

void set_label(Widget w, const std::string& text) {
    XmString s = XmStringCreateLocalized(const_cast<char*>(text.c_str()));
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

// Returns a reference so that add_title can store the button. Any value other than center selects
// motion_label, but add_title returns early for none, so only center or motion arrive here.
Widget& switch_slot(ViewerWindow& v, DialogSwitch which) {
    return which == DialogSwitch::center ? v.shift_label : v.motion_label;
}

void sc_switch_cb(Widget, XtPointer client, XtPointer) {
    auto& v = *static_cast<ViewerWindow*>(client);
    sc_switch(v.flic, v.out);
    // The label is rebuilt only while the button exists; its destroy callback nulls the slot.
    if (v.shift_label != nullptr) set_label(v.shift_label, center_label(v.flic));
}

void mr_switch_cb(Widget, XtPointer client, XtPointer) {
    auto& v = *static_cast<ViewerWindow*>(client);
    mr_switch(v.flic);
    if (v.motion_label != nullptr) set_label(v.motion_label, motion_label(v.flic));
}

// A switch button forgets itself when its dialog goes, so the switch relabels no dead widget.
void forget_shift_label(Widget w, XtPointer client, XtPointer) {
    auto& v = *static_cast<ViewerWindow*>(client);
    // The slot is cleared only if it still holds this widget. A second dialog of the same kind
    // overwrites the slot, and closing the older dialog must not clear the newer button.
    if (v.shift_label == w) v.shift_label = nullptr;
}

void forget_motion_label(Widget w, XtPointer client, XtPointer) {
    auto& v = *static_cast<ViewerWindow*>(client);
    if (v.motion_label == w) v.motion_label = nullptr;
}

// Titles without a switch are plain label gadgets. Titles with one are push buttons whose slot in
// v records them, and both of their callbacks keep &v, so the window must outlive the dialog.
void add_title(ViewerWindow& v, Widget rowcol, const DialogSpec& spec) {
    XmString s = XmStringCreateLocalized(const_cast<char*>(spec.title.c_str()));
    if (spec.switch_button == DialogSwitch::none) {
        XtVaCreateManagedWidget("var_label", xmLabelGadgetClass, rowcol, XmNlabelString, s,
                                nullptr);
        XmStringFree(s);
        return;
    }
    const bool center = spec.switch_button == DialogSwitch::center;
    Widget button =
        XtVaCreateManagedWidget(center ? "Center" : "MotionLabel", xmPushButtonWidgetClass, rowcol,
                                XmNlabelString, s, nullptr);
    XmStringFree(s);
    XtAddCallback(button, XmNactivateCallback, center ? sc_switch_cb : mr_switch_cb, &v);
    XtAddCallback(button, XmNdestroyCallback, center ? forget_shift_label : forget_motion_label,
                  &v);
    switch_slot(v, spec.switch_button) = button;
}

void add_row(Widget rowcol, const DialogField& field, bool moves_focus) {
    // A fraction base of 10 places the label in tenths 0 to 3, right aligned. The text field runs
    // from tenth 4 to the right edge.
    Widget form = XtVaCreateWidget("form", xmFormWidgetClass, rowcol, XmNfractionBase, 10, nullptr);
    XmString s = XmStringCreateLocalized(const_cast<char*>(field.label.c_str()));
    XtVaCreateManagedWidget(field.label_name.c_str(), xmLabelGadgetClass, form, XmNlabelString, s,
                            XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                            XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                            XmNrightPosition, 3, XmNalignment, XmALIGNMENT_END, nullptr);
    XmStringFree(s);
    Widget text = XtVaCreateManagedWidget(
        "text_w", xmTextFieldWidgetClass, form, XmNtraversalOn, True, XmNrightAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 4, nullptr);
    const std::string initial = field_text(field);
    XmTextFieldSetString(text, const_cast<char*>(initial.c_str()));
    // The unique_ptr owns the binding until both callbacks are added. The activate callback then
    // gets the same raw pointer, and ownership passes to the destroy callback.
    auto binding = std::make_unique<FieldBinding>(FieldBinding{field, moves_focus});
    XtAddCallback(text, XmNactivateCallback, field_activated, binding.get());
    XtAddCallback(text, XmNdestroyCallback, field_destroyed, binding.release());
    XtManageChild(form);
}

}  // namespace

// Every call builds a new shell, even if a dialog of that kind is already open. last_dialog tracks
// only the newest.
void open_dialog(ViewerWindow& v, DialogKind kind) {
    const DialogSpec spec = dialog_spec(kind, v.flic);
    // The three Correct kinds are parented to the Correct menu; all others go to the Scale menu.
    const bool correct = kind == DialogKind::ring_fraction || kind == DialogKind::center ||
                         kind == DialogKind::motion;
    Widget shell = XtVaCreatePopupShell(spec.shell_name.c_str(), xmDialogShellWidgetClass,
                                        correct ? v.correct_menu : v.scale_menu, XmNdeleteResponse,
                                        XmDESTROY, nullptr);
    Widget pane = XtVaCreateWidget("pane", xmPanedWindowWidgetClass, shell, XmNsashWidth, 1,
                                   XmNsashHeight, 1, nullptr);
    Widget rowcol = XtVaCreateWidget("rowcol", xmRowColumnWidgetClass, pane, nullptr);
    add_title(v, rowcol, spec);
    for (const DialogField& f : spec.fields) add_row(rowcol, f, spec.enter_moves_focus);
    XtManageChild(rowcol);
    XtManageChild(pane);
    XtPopup(shell, XtGrabNone);
    // The destroy callback clears last_dialog only if it still names this shell, so closing an
    // older dialog leaves a newer one recorded.
    v.last_dialog = shell;
    XtAddCallback(
        shell, XmNdestroyCallback,
        [](Widget w, XtPointer client, XtPointer) {
            auto& window = *static_cast<ViewerWindow*>(client);
            if (window.last_dialog == w) window.last_dialog = nullptr;
        },
        &v);
}

}  // namespace eyewall::grid_viewer
