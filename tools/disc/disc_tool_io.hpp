// What the two disc tools share: the file names (an argument or a prompt, the output name
// from standard input), their C-style report lines, and the framing of the records they
// write.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::tools_disc {

// One line of the operator's standard input after the prompt line, without its line end
// and trailing blanks.  The end of standard input throws InputError: "no <what> on
// standard input".
std::string ask_name(Io& io, const char* prompt, const std::string& what);

// A report line in the tools' own layout (printf conversions).
[[gnu::format(printf, 1, 2)]] std::string c_format(const char* format, ...);

// Creates the output; when that fails writes the tool's message (message followed by the
// name) on standard output and throws the IoError on.
RecordWriter create_output(Io& io, const std::string& name, const char* message);

// Appends one record of 16-bit words, framed by its byte length (4-byte little-endian)
// before and after, the words little-endian.
void write_words(RecordWriter& out, std::span<const std::int16_t> words);

}  // namespace eyewall::tools_disc
