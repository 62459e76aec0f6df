// The leg azimuth table of the inbound leg (see tools/leg_bearing/leg_bearing.hpp).
#include "foundation/program.hpp"
#include "tools/leg_bearing/leg_bearing.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::leg_bearing::run_leg_bearing_in);
}
