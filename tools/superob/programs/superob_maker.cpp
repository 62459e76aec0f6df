// The super-observation maker (see tools/superob/superob_maker.hpp).
#include "tools/superob/superob_maker.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::superob::run_superob_maker);
}
