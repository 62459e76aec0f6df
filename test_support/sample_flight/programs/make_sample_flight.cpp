// Writes a synthetic tail-radar flight directory (see test_support/sample_flight/sample_flight.hpp).
#include "foundation/program.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::test_support::run_make_sample_flight);
}
