/*
 * Helpers shared by the two disc tools: prompting for a file name on standard input, printf-style
 * formatting into a string, creating the output with the tool's own failure message, and writing
 * one record of 16-bit words low byte first.
 */
#include "tools/disc/disc_tool_io.hpp"

#include <cstdarg>
#include <cstdio>
#include <istream>
#include <ostream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::tools_disc {

std::string ask_name(Io& io, const char* prompt, const std::string& what) {
    io.out << prompt << '\n' << std::flush;
    std::string line;
    if (!std::getline(io.in, line)) throw InputError("no " + what + " on standard input");
    // Strips a trailing carriage return, spaces and tabs, so a name typed with a Windows line end
    // still opens the intended file; leading blanks are kept.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    return line;
}

std::string c_format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The measuring call uses up args, so a copy is taken before it for the second, writing pass.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string s;
    // n of 0 (empty output) or below 0 (an encoding error) leaves the result empty.
    if (n > 0) {
        // One byte more for the terminator that vsnprintf writes; only the n characters are kept.
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, again);
        s.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return s;
}

RecordWriter create_output(Io& io, const std::string& name, const char* message) {
    try {
        return RecordWriter(name);
    } catch (const IoError&) {
        io.out << message << name << '\n' << std::flush;
        throw;
    }
}

void write_words(RecordWriter& out, std::span<const std::int16_t> words) {
    // Sized in bytes; e.g. the word -2 (0xFFFE) is written as FE FF.
    std::span<std::uint8_t> p = out.add_record(words.size() * 2);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(words[i]);
        p[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        p[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
}

}  // namespace eyewall::tools_disc
