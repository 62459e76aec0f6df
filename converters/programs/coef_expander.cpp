// The Fourier coefficients expanded into the polar first guess (see converters/coef_expander.hpp).
#include "converters/coef_expander.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::converters::run_coef_expander);
}
