// Scores a wind file against the sample flight's truth (see
// test_support/sample_flight/diagnostics/wind_score.hpp).
#include "foundation/program.hpp"
#include "test_support/sample_flight/diagnostics/wind_score.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::test_support::run_score_wind);
}
