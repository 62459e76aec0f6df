// The sweep splitter scan_divider (see tools/superob/scan_divider.hpp).
#include "tools/superob/scan_divider.hpp"

#include "foundation/program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::superob::run_scan_divider);
}
