// Repairs a disc file by copying its good records (see tools/disc/disc_mender.hpp).
#include "tools/disc/disc_mender.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools_disc::run_disc_mender);
}
