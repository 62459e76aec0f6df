// The editor's questions and the analyst's answers, through the program's standard
// streams.  A question is printed one text per line exactly as given; the answer is read
// from standard input free-format (list-directed: values separated by blanks or commas,
// over as many lines as they take, the rest of the last line ignored) or, for a text, as
// one whole line.  Lines that carry values (the summaries, the traces) are printed
// free-format by the callers, with fortran::list_print.
//
// A question asked with ask() is asked again after an answer that cannot be read (a letter
// where a number is wanted); ask_once() takes no second answer.  The end of standard input
// while an answer is awaited ends the run: InputError naming the question.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/program.hpp"

namespace eyewall::param_editor {

class Terminal {
  public:
    explicit Terminal(Io& io);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Prints the question's lines, then reads the targets; asks again until they read.
    void ask(std::initializer_list<std::string_view> question,
             std::initializer_list<fortran::Target> targets);
    // Prints the question's lines, then reads the targets once: an answer that does not
    // read throws InputError naming standard input, the line and the question.
    void ask_once(std::initializer_list<std::string_view> question,
                  std::initializer_list<fortran::Target> targets);
    // Prints the question's lines and reads one whole line, returned as typed (without its
    // line end).
    std::string ask_line(std::initializer_list<std::string_view> question);

    // One line of text, as given.
    void say(std::string_view text);

    // Answers to a question already printed (the parameter screen's prompts, which answer
    // a bad entry with a line of their own): one free-format read, false when the answer
    // does not read; or one whole line.  The end of the input throws InputError naming
    // `about`, the question.
    bool read_once(std::string_view about, std::initializer_list<fortran::Target> targets);
    std::string read_line(std::string_view about);

  private:
    fortran::ReadResult read(std::initializer_list<std::string_view> question,
                             std::initializer_list<fortran::Target> targets);
    [[noreturn]] void no_answer(std::initializer_list<std::string_view> question) const;

    Io& io_;
    fortran::LineReader in_;
};

}  // namespace eyewall::param_editor
