#include "param_editor/param_file_io.hpp"

#include <cmath>
#include <system_error>
#include <type_traits>
#include <variant>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::param_editor {

namespace {

// A number that reads but is not finite ("NaN", "Inf") would go on into job files that no
// program reads back: the line is refused here, naming the file and the line.
void require_finite(std::initializer_list<fortran::Target> targets, const fortran::LineReader& in) {
    for (const fortran::Target& t : targets) {
        const bool finite = std::visit(
            [](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float*> || std::is_same_v<T, double*>)
                    return std::isfinite(*v);
                else
                    return true;
            },
            t.get());
        if (!finite) throw InputError(in.where() + ": a value is not a finite number");
    }
}

}  // namespace

bool param_file_exists(const EditorSession& s, std::string_view name) {
    // "radar_legs.dat" is a file of stormfix's set: a killed run's commit is finished
    // first, so the file is there (or not) as that run decided.
    complete_output_sets_before_reading(s.file(name).string());
    std::error_code ec;
    return std::filesystem::exists(s.file(name), ec);
}

fortran::LineReader open_param_file(const EditorSession& s, std::string_view name) {
    complete_output_sets_before_reading(s.file(name).string());
    return fortran::LineReader(s.file(name));
}

void read_values(fortran::LineReader& in, std::initializer_list<fortran::Target> targets) {
    fortran::require_ok(fortran::read_list(in, targets), in);
    require_finite(targets, in);
}

void read_fields(fortran::LineReader& in, std::string_view format,
                 std::initializer_list<fortran::Target> targets) {
    fortran::require_ok(fortran::read_formatted(in, format, targets), in);
    require_finite(targets, in);
}

void write_param_file(const EditorSession& s, std::string_view name, const std::string& text) {
    write_file_atomically(s.file(name).string(), text);
}

}  // namespace eyewall::param_editor
