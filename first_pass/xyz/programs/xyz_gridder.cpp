// The Cartesian first pass (see first_pass/xyz/xyz_gridder.hpp).
#include "first_pass/xyz/xyz_gridder.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::first_pass::xyz::run_xyz_gridder);
}
