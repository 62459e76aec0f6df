/*
 * Runs the viewer. A named grid file is loaded first, and the run returns kExitInput if that file
 * cannot be opened or is refused, or if the window cannot be opened. Otherwise it sets the
 * start-up values, realizes the window, runs it and returns kExitOk.
 */
#include "grid_viewer/motif/run_grid_viewer.hpp"

#include <ostream>

#include "grid_viewer/grid_reader.hpp"
#include "grid_viewer/motif/viewer_window.hpp"
#include "grid_viewer/window_controls.hpp"

namespace eyewall::grid_viewer {

int run_grid_viewer(std::span<const std::string> args, Io& io) {
    chitra flic;
    if (const std::optional<std::string> file = grid_file_argument(args)) {
        const LoadResult r = load_grid_file(*file, flic, LoadFrom::command_line, io.out, io.err);
        // A not_read file still goes on to open an empty viewer.
        if (r == LoadResult::cannot_open || r == LoadResult::refused) {
            io.out.flush();
            return kExitInput;
        }
    } else {
        io.out << " use file requester in Stuff.";
    }
    set_startup_values(flic);
    std::unique_ptr<ViewerWindow> v = open_viewer(args, flic, io.out, io.err);
    if (v == nullptr) {
        io.out.flush();
        return kExitInput;
    }
    realize_viewer(*v);
    run_viewer(*v);
    io.out.flush();
    return kExitOk;
}

}  // namespace eyewall::grid_viewer
