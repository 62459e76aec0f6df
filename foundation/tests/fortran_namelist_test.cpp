// Namelist input: the usual syntax of a group, groups read in order, and every way a group
// can fail the reader's demand for exactly its keys.
#include "foundation/fortran_namelist.hpp"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.hpp"

namespace eyewall::fortran {
namespace {

// The -1 defaults make a key that was never assigned show up in the comparisons, and s starts
// empty.
struct Values {
    float a = -1.0f;
    std::int32_t n = -1;
    std::string s;
    double d = -1.0;
};

// The groups are read in this order, and each call lists exactly the keys its group must hold. The
// pointer's type (float, int32, string, double) sets how the value is parsed.
void read_both(NamelistReader& in, Values& v) {
    in.read("first", {{"a", &v.a}, {"n", &v.n}});
    in.read("second", {{"s", &v.s}, {"d", &v.d}});
}

// The texts vary delimiters (& and /, or $ and $end), case, quotes, commas, comments and unrelated
// groups. 2.5d1 and 25 both give d = 25.0.
TEST(Namelist, GroupsInTheUsualSyntax) {
    const char* texts[] = {
        "&first a = 1.5, n=7 /\n&second s='x y', d=2.5d1 /\n",
        (" text before the group\n&FIRST\n  N = 7   ! a comment, with = and /\n  A=1.5\n/\n"
         "&other n = 3 /\n$second d = 25.0 s = \"x y\" $end\n"),
        "&first n=3, a=9 n=7 a=1.5/&second d=25 s='x y'/",  // the last value of a key counts
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // "nl" is the name the reader puts at the start of its error messages.
        NamelistReader in(text, "nl");
        Values v;
        read_both(in, v);
        EXPECT_EQ(v.a, 1.5f);
        EXPECT_EQ(v.n, 7);
        EXPECT_EQ(v.s, "x y");
        EXPECT_EQ(v.d, 25.0);
    }
}

// A missing key is reported without a line number, after the group is read. The other errors give
// the line they were found on. In the second case, reading &first moves past &second, so the later
// read of &second does not find it.
TEST(Namelist, ErrorsNameTheFileTheGroupAndTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"&first a=1.5 /\n&second s='x' d=1 /", "nl: n missing in group &first"},
        {"&second s='x' d=1 /\n&first a=1 n=2 /", "nl, line 2: group &second not found"},
        {"&first a=1 n=2 /", "nl, line 1: group &second not found"},
        {"&first a=1\n b=2 n=2 /", "nl, line 2: group &first has no key b"},
        {"&first a=1 n=2.5 /", "nl, line 1: bad value \"2.5\" for n in group &first"},
        {"&first a=1 n=2 3 /", "nl, line 1: 2 values for n in group &first, one expected"},
        {"&first a= n=2 /", "nl, line 1: no value for a in group &first, one expected"},
        {"&first a 1 n=2 /", "nl, line 1: \"=\" expected after a"},
        {"&first a=1\n n=2\n", "nl, line 1: group &first is not closed by /"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NamelistReader in(c.text, "nl");
        Values v;
        try {
            read_both(in, v);
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            // The whole message must match exactly, including its punctuation and quotes.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Namelist, AMissingFileNamesIt) {
    try {
        // The path does not exist, so the constructor throws an IoError that names the path and
        // the system's reason.
        NamelistReader in(std::filesystem::path("/nonexistent/namelist.so"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "/nonexistent/namelist.so: cannot open: No such file or directory");
    }
}

}  // namespace
}  // namespace eyewall::fortran
