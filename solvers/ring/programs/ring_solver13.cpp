// The Fourier wind solver of the 17-value sum files (see solvers/ring/ring_solver.hpp).
#include "foundation/program.hpp"
#include "solvers/ring/ring_solver.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::ring_solver::run_ring_solver13);
}
