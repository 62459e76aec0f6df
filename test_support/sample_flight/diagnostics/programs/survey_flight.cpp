// Reads a flight leg ray by ray through the sweep reader's ray reading and correction
// and writes "flight_survey.txt" (see test_support/sample_flight/diagnostics/flight_survey.hpp).
#include "foundation/program.hpp"
#include "test_support/sample_flight/diagnostics/flight_survey.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::test_support::run_survey_flight);
}
