// Wind files exported as netCDF files (see converters/grid_exporter.hpp).
#include "converters/grid_exporter.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::converters::run_grid_exporter);
}
