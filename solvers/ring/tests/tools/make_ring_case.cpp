// Writes the synthetic ring case of the tests (solvers/ring/tests/ring_case.hpp) in the
// working directory, for the real runs of the ring solvers.
#include "solvers/ring/tests/ring_case.hpp"

int main() {
    eyewall::ring_solver::testing::write_ring_case();
    return 0;
}
