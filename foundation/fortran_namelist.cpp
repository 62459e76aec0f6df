/*
 * Reads Fortran namelist groups such as "&run n = 3, x = 1.5 /" from text held whole in memory.
 * The cursor pos_ persists between read calls, and find_group searches only forward from it, so
 * groups must be read in the order they appear. read walks each key = value assignment, matches
 * the key case-insensitively against the items, and passes the single value text to read_list for
 * that item's target. Errors throw InputError with the line worked out from a text offset.
 */
#include "foundation/fortran_namelist.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::fortran {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '%';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

NamelistReader::NamelistReader(const std::filesystem::path& file) : name_(file.string()) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IoError(name_, errno, "cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw IoError(name_, errno, "read failed");
    text_ = text.str();
}

NamelistReader::NamelistReader(std::string text, std::string name)
    : name_(std::move(name)), text_(std::move(text)) {}

long NamelistReader::line_at(std::size_t at) const {
    const auto end = text_.begin() + static_cast<std::ptrdiff_t>(std::min(at, text_.size()));
    return 1 + static_cast<long>(std::count(text_.begin(), end, '\n'));
}

void NamelistReader::fail(std::size_t at, const std::string& what) const {
    throw InputError(name_ + ", line " + std::to_string(line_at(at)) + ": " + what);
}

bool NamelistReader::find_group(std::string_view group) {
    for (std::size_t at = pos_; at < text_.size(); ++at) {
        if (text_[at] != '&' && text_[at] != '$') continue;
        const std::size_t end = at + 1 + group.size();
        if (end > text_.size() ||
            !same_name(std::string_view(text_).substr(at + 1, group.size()), group))
            continue;
        // A following name character rejects a longer name, so "&runs" does not match the group
        // run.
        if (end < text_.size() && is_name_char(text_[end])) continue;
        // The cursor lands just after the group name, ready for its first assignment.
        pos_ = end;
        return true;
    }
    return false;
}

// Blanks, line ends, commas and comments ("!" to the end of the line).
void NamelistReader::skip_separators() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (is_blank(c) || c == ',') {
            ++pos_;
        } else if (c == '!') {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        } else {
            return;
        }
    }
}

std::string_view NamelistReader::take_word() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    return std::string_view(text_).substr(start, pos_ - start);
}

namespace {

// The value at `at`: a quoted text, or characters up to a separator or a slash.
std::size_t value_end(const std::string& text, std::size_t at) {
    const char quote = text[at];
    // A quoted value ends after its closing quote, skipping doubled quotes. An unterminated one
    // runs to the end of the text.
    if (quote == '\'' || quote == '"') {
        std::size_t i = at + 1;
        while (i < text.size()) {
            if (text[i] == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    std::size_t i = at;
    // An unquoted value stops at a blank, comma, slash or '!', so "1.5/" yields "1.5".
    while (i < text.size() && !is_blank(text[i]) && text[i] != ',' && text[i] != '/' &&
           text[i] != '!') {
        ++i;
    }
    return i;
}

// A name followed by "=" starts the next assignment.
bool is_assignment(const std::string& text, std::size_t at) {
    std::size_t i = at;
    while (i < text.size() && is_name_char(text[i])) ++i;
    if (i == at) return false;
    while (i < text.size() && is_blank(text[i])) ++i;
    // This is what separates "n = 3 m = 4" without a comma: after 3, "m" followed by '=' ends the
    // values.
    return i < text.size() && text[i] == '=';
}

}  // namespace

void NamelistReader::read(std::string_view group, std::span<const NamelistItem> items) {
    const std::string g = "&" + std::string(group);
    // The search start is kept so that a missing group is reported at the line where the search
    // began.
    const std::size_t from = pos_;
    if (!find_group(group)) fail(from, "group " + g + " not found");
    const std::size_t opened = pos_;
    std::vector<bool> seen(items.size(), false);
    for (;;) {
        skip_separators();
        if (pos_ >= text_.size()) fail(opened, "group " + g + " is not closed by /");
        const char c = text_[pos_];
        if (c == '/') {
            ++pos_;
            break;
        }
        if (c == '&' || c == '$') {
            ++pos_;
            // "&end" closes a group like '/', and any other '&' or '$' inside the group fails.
            if (same_name(take_word(), "end")) break;
            fail(opened, "group " + g + " is not closed by /");
        }
        const std::size_t key_at = pos_;
        const std::string_view key = take_word();
        // An empty key means the character here cannot start a name.
        if (key.empty()) fail(key_at, std::string("unexpected \"") + c + "\" in group " + g);
        const auto item = std::find_if(items.begin(), items.end(), [&](const NamelistItem& i) {
            return same_name(i.key, key);
        });
        if (item == items.end()) fail(key_at, "group " + g + " has no key " + std::string(key));
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
        if (pos_ >= text_.size() || text_[pos_] != '=')
            fail(key_at, "\"=\" expected after " + std::string(key));
        ++pos_;
        std::vector<std::string_view> values;
        for (;;) {
            skip_separators();
            // Values are gathered until the close, a group mark, the next assignment or the end.
            if (pos_ >= text_.size() || text_[pos_] == '/' || text_[pos_] == '&' ||
                text_[pos_] == '$' || is_assignment(text_, pos_)) {
                break;
            }
            const std::size_t end = value_end(text_, pos_);
            values.push_back(std::string_view(text_).substr(pos_, end - pos_));
            pos_ = end;
        }
        // Exactly one value is allowed: "x = 1, 2" fails with "2 values", and "x = /" fails with
        // "no value".
        if (values.size() != 1) {
            fail(key_at, (values.empty() ? "no value" : std::to_string(values.size()) + " values") +
                             " for " + std::string(key) + " in group " + g + ", one expected");
        }
        const Target target = item->target;
        const ReadResult r = read_list(values.front(), {target});
        // The value must convert and fill exactly one item.
        if (!r || r.items != 1) {
            fail(key_at, "bad value \"" + std::string(values.front()) + "\" for " +
                             std::string(key) + " in group " + g);
        }
        // A key given twice is read each time and counts as seen once.
        seen[static_cast<std::size_t>(item - items.begin())] = true;
    }
    // Every listed item must have appeared; this message names the file but no line.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!seen[k]) {
            throw InputError(name_ + ": " + std::string(items[k].key) + " missing in group " + g);
        }
    }
}

}  // namespace eyewall::fortran
