/*
 * Backslash-escapes parentheses and backslashes and wraps the text in parentheses.
 */
#include "foundation/postscript_text.hpp"

namespace eyewall {

void append_postscript_string(std::string& out, std::string_view text) {
    out += '(';
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    out += ')';
}

std::string postscript_string(std::string_view text) {
    std::string out;
    // Room for the text and both parentheses; escapes may take more.
    out.reserve(text.size() + 2);
    append_postscript_string(out, text);
    return out;
}

}  // namespace eyewall
