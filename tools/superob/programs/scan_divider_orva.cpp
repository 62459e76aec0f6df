// The sweep splitter scan_divider_orva (see tools/superob/scan_divider.hpp).
#include "foundation/program.hpp"
#include "tools/superob/scan_divider.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::tools::superob::run_scan_divider_orva);
}
