/*
 * Helpers for table-driven program tests. Small constructors build StreamCheck and OutputCheck
 * values. run_program_case runs one ProgramCase in a ScratchDir and returns problem messages,
 * empty when the case passes. It writes the input files, runs setup, runs the program, then checks
 * the exit status, both streams and each expected output file, and finally calls the optional
 * check with the directory and the result. Other helpers plant earlier outputs and stale
 * temporaries so that a case can check they were left alone or removed.
 */
#include "test_support/program_table.hpp"

#include <cctype>
#include <sstream>

namespace eyewall::test_support {

// Exact match on the whole list of lines; the contains and lacks lists stay empty.
StreamCheck lines(std::vector<std::string> exact) {
    return {std::move(exact), {}, {}};
}

StreamCheck contains(std::vector<std::string> texts) {
    return {std::nullopt, std::move(texts), {}};
}

StreamCheck lacks(std::vector<std::string> texts) {
    return {std::nullopt, {}, std::move(texts)};
}

// An empty exact list, so any line of output fails the check.
StreamCheck empty() {
    return lines({});
}

// The right operand's exact lines replace the left's only when set, and the contains and lacks
// lists are concatenated, so `lines({...}) + lacks({...})` checks both.
StreamCheck operator+(StreamCheck a, const StreamCheck& b) {
    if (b.exact) a.exact = b.exact;
    a.contains.insert(a.contains.end(), b.contains.begin(), b.contains.end());
    a.lacks.insert(a.lacks.end(), b.lacks.begin(), b.lacks.end());
    return a;
}

// These constructors differ only in which of bytes, lines and contains they fill; absent is the
// only one with present set to false.
OutputCheck exists(std::string path) {
    return {std::move(path), true, std::nullopt, std::nullopt, {}};
}

OutputCheck absent(std::string path) {
    return {std::move(path), false, std::nullopt, std::nullopt, {}};
}

OutputCheck bytes(std::string path, std::string content) {
    return {std::move(path), true, std::move(content), std::nullopt, {}};
}

OutputCheck file_lines(std::string path, std::vector<std::string> lines) {
    return {std::move(path), true, std::nullopt, std::move(lines), {}};
}

OutputCheck file_contains(std::string path, std::vector<std::string> texts) {
    return {std::move(path), true, std::nullopt, std::nullopt, std::move(texts)};
}

// Pairs with untouched: every path gets kEarlierOutput here, and untouched expects those same
// bytes afterwards.
void write_earlier_outputs(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) write_text(p, kEarlierOutput);
}

std::vector<OutputCheck> untouched(const std::vector<std::string>& paths) {
    std::vector<OutputCheck> checks;
    for (const std::string& p : paths) checks.push_back(bytes(p, kEarlierOutput));
    return checks;
}

namespace {

// Another program's temporary, beside the first of own.
std::string others_temporary(const std::vector<std::string>& own) {
    // With no own names the parent of "x" is empty, so the file lands in the current directory.
    const std::filesystem::path first(own.empty() ? std::string("x") : own.front());
    return (first.parent_path() / kOthersTemporary).string();
}

}  // namespace

std::function<void(const std::filesystem::path& dir)> with_stale_temporaries(
    std::function<void(const std::filesystem::path& dir)> setup, std::vector<std::string> own) {
    // setup and own are moved into the closure, so the returned function can be stored and called
    // later: the case's own setup first, then a stale temporary for each own name, then one
    // temporary of another program beside them.
    return [setup = std::move(setup), own = std::move(own)](const std::filesystem::path& dir) {
        if (setup) setup(dir);
        for (const std::string& name : own) write_text(name + kStaleTemporary, "left by a killed run\n");
        write_text(others_temporary(own), "another program's, still running\n");
    };
}

// The matching checks: each own stale temporary must be gone, while the other program's temporary
// must still exist.
std::vector<OutputCheck> stale_temporaries_removed(const std::vector<std::string>& own) {
    std::vector<OutputCheck> checks;
    for (const std::string& name : own) checks.push_back(absent(name + kStaleTemporary));
    checks.push_back(exists(others_temporary(own)));
    return checks;
}

