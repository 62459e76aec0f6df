// The job-file editors param_editor and param_editor_rvp5: one program over the two builds
// (EditorBuild).  Run in a flight directory:
//
//   param_editor [W|G] [anything]
//
// The first argument's first character chooses the platform: W or w the airborne
// workstation, G or g the ground; anything else, or none, the airborne workstation (" You
// did not specify platform.").  The editor reads "radar_legs.dat", "radar_flt_params.dat",
// "angtest.txt" and "radar_analysis_params.dat" (asking in the terminal for what is
// missing), shows every value in the window "Doppler Analysis Parameters" and lets the
// analyst change them (click a box, type the value in the terminal); the right button, or
// the DONE box, writes the three parameter files and the eight job files and names the
// analysis script to run.
//
// Exit statuses: 0 the job files were written; 1 the window could not be opened ("
// rasx_open_window error # " and its status; nothing written) or write_jobfiles refused
// the values (" No Jobfiles created!" and its code); 2 a parameter file that cannot be read,
// or the end of standard input at a prompt (nothing written).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "param_editor/parameter_screen.hpp"

namespace eyewall::param_editor {

// Where tests reach into a run: called before each wait for a click with the screen as it
// stands and the number of the wait (from 1); injected clicks and checks of the screen go
// here.
struct EditorHooks {
    std::function<void(EditorScreen&, int)> before_click;
};

// The platform of the command line, with its message.
Platform platform_argument(std::span<const std::string> args, std::ostream& out);

int run_editor(std::span<const std::string> args, Io& io, const EditorBuild& build,
               const EditorHooks& hooks = {});

int run_param_editor(std::span<const std::string> args, Io& io);
int run_param_editor_rvp5(std::span<const std::string> args, Io& io);

}  // namespace eyewall::param_editor
