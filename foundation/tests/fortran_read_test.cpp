// READ statements against the golden table written by gfortran
// (data/fortran_read_golden.f90 reading data/fortran_read_input.txt ->
// data/fortran_read_golden.txt): the same reads in the same order on the same lines, the
// status and the variables printed list-directed.  Exact match.
#include "foundation/fortran_read.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/tests/fortran_test_util.hpp"

namespace eyewall::fortran {
namespace {

// The same input file the gfortran program read to write the golden table; EYEWALL_SOURCE_DIR is
// supplied at build time.
const std::string kInput =
    std::string(EYEWALL_SOURCE_DIR) + "/foundation/tests/data/fortran_read_input.txt";

// The variables of the Fortran program, with its reset values.
struct Vars {
    // Character variables hold their full declared length, padded with blanks: c4 is four
    // characters, c8 eight, and each c20 twenty ("zzz" plus 17 blanks).
    std::int32_t i1, i2, i3, i4, i5, i6;
    std::int64_t k8;
    float r1, r2, r3, r4, r5;
    double d1;
    bool l1, l2, l3;
    std::string c1, c4, c8, c20a, c20b, c20c;
    // Each case calls reset first, so a variable its read does not touch prints the same value in
    // both tables.
    void reset() {
        i1 = i2 = i3 = i4 = i5 = i6 = -7;
        k8 = -7;
        r1 = r2 = r3 = r4 = r5 = -7.5f;
        d1 = -7.5;
        l1 = l2 = l3 = false;
        c1 = "z";
        c4 = "zzz ";
        c8 = "zzz     ";
        c20a = c20b = c20c = "zzz" + std::string(17, ' ');
    }
};

class FortranReadGolden : public ::testing::Test {
  protected:
    // Loaded when the fixture is built: label to the lines the Fortran program printed for that
    // case, joined by newlines.
    std::map<std::string, std::string> golden = testing::read_golden("fortran_read_golden.txt");
    std::map<std::string, std::string> got;
    Vars v;

    template <class... T>
    void record(const std::string& label, const ReadResult& r, const T&... values) {
        // Each case becomes one list-directed line, its iostat first and then its values, compared
        // later by exact string equality; a label recorded twice keeps its last line.
        got[label] = list_line(r.iostat(), values...);
    }
};

// The reads must stay in the golden program's order. Each one consumes lines of the one shared
// reader, so adding, removing or reordering a case moves every later case onto other lines.
TEST_F(FortranReadGolden, MatchesGfortran) {
    LineReader in(kInput);
    // Both helpers read from the same reader, in.
    auto L = [&](std::initializer_list<Target> t) { return read_list(in, t); };
    auto F = [&](const char* f, std::initializer_list<Target> t) {
        return read_formatted(in, f, t);
    };
    // Wraps a string as a 20-character target, matching the Fortran CHARACTER(20) variables.
    auto c20 = [](std::string& s) { return chars(s, 20); };
    ReadResult r;
    // clang-format off
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("list three ints", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("list commas", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.r1, &v.r2, &v.r3, &v.r4, &v.r5});
    record("list reals", r, v.r1, v.r2, v.r3, v.r4, v.r5);
    v.reset(); r = L({&v.i1}); record("one value rest ignored", r, v.i1);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("continues over lines", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("null value", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3, &v.i4, &v.i5});
    record("repeat counts", r, v.i1, v.i2, v.i3, v.i4, v.i5);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("slash ends", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1}); record("bad integer", r, v.i1);
    v.reset(); r = L({c20(v.c20a), c20(v.c20b), c20(v.c20c)});
    record("strings", r, v.c20a, v.c20b, v.c20c);
    v.reset(); r = L({&v.l1, &v.l2, &v.l3}); record("logicals", r, v.l1, v.l2, v.l3);
    v.reset(); r = L({&v.i1}); record("real for integer", r, v.i1);
    v.reset(); r = L({&v.i1}); record("blank line skipped", r, v.i1);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("trailing comma", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1, &v.i2, &v.i3}); record("leading comma", r, v.i1, v.i2, v.i3);
    v.reset(); r = L({&v.i1, &v.i2, &v.k8}); record("signs and int8", r, v.i1, v.i2, v.k8);
    v.reset(); r = L({&v.i1}); record("int overflow", r, v.i1);
    v.reset(); r = L({&v.r1, &v.r2, &v.r3}); record("real repeat", r, v.r1, v.r2, v.r3);
    v.reset(); r = L({&v.l1}); record("bad logical", r, v.l1);
    v.reset(); r = L({&v.r1}); record("bad real", r, v.r1);
    v.reset(); r = L({c20(v.c20a), c20(v.c20b), c20(v.c20c)});
    record("undelimited strings", r, v.c20a, v.c20b, v.c20c);
    // skip_line consumes one record without storing anything, so only its iostat is recorded.
    v.reset(); r = skip_line(in); record("skip record", r);
    v.reset(); r = F("(3I2,X,3I2)", {&v.i1, &v.i2, &v.i3, &v.i4, &v.i5, &v.i6});
    record("(3I2,X,3I2)", r, v.i1, v.i2, v.i3, v.i4, v.i5, v.i6);
    v.reset(); r = F("(3I2)", {&v.i1, &v.i2, &v.i3}); record("(3I2) blanks", r, v.i1, v.i2, v.i3);
    v.reset(); r = F("(3I2)", {&v.i1, &v.i2, &v.i3});
    record("(3I2) embedded blanks", r, v.i1, v.i2, v.i3);
    v.reset(); r = F("(3I2)", {&v.i1, &v.i2, &v.i3}); record("(3I2) short line", r, v.i1, v.i2, v.i3);
    v.reset(); r = F("(3I2,A1)", {&v.i1, &v.i2, &v.i3, chars(v.c1, 1)});
    record("(3I2,A1)", r, v.i1, v.i2, v.i3, v.c1);
    v.reset(); r = F("(A8)", {chars(v.c8, 8)}); record("(A8)", r, v.c8);
    v.reset(); r = F("(A20)", {c20(v.c20a)}); record("(A20) short line", r, v.c20a);
    v.reset(); r = F("(A4)", {chars(v.c8, 8)}); record("(A4) into 8", r, v.c8);
    v.reset(); r = F("(A8)", {chars(v.c4, 4)}); record("(A8) into 4", r, v.c4);
    v.reset(); r = F("(4F7.2)", {&v.r1, &v.r2, &v.r3, &v.r4});
    record("(4F7.2)", r, v.r1, v.r2, v.r3, v.r4);
    v.reset(); r = F("(F5.2)", {&v.r1}); record("(F5.2) blanks", r, v.r1);
    v.reset(); r = F("(F6.2)", {&v.r1}); record("(F6.2) all blank", r, v.r1);
    v.reset(); r = F("(F6.2)", {&v.r1}); record("(F6.2) bad", r, v.r1);
    v.reset(); r = F("(I3)", {&v.i1}); record("(I3) bad", r, v.i1);
    v.reset(); r = F("(I5)", {&v.i1}); record("(I5) sign blanks", r, v.i1);
    v.reset(); r = F("(I12)", {&v.i1}); record("(I12) overflow", r, v.i1);
    // One I3 descriptor for two targets: the second value comes from the next line.
    v.reset(); r = F("(I3)", {&v.i1, &v.i2}); record("(I3) reversion", r, v.i1, v.i2);
    v.reset(); r = F("(F8.3)", {&v.d1}); record("(F8.3) real8", r, v.d1);
    v.reset(); r = F("(L3,L4)", {&v.l1, &v.l2}); record("(L3,L4)", r, v.l1, v.l2);
    v.reset(); r = F("(BZ,I4)", {&v.i1}); record("(BZ,I4)", r, v.i1);
    v.reset(); r = F("(2X,I3)", {&v.i1}); record("(2X,I3)", r, v.i1);
    v.reset(); r = F("(T3,I2)", {&v.i1}); record("(T3,I2)", r, v.i1);
    v.reset(); r = F("(E10.2)", {&v.r1}); record("(E10.2)", r, v.r1);
    v.reset(); r = L({&v.i1, &v.r1}); record("list mixed", r, v.i1, v.r1);
    v.reset(); r = L({&v.i1, &v.i2}); record("list two", r, v.i1, v.i2);
    v.reset(); r = L({c20(v.c20a), &v.i1, &v.i2});
    record("end of file mid list", r, v.c20a, v.i1, v.i2);
    // clang-format on
    EXPECT_EQ(r.status, ReadStatus::end_of_file);

