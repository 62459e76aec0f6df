/*
 * Completes an editor screen. complete refuses while first_unset_slot finds a slot at kNeedsValue
 * or below, and then raises the window so that slot can be changed. Otherwise it traces the five
 * times, turns the screen into run values and writes the legs, flight and analysis parameter files
 * in that order before calling write_jobfiles. Automatic corrections are set into the flight
 * values before the flight file is written, so the file carries them. write_jobfiles' status picks
 * the exit code, and run_command_line names the analysis script.
 */
#include "param_editor/completion.hpp"

#include <ostream>

#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/program.hpp"
#include "param_editor/jobfile_subroutines.hpp"

namespace eyewall::param_editor {

namespace rd = raster_display;
using fortran::list_print;

namespace {

// The trace of the five times as they go back to hours, minutes and seconds.
void trace_times(EditorScreen& s) {
    std::ostream& out = s.out();
    const struct {
        Role role;
        const char* names;  // nullptr: the plain "ihb,imb,isb = " line
    } times[] = {{Role::start_3d, nullptr},
                 {Role::end_3d, nullptr},
                 {Role::inbound_start, "ihbx,imbx,isbx,param = "},
                 {Role::outbound_end, "ihex,imex,isex,param = "},
                 {Role::center_time, "ihc,imc,isc,param = "}};
    // Each of the five roles prints its slot value, then slot_time's hours, minutes and seconds,
    // with the value again when the role has its own names.
    for (const auto& t : times) {
        const float p = s.table.at(t.role).value;
        const ClockTime c = slot_time(p);
        // For the 3-D start only, the hours are taken out of the value, e.g. p 123456 with c.hh 12
        // prints parami 3456.
        if (t.role == Role::start_3d)
            list_print(out, "parami = ", p - 10000.0f * static_cast<float>(c.hh));
        else
            list_print(out, "parami = ", p);
        if (t.names == nullptr)
            list_print(out, "ihb,imb,isb = ", c.hh, c.mm, c.ss);
        else
            list_print(out, t.names, c.hh, c.mm, c.ss, p);
    }
}

void refuse(EditorScreen& s, const Slot& slot) {
    Terminal& t = s.session.terminal;
    const std::string label = fortran::trim_right(slot.label);
    t.say(label + " needs value!");
    t.say("Please click on " + label + " and change");
    rd::x_raise_window(s.window);
    rd::x_map_raised_window(s.window);
    t.say("got passed x window stuff back to mousing");
}

}  // namespace

int first_unset_slot(const SlotTable& table) {
    // Slots count from 1, so 0 is free to mean none; a value of exactly kNeedsValue counts as
    // unset.
    for (int n = 1; n <= table.size(); ++n)
        if (table.slot(n).value <= kNeedsValue) return n;
    return 0;
}

std::string run_command_line(const ScreenChoices& choices) {
    // Both choices at 1 give "runa_anglecheck_ts"; any other value keeps the plain name or adds no
    // suffix.
    std::string script = choices.angle_choice == 1 ? "runa_anglecheck" : "runa";
    if (choices.storm_type == 1) script += "_ts";
    return "run command \"" + script + "\" to process data";
}

std::optional<int> complete(EditorScreen& s) {
    // Only the first unset slot is reported, and nothing is written before this check passes.
    if (const int n = first_unset_slot(s.table); n != 0) {
        refuse(s, s.table.slot(n));
        return std::nullopt;
    }
    EditorSession& session = s.session;
    Terminal& t = session.terminal;
    trace_times(s);
    RunValues v = screen_values(session.platform, s.table, s.choices, s.run);
    write_leg_params(session, v.legs);
    // This replaces IBST and both beam corrections in v.flight, so it must come before
    // write_flight_params.
    if (s.choices.angle_choice == 1) set_auto_corrs(v.flight, v.flight.antenna_type);
    t.say("writing flight parameters");
    write_flight_params(session, v.flight);
    t.say("wrote flight parameters");
    t.say("writing analysis parameters");
    write_analysis_params(session, v.analysis);
    t.say("wrote analysis parameters");
    t.say("calling write_jobfiles");
    const JobfilesStatus status = write_jobfiles(session);
    t.say("returned from write_jobfiles");
    // Zero or a negative status counts as failure, and the three parameter files written above
    // stay.
    if (static_cast<std::int32_t>(status) <= 0) {
        t.say(" No Jobfiles created!");
        list_print(s.out(), "write_jobfiles error code ", static_cast<std::int32_t>(status));
        return kExitFatal;
    }
    t.say("8 jobfiles created. Good luck.");
    t.say(run_command_line(s.choices));
    return kExitOk;
}

}  // namespace eyewall::param_editor
