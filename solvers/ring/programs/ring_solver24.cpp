// The Fourier wind solver of the 28-value sum files (see solvers/ring/ring_solver.hpp).
#include "solvers/ring/ring_solver.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::ring_solver::run_ring_solver24);
}
