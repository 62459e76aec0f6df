/*
 * Runs one editing session of either build. It reads the platform from the first argument, starts
 * the screen and opens its window, then draws it and waits for clicks until a click completes the
 * screen and completion yields an exit status. guarded_run wraps all of it, so the FatalStop
 * thrown for a window that cannot be opened leaves the run through it. Tests reach each wait
 * through EditorHooks.
 */
#include "param_editor/editor_program.hpp"

#include <ostream>

#include "foundation/errors.hpp"
#include "param_editor/completion.hpp"
#include "param_editor/screen_dialogue.hpp"

namespace eyewall::param_editor {

namespace rd = raster_display;

Platform platform_argument(std::span<const std::string> args, std::ostream& out) {
    // Only the first character counts. No arguments, or an empty first one, gives '\0', which
    // falls through to the airborne default and its two-line notice.
    const char c = !args.empty() && !args[0].empty() ? args[0][0] : '\0';
    if (c == 'W' || c == 'w') {
        out << " Airborne workstation\n";
        return Platform::airborne;
    }
    if (c == 'G' || c == 'g') {
        out << "Not running on Airborne workstation\n";
        return Platform::ground;
    }
    out << " You did not specify platform.\n";
    out << " Assume running on airborne workstation\n";
    return Platform::airborne;
}

int run_editor(std::span<const std::string> args, Io& io, const EditorBuild& build,
               const EditorHooks& hooks) {
    return guarded_run(build.program, io, [&]() {
        // No directory is given, so the session works in the current directory.
        EditorSession session(io, platform_argument(args, io.out), build);
        EditorScreen s(session);
        start_screen(s);
        if (const rd::WindowStatus status = open_screen_window(s); status != rd::WindowStatus::ok) {
            io.out << " rasx_open_window error # " << static_cast<int>(status) << '\n';
            throw FatalStop("the window could not be opened");
        }
        draw_screen(s);
        rd::Click click;
        // The loop ends only when complete returns a status. A completing click whose completion
        // returns nothing goes back to waiting. The counter is only passed to the hook.
        for (int wait = 1;; ++wait) {
            // Flushed before each wait so terminal output shows before the program blocks on the
            // window.
            io.out.flush();
            if (hooks.before_click) hooks.before_click(s, wait);
            (void)rd::x_cross(s.window, click);
            if (handle_click(s, click) != ClickResult::complete) continue;
            if (const std::optional<int> status = complete(s)) return *status;
        }
    });
}

int run_param_editor(std::span<const std::string> args, Io& io) {
    return run_editor(args, io, kParamEditor);
}

int run_param_editor_rvp5(std::span<const std::string> args, Io& io) {
    return run_editor(args, io, kParamEditorRvp5);
}

}  // namespace eyewall::param_editor
