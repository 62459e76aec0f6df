// Reading and writing the editor's parameter files: a file of the session's flight
// directory read statement by statement, each read checked (InputError naming the file and
// the line), and written whole through OutputFile.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "param_editor/editor_params.hpp"

namespace eyewall::param_editor {

bool param_file_exists(const EditorSession& s, std::string_view name);

// Opens the file for reading (IoError naming it when it cannot be opened).
fortran::LineReader open_param_file(const EditorSession& s, std::string_view name);

// One free-format read statement from the next line on.
void read_values(fortran::LineReader& in, std::initializer_list<fortran::Target> targets);
// One formatted read statement of the next line.
void read_fields(fortran::LineReader& in, std::string_view format,
                 std::initializer_list<fortran::Target> targets);

// Creates or rewrites the file with the text.
void write_param_file(const EditorSession& s, std::string_view name, const std::string& text);

}  // namespace eyewall::param_editor
