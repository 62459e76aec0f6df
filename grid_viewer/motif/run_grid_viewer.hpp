// grid_viewer [toolkit options] [grid file]: reads the grid file when one is named, then
// opens the window and runs until "quit" (status 0).  A named file that cannot be opened,
// or that the viewer refuses, ends the run with status 2 before any window opens, as does a
// display that cannot be opened.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::grid_viewer {

int run_grid_viewer(std::span<const std::string> args, Io& io);

}  // namespace eyewall::grid_viewer