    // A fresh reader over the same input with 52 lines skipped, each skip required to succeed, so
    // a read from it finds no line. The temporary it returns lives until the end of the full
    // expression, past the read that uses it.
    auto at_end = [] {
        auto reader = std::make_unique<LineReader>(kInput);
        for (int n = 0; n < 52; ++n) EXPECT_TRUE(skip_line(*reader).ok());
        return reader;
    };
    v.reset();
    r = read_list(*at_end(), {&v.i1});
    record("end of file", r, v.i1);
    v.reset();
    r = read_formatted(*at_end(), "(I3)", {&v.i1});
    record("end of file formatted", r, v.i1);

    // clang-format off
    v.reset(); r = read_list("1 2     ", {&v.i1, &v.i2, &v.i3});
    record("internal short line", r, v.i1, v.i2, v.i3);
    EXPECT_EQ(r.status, ReadStatus::short_line);
    // One target takes the first value and the rest of the record is ignored.
    v.reset(); r = read_list("5 6 7   ", {&v.i1}); record("internal one of many", r, v.i1);
    v.reset(); r = read_list("   ", {&v.i1}); record("internal blank", r, v.i1);
    v.reset(); r = read_formatted("5 6", "(3I2)", {&v.i1, &v.i2, &v.i3});
    record("internal formatted short", r, v.i1, v.i2, v.i3);
    // The slash asks for a second record, which an internal read of one string does not have.
    v.reset(); r = read_formatted("5 6", "(I2/I2)", {&v.i1, &v.i2});
    record("internal formatted two records", r, v.i1, v.i2);
    // clang-format on

    for (const auto& [label, expected] : golden) {
        auto it = got.find(label);
        ASSERT_NE(it, got.end()) << "case not run: " << label;
        EXPECT_EQ(it->second, expected) << "case " << label;
    }
    // With every golden label found, equal sizes mean no case was recorded that the table lacks.
    EXPECT_EQ(got.size(), golden.size());
}

}  // namespace
}  // namespace eyewall::fortran
