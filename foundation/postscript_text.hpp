// Text inside a PostScript string literal.  A string is written between parentheses, so a
// parenthesis or a backslash in the text would end the string early or start an escape:
// both are escaped with a backslash, which PostScript reads back as the character itself.
// Every other byte is kept as it is; the text that is shown does not change.
#pragma once

#include <string>
#include <string_view>

namespace eyewall {

// The text as a PostScript string literal, parentheses included: "a(b" gives "(a\(b)".
std::string postscript_string(std::string_view text);

// The same appended to out.
void append_postscript_string(std::string& out, std::string_view text);

}  // namespace eyewall
