// The grid viewer (see grid_viewer/motif/run_grid_viewer.hpp).
#include "foundation/program.hpp"
#include "grid_viewer/motif/run_grid_viewer.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::grid_viewer::run_grid_viewer);
}
