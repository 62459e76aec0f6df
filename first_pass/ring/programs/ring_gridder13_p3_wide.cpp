// The ring first pass (see first_pass/ring/ring_gridder.hpp).
#include "first_pass/ring/ring_gridder.hpp"
#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::first_pass::ring::run_ring_gridder13_p3_wide);
}
