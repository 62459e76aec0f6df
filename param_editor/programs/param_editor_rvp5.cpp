// The job-file editor of the older radar processor (see param_editor/editor_program.hpp).
#include "foundation/program.hpp"
#include "param_editor/editor_program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::param_editor::run_param_editor_rvp5);
}