namespace {

std::string quoted_lines(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (const std::string& l : lines) s << "\n    |" << l << "|";
    return s.str();
}

// The first line where two line lists differ, for a short message.
std::string first_difference(const std::vector<std::string>& got,
                             const std::vector<std::string>& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::ostringstream s;
    s << "line " << i + 1 << ": ";
    if (i < want.size())
        s << "expected |" << want[i] << "|";
    else
        s << "expected no more lines";
    s << ", got ";
    if (i < got.size())
        s << "|" << got[i] << "|";
    else
        s << "no more lines";
    return s.str();
}

void check_text(const std::string& what, const std::string& text, const StreamCheck& c,
                std::vector<std::string>& problems) {
    // Exact lines, contains and lacks are checked independently, so one stream can report several
    // problems.
    if (c.exact) {
        const std::vector<std::string> got = lines_of(text);
        if (got != *c.exact)
            problems.push_back(what + " differs at " + first_difference(got, *c.exact) +
                               "; it holds:" + quoted_lines(got));
    }
    for (const std::string& t : c.contains)
        if (text.find(t) == std::string::npos)
            problems.push_back(what + " lacks \"" + t +
                               "\"; it holds:" + quoted_lines(lines_of(text)));
    for (const std::string& t : c.lacks)
        if (text.find(t) != std::string::npos)
            problems.push_back(what + " holds \"" + t + "\", which it must not");
}

void check_output(const OutputCheck& c, std::vector<std::string>& problems) {
    std::error_code ec;
    const bool there = std::filesystem::exists(c.path, ec);
    if (!c.present) {
        if (there) problems.push_back("file " + c.path + " exists, and must not");
        return;
    }
    if (!there) {
        problems.push_back("file " + c.path + " is missing");
        return;
    }
    // A check of existence alone reads nothing.
    if (!c.bytes && !c.lines && c.contains.empty()) return;
    const std::string text = read_text(c.path);
    if (c.bytes && text != *c.bytes)
        problems.push_back("file " + c.path + " holds other bytes than expected (" +
                           std::to_string(text.size()) + " bytes, expected " +
                           std::to_string(c.bytes->size()) + ")");
    // Line and substring checks reuse check_text with a StreamCheck built from the file's fields;
    // with an empty contains list the second call adds nothing.
    if (c.lines) check_text("file " + c.path, text, StreamCheck{c.lines, {}, {}}, problems);
    check_text("file " + c.path, text, StreamCheck{std::nullopt, c.contains, {}}, problems);
}

}  // namespace

std::vector<std::string> run_program_case(RunFn run, const ProgramCase& c) {
    ScratchDir dir;
    for (const InputFile& f : c.files) {
        const std::filesystem::path p = dir / f.path;
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        write_text(p, f.content);
    }
    // setup runs after the input files are written, so it can read or change them.
    if (c.setup) c.setup(dir.path());
    const RunResult r = run_program(run, c.args, c.input);

    std::vector<std::string> problems;
    if (r.status != c.status)
        problems.push_back("exit status " + std::to_string(r.status) + ", expected " +
                           std::to_string(c.status) +
                           "; standard error:" + quoted_lines(lines_of(r.err)));
    check_text("standard output", r.out, c.out, problems);
    check_text("standard error", r.err, c.err, problems);
    for (const OutputCheck& o : c.outputs) check_output(o, problems);
    // The check runs last, after every built-in check, and nothing from it is added to problems.
    if (c.check) c.check(dir.path(), r);
    return problems;
}

std::string program_case_name(const ProgramCase& c) {
    std::string name;
    // Each character other than a letter or digit becomes an underscore, e.g. "bad input: 2"
    // becomes "bad_input__2"; an empty name gives "unnamed".
    for (char ch : c.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name.empty() ? std::string("unnamed") : name;
}

}  // namespace eyewall::test_support
