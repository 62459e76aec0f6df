// The storm-centre finder over a flight's IRIS raw files (see stormfix/stormfix.hpp).
#include "stormfix/stormfix.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::stormfix::run_stormfix);
}
