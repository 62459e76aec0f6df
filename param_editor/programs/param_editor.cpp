// The job-file editor (see param_editor/editor_program.hpp).
#include "foundation/program.hpp"
#include "param_editor/editor_program.hpp"

int main(int argc, char** argv) {
    return eyewall::program_main(argc, argv, eyewall::param_editor::run_param_editor);
}
