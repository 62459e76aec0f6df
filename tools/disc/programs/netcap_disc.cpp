// Rebuilds a disc file from a network capture of the radar's packets (see
// tools/disc/netcap_disc.hpp).
#include "tools/disc/netcap_disc.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools_disc::run_netcap_disc);
}
