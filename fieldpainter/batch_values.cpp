/*
 * Wraps the foundation's list-directed and formatted reads for the batch file's value lines, and
 * turns any failed read into an InputError that names the file, the line and the key. Each typed
 * reader hands its target to fortran::read_list or read_formatted and passes the result to
 * require. file_name reads its own line, so it can also reject a line that reads as no name. reals
 * builds one target per float, so a single read fills them all.
 */
#include "fieldpainter/batch_values.hpp"

#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

namespace {

// The end of the file gives "…: the batch file ends before the value of "#FILL_BEG""; any other
// failure gives "… (the value of "#FILL_BEG")".
void require(const fortran::ReadResult& r, const fortran::LineReader& in, std::string_view key) {
    if (r.ok()) return;
    std::string what = fortran::describe(r, in);
    what += r.status == fortran::ReadStatus::end_of_file
                ? ": the batch file ends before the value of "
                : " (the value of ";
    what += '"';
    what += key;
    what += '"';
    if (r.status != fortran::ReadStatus::end_of_file) what += ')';
    throw InputError(what);
}

}  // namespace

void BatchValues::integer(std::int32_t& v) {
    require(fortran::read_list(in_, {&v}), in_, key_);
}

void BatchValues::real(float& v) {
    require(fortran::read_list(in_, {&v}), in_, key_);
}

void BatchValues::character(char& c) {
    // The string starts out holding c, so a read that leaves it untouched, such as a null value,
    // keeps c.
    std::string s(1, c);
    require(fortran::read_list(in_, {fortran::chars(s, 1)}), in_, key_);
    c = s[0];
}

void BatchValues::text(std::string& field, std::size_t len) {
    require(fortran::read_list(in_, {fortran::chars(field, len)}), in_, key_);
}

void BatchValues::whole_line(std::string& field80) {
    require(fortran::read_formatted(in_, "(A)", {fortran::chars(field80, 80)}), in_, key_);
}

void BatchValues::file_name(std::string& field, std::size_t len) {
    std::string line;
    do {
        if (!in_.next(line))
            throw InputError(in_.where() + ": the batch file ends before the value of \"" +
                             std::string(key_) + "\"");
    } while (line.find_first_not_of(" \t") == std::string::npos);
    std::string name;
    const fortran::ReadResult r = fortran::read_list(line, {fortran::chars(name, len)});
    // A read that succeeds but yields only blanks, such as an unquoted path that stops at its
    // first "/", is also rejected.
    if (r.ok() && name.find_first_not_of(' ') != std::string::npos) {
        field = name;
        return;
    }
    std::string what = in_.where() + ": the value of \"" + std::string(key_) + "\" ";
    if (!r.ok()) throw InputError(what + "does not read (" + r.detail + ")");
    throw InputError(what +
                     "reads as no file name; a name with \"/\" or \",\" is written in quotes "
                     "('/data/scans.txt')");
}

void BatchValues::reals(std::span<float> values) {
    // With no targets the value line is still consumed, so the next read starts after it.
    if (values.empty()) {
        // A read without items still takes its line.
        require(fortran::skip_line(in_), in_, key_);
        return;
    }
    std::vector<fortran::Target> targets;
    targets.reserve(values.size());
    for (float& v : values) targets.emplace_back(&v);
    require(fortran::read_list(in_, fortran::Targets(targets)), in_, key_);
}

}  // namespace eyewall::fieldpainter
