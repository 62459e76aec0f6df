// The leg-profile first pass (see first_pass/leg/leg_gridder.hpp).
#include "first_pass/leg/leg_gridder.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::first_pass::leg::run_leg_gridder);
}
