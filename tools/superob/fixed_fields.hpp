// Fields of ten columns with three decimals ("F10.3"), read and written by the million:
// the values of the radials files, the edit files and the sweep files.
//
// Reading follows fixed-point input: blanks are ignored, an all-blank field is 0, a field
// without a decimal point has three implied decimals ("    123456" is 123.456), an
// exponent may follow.  The usual forms (blanks, a sign, digits with a point) are
// converted here directly and correctly rounded; any other form goes through the
// foundation's formatted reader.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eyewall::tools::superob {

inline constexpr int kFieldWidth = 10;
inline constexpr int kFieldsPerLine = 8;

// The missing gate value, and the two texts a gate field carries for it.
inline constexpr float kMissingGate = -888.8f;
inline constexpr std::string_view kMissingText = "  -888.800";
inline constexpr std::string_view kNanText = "       NaN";

// A field's value; false when the text does not convert.  Any width reads the same way
// with three implied decimals (the ".so" files' fields are twelve columns wide).
bool parse_field(std::string_view field, float& value);
bool parse_field(std::string_view field, double& value);

// A gate field: the two missing texts give kMissingGate without conversion.
inline bool parse_gate(std::string_view field, float& value) {
    if (field == kMissingText || field == kNanText) {
        value = kMissingGate;
        return true;
    }
    return parse_field(field, value);
}

// An integer field of a header ("I2", "I4"): blanks ignored, an all-blank field is 0;
// false when it does not convert.
bool parse_integer_field(std::string_view field, int& value);

// "F10.3" of a value appended to text.
void append_field(std::string& text, float value);
void append_field(std::string& text, double value);

// Values laid out eight to a line ("(8F10.3)"), each line ending in a newline.
class FieldLines {
  public:
    explicit FieldLines(std::string& text) : text_(text) {}
    ~FieldLines() { finish(); }
    FieldLines(const FieldLines&) = delete;
    FieldLines& operator=(const FieldLines&) = delete;

    template <class T>
    void add(T value) {
        append_field(text_, value);
        if (++column_ == kFieldsPerLine) {
            text_ += '\n';
            column_ = 0;
        }
    }
    void add(std::span<const float> values);
    // Ends a partly filled line.
    void finish() {
        if (column_ != 0) text_ += '\n';
        column_ = 0;
    }

  private:
    std::string& text_;
    int column_ = 0;
};

}  // namespace eyewall::tools::superob
