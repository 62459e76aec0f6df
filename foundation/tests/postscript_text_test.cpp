/*
 * Checks that postscript_string wraps text in parentheses, backslash-escaping only parentheses and
 * backslashes, and that append_postscript_string adds the same literal after existing content.
 */
#include "foundation/postscript_text.hpp"

#include <gtest/gtest.h>

namespace eyewall {
namespace {

TEST(PostscriptString, EscapesWhatWouldEndTheStringOrStartAnEscape) {
    struct Case {
        const char* text;
        const char* literal;
    };
    for (const Case c : {Case{"", "()"}, Case{"RMW 1", "(RMW 1)"}, Case{"a(b)", "(a\\(b\\))"},
                         Case{"x) (y\\", "(x\\) \\(y\\\\)"}, Case{"%/{}", "(%/{})"}})
        EXPECT_EQ(postscript_string(c.text), c.literal) << c.text;
    // The leading space checks that the literal is added after what out already holds, not written
    // over it.
    std::string out = " ";
    append_postscript_string(out, ")");
    EXPECT_EQ(out, " (\\))");
}

}  // namespace
}  // namespace eyewall
