// Runs the sweep reader over the flight in the current directory and prints one line per
// sweep (see test_support/sample_flight/diagnostics/sweep_probe.hpp).
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::test_support::run_sweep_probe);
}
