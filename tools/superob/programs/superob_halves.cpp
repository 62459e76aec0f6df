// The random halves of a super-observation file (see tools/superob/superob_halves.hpp).
#include "tools/superob/superob_halves.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::superob::run_superob_halves);
}
