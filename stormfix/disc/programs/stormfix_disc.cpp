// The storm-centre finder over the older processor's disc file (see
// stormfix/disc/stormfix_disc.hpp).
#include "stormfix/disc/stormfix_disc.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::stormfix::run_stormfix_disc);
}
