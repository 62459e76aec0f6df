// Writes the synthetic ring case of the tests (solvers/ring/tests/ring_case.hpp) in the
// working directory, for the real runs of the ring solvers: the 28-value pair, or with the
// argument "17" the 17-value pair.
#include <string>

#include "solvers/ring/tests/ring_case.hpp"

int main(int argc, char** argv) {
    using namespace eyewall::ring_solver::testing;
    const bool seventeen = argc > 1 && std::string(argv[1]) == "17";
    write_ring_case(ring_case_job(), seventeen ? eyewall::analysis_files::kSumValues
                                               : eyewall::analysis_files::kRingSumValues);
    return 0;
}
