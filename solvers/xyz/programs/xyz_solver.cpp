// The Cartesian wind solver (see solvers/xyz/xyz_solver.hpp).
#include "solvers/xyz/xyz_solver.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::xyz_solver::run_xyz_solver);
}
