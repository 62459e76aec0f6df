// The leg-profile wind solver (see solvers/leg/leg_solver.hpp).
#include "solvers/leg/leg_solver.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::leg_solver::run_leg_solver);
}
