// The Cartesian first guess rewritten as WIND planes (see converters/ruv_rewriter.hpp).
#include "converters/ruv_rewriter.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::converters::run_ruv_rewriter);
}
