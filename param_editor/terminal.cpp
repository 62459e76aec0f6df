/*
 * Carries the editor's questions and answers over the Io streams. Each asking path prints the
 * question's lines to io_.out, flushes, then has in_ read either a list-directed answer into the
 * targets or one whole line. read() is the step shared by ask(), which loops until the answer
 * reads, and ask_once(), which throws on the first failure. read_once() and read_line() skip the
 * printing for prompts already on screen. Whenever the input ends while an answer is awaited,
 * no_answer() throws InputError with the question's first line trimmed of blanks.
 */
#include "param_editor/terminal.hpp"

#include <ostream>

#include "foundation/errors.hpp"

namespace eyewall::param_editor {

namespace {

// The question's first line without its surrounding blanks, for messages.
std::string first_line(std::initializer_list<std::string_view> question) {
    // An empty question gives an empty name. Only spaces are trimmed: "  Enter New Radius  " has b
    // = 2 and last = 17, so the result is the 16 characters from index 2.
    if (question.size() == 0) return {};
    std::string_view q = *question.begin();
    const auto b = q.find_first_not_of(' ');
    // A line of nothing but spaces also gives an empty name, which keeps the substr arithmetic
    // below from running on npos.
    if (b == std::string_view::npos) return {};
    return std::string(q.substr(b, q.find_last_not_of(' ') - b + 1));
}

}  // namespace

Terminal::Terminal(Io& io) : io_(io), in_(io.in, "standard input") {}

void Terminal::say(std::string_view text) {
    io_.out << text << '\n';
}

fortran::ReadResult Terminal::read(std::initializer_list<std::string_view> question,
                                   std::initializer_list<fortran::Target> targets) {
    for (std::string_view line : question) say(line);
    // The flush makes the prompt appear before the read blocks on standard input.
    io_.out.flush();
    fortran::ReadResult r = fortran::read_list(in_, targets);
    // End of file throws rather than returning, so ask()'s retry loop cannot spin forever on a
    // closed input. Other failures return to the caller.
    if (r.status == fortran::ReadStatus::end_of_file) no_answer(question);
    return r;
}

void Terminal::ask(std::initializer_list<std::string_view> question,
                   std::initializer_list<fortran::Target> targets) {
    // The loop body is empty on purpose: each failed read reprints the whole question before
    // reading again.
    while (!read(question, targets).ok()) {
    }
}

void Terminal::ask_once(std::initializer_list<std::string_view> question,
                        std::initializer_list<fortran::Target> targets) {
    const fortran::ReadResult r = read(question, targets);
    if (!r.ok())
        throw InputError(fortran::describe(r, in_) + " (the answer to \"" + first_line(question) +
                         "\")");
}

std::string Terminal::ask_line(std::initializer_list<std::string_view> question) {
    for (std::string_view line : question) say(line);
    io_.out.flush();
    std::string text;
    // next() returning false means no line is left, which is handled the same as the end of a
    // list-directed read.
    if (!in_.next(text)) no_answer(question);
    return text;
}

bool Terminal::read_once(std::string_view about, std::initializer_list<fortran::Target> targets) {
    io_.out.flush();
    const fortran::ReadResult r = fortran::read_list(in_, targets);
    // `about` is wrapped as a one-line question, so the message matches the one ask() would give.
    if (r.status == fortran::ReadStatus::end_of_file) no_answer({about});
    return r.ok();
}

std::string Terminal::read_line(std::string_view about) {
    io_.out.flush();
    std::string text;
    if (!in_.next(text)) no_answer({about});
    return text;
}

void Terminal::no_answer(std::initializer_list<std::string_view> question) const {
    throw InputError("standard input: the input ended before the answer to \"" +
                     first_line(question) + "\"");
}

}  // namespace eyewall::param_editor
