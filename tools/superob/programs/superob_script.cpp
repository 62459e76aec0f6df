// The writer of the super-observation driver script (see tools/superob/superob_script.hpp).
#include "tools/superob/superob_script.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::superob::run_superob_script);
}
