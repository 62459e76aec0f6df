// Writes the synthetic leg-vortex case of the leg solver's tests (tests/leg_vortex.hpp) in
// the working directory, for the real runs of leg_solver through CTest.
#include <exception>
#include <iostream>

#include "solvers/leg/tests/leg_vortex.hpp"

int main() {
    try {
        eyewall::leg_solver::fixtures::LegCase c;
        c.job = eyewall::leg_solver::fixtures::leg_case_job();
        eyewall::leg_solver::fixtures::write_leg_case(c);
        std::cout << " leg vortex case written\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "make_leg_vortex: " << e.what() << '\n';
        return 2;
    }
}
