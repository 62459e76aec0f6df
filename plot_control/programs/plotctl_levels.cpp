// The routine level plots of a Cartesian analysis (see plot_control/level_plots.hpp).
#include "foundation/program.hpp"
#include "plot_control/level_plots.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::plot_control::run_plotctl_levels);
}
