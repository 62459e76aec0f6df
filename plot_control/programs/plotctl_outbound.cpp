// The routine plots of the outbound leg's profiles (see plot_control/profile_plots.hpp).
#include "foundation/program.hpp"
#include "plot_control/profile_plots.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::plot_control::run_plotctl_outbound);
}
