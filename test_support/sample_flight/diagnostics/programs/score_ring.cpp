// Scores a ring analysis against the sample flight's vortex (see
// test_support/sample_flight/diagnostics/ring_score.hpp).
#include "foundation/program.hpp"
#include "test_support/sample_flight/diagnostics/ring_score.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::test_support::run_score_ring);
}
