// The field plotter, begin time from STIME (see fieldpainter/fieldpainter.hpp).
#include "fieldpainter/fieldpainter.hpp"
#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::fieldpainter::run_fieldpainter_b);
}
