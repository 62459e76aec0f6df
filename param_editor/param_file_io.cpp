#include "param_editor/param_file_io.hpp"

#include <system_error>

#include "foundation/output_file.hpp"

namespace eyewall::param_editor {

bool param_file_exists(const EditorSession& s, std::string_view name) {
    std::error_code ec;
    return std::filesystem::exists(s.file(name), ec);
}

fortran::LineReader open_param_file(const EditorSession& s, std::string_view name) {
    return fortran::LineReader(s.file(name));
}

void read_values(fortran::LineReader& in, std::initializer_list<fortran::Target> targets) {
    fortran::require_ok(fortran::read_list(in, targets), in);
}

void read_fields(fortran::LineReader& in, std::string_view format,
                 std::initializer_list<fortran::Target> targets) {
    fortran::require_ok(fortran::read_formatted(in, format, targets), in);
}

void write_param_file(const EditorSession& s, std::string_view name, const std::string& text) {
    write_file_atomically(s.file(name).string(), text);
}

}  // namespace eyewall::param_editor
