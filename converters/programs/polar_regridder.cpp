// The polar first guess put onto the Cartesian job grid (see converters/polar_regridder.hpp).
#include "converters/polar_regridder.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::converters::run_polar_regridder);
}
