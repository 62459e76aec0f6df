/*
 * Tests the ITPACK parameter helpers: dfault fills the twelve-entry IPARM and RPARM arrays with
 * defaults, echout copies them into an Itcom state and derives the adaptive flags and SME handling
 * from them, and echall and vout print fixed-width listings. The field formatters and error blocks
 * tested here produce the text those listings are checked against. Each test owns its arrays and
 * an Itcom bound to an ostringstream, so output can be compared line by line. Tests of echout and
 * echall call dfault first, so only the entries they change differ from the defaults.
 */
#include "solvers/itpack/params.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "solvers/itpack/fields.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::itpack {
namespace {

using test_support::lines_of;

TEST(Dfault, WritesTheDefaultParameters) {
    Iparm ip{};
    Rparm rp{};
    // Filling with -77 first makes any entry that dfault leaves untouched show up as a mismatch.
    ip.fill(-77);
    rp.fill(-77.0);
    dfault(ip, rp);
    const Iparm want_i{100, 0, 0, 6, 0, 1, 1, 0, -1, 0, 0, 0};
    EXPECT_EQ(ip, want_i);
    const Rparm want_r{5e-6, 0.0, 0.0, 0.75, 1.0, 0.0, 0.25, 7.11e-13, 0.0, 0.0, 0.0, 0.0};
    // Labelling by k + 1 names the 1-based RPARM entry that failed; for example, k = 7 reports
    // RPARM(8).
    for (int k = 0; k < 12; ++k) EXPECT_DOUBLE_EQ(rp[k], want_r[k]) << "RPARM(" << k + 1 << ")";
    std::ostringstream out;
    Itcom s(out);
    // The constructor sets DRELPR; the RPARM(8) default expected above is exactly 100 times this
    // value.
    EXPECT_EQ(s.DRELPR, 7.11e-15);
}

// One row of the IADAPT table: the input value and the three flags echout should derive from it.
struct AdaptCase {
    int iadapt;
    bool adapt, betadt, partad;
};

class EchoutAdapt : public ::testing::TestWithParam<AdaptCase> {};

TEST_P(EchoutAdapt, SetsTheAdaptiveFlagsFromIadapt) {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::IADAPT] = GetParam().iadapt;
    std::ostringstream out;
    Itcom s(out);
    // HALT and ITERNUM start at non-initial values so the test can show that echout resets them to
    // false and 0.
    s.HALT = true;
    s.ITERNUM = 9;
    echout(s, ip, rp, SSORCG);
    EXPECT_EQ(s.ADAPT, GetParam().adapt);
    EXPECT_EQ(s.BETADT, GetParam().betadt);
    EXPECT_EQ(s.PARTAD, GetParam().partad);
    EXPECT_FALSE(s.HALT);
    EXPECT_EQ(s.ITERNUM, 0);
    // The default LEVEL, IPARM(2) in want_i, is 0, and at that level echout writes nothing.
    EXPECT_TRUE(out.str().empty());
}

// Values 4 and -1 lie outside 0..3 and should leave all three flags false, like 0.
INSTANTIATE_TEST_SUITE_P(
    Iadapt, EchoutAdapt,
    ::testing::Values(AdaptCase{0, false, false, false}, AdaptCase{1, true, true, false},
                      AdaptCase{2, false, false, true}, AdaptCase{3, true, false, false},
                      AdaptCase{4, false, false, false}, AdaptCase{-1, false, false, false}));

TEST(Echout, SmeZeroBecomesMinusOneAndCaseTwoOverridesIt) {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    std::ostringstream out;
    Itcom s(out);
    // The default SME of 0, RPARM(3) in want_r, comes out as -1, and SPRIME follows it.
    echout(s, ip, rp, JCG);
    EXPECT_EQ(s.SME, -1.0);
    EXPECT_EQ(s.SPRIME, -1.0);
    EXPECT_FALSE(s.CASEII);

    rp[rp::CME] = 0.8;
    rp[rp::SME] = -0.3;
    ip[ip::ICASE] = 2;
    // With ICASE 2 the supplied SME of -0.3 is ignored and SME becomes -CME, so CME 0.8 gives
    // -0.8.
    echout(s, ip, rp, JCG);
    EXPECT_TRUE(s.CASEII);
    EXPECT_EQ(s.SME, -0.8);
}

TEST(Fields, EditDescriptorsAsFortranWritesThem) {
    // fD(x, w, d) writes a field w wide: sign or blank, a leading 0 and point, d mantissa digits,
    // then D and a signed two-digit exponent.
    EXPECT_EQ(fD(5e-6, 15, 8), " 0.50000000D-05");
    EXPECT_EQ(fD(-5e-6, 15, 8), "-0.50000000D-05");
    EXPECT_EQ(fD(0.0, 15, 8), " 0.00000000D+00");
    EXPECT_EQ(fD(3.555e-12, 10, 3), " 0.356D-11");
    EXPECT_EQ(fD(123.456, 14, 7), " 0.1234560D+03");
    // A three-digit exponent drops the D letter to make room for its sign, giving +121.
    EXPECT_EQ(fD(1e120, 15, 8), " 0.10000000+121");
    // A width of 9 leaves no room for the leading 0, so it is dropped and -.500D+00 fills the
    // field exactly.
    EXPECT_EQ(fD(-0.5, 9, 3), "-.500D+00");
    EXPECT_EQ(fI(42, 5), "   42");
    // A value too wide for the field turns the whole field into asterisks; fF below behaves the
    // same way.
    EXPECT_EQ(fI(123456, 5), "*****");
    EXPECT_EQ(fF(14.148, 5, 1), " 14.1");
    EXPECT_EQ(fF(1234.5, 5, 1), "*****");
}

TEST(Echall, LevelThreeDumpHasTheParameterLayout) {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::LEVEL] = 3;
    std::ostringstream out;
    Itcom s(out);
    s.LEVEL = 3;
    s.NOUT = 6;
    std::vector<std::int32_t> ia{1, 2};
    std::vector<std::int32_t> ja{1};
    std::vector<double> a{4.0};
    std::vector<double> rhs{8.0};
    echall(s, Csr{1, ia, ja, a}, rhs, ip, rp, 1);
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(30, ' ') + "INITIAL ITERATIVE PARAMETERS");
    const std::string pad(35, ' ');
    EXPECT_EQ(lines[4], pad + "IPARM(1)  =            100    (ITMAX)");
    EXPECT_EQ(lines[5], pad + "IPARM(2)  =              3    (LEVEL)");
    EXPECT_EQ(lines[12], pad + "IPARM(9)  =             -1    (NB)");
    EXPECT_EQ(lines[15], pad + "IPARM(12) =              0    (IDGTS)");
    EXPECT_EQ(lines[16], pad + "RPARM(1)  = 0.50000000D-05    (ZETA)");
    EXPECT_EQ(lines[18], pad + "RPARM(3)  =-0.10000000D+01    (SME)");
    EXPECT_EQ(lines[23], pad + "RPARM(8)  = 0.71100000D-12    (TOL)");
    EXPECT_EQ(lines[27], pad + "RPARM(12) = 0.00000000D+00    (DIGIT2)");

    std::ostringstream fin;
    // Pointing s.out at a fresh stream lets the call with last argument 2 be checked on its own;
    // it prints the FINAL heading where the first call printed INITIAL.
    s.out = &fin;
    echall(s, Csr{1, ia, ja, a}, rhs, ip, rp, 2);
    EXPECT_EQ(lines_of(fin.str())[3], std::string(30, ' ') + "FINAL ITERATIVE PARAMETERS");
}

TEST(Echall, LevelFiveAddsTheLinearSystem) {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::LEVEL] = 5;
    std::ostringstream out;
    Itcom s(out);
    std::vector<std::int32_t> ia{1, 2};
    std::vector<std::int32_t> ja{1};
    std::vector<double> a{4.0};
    std::vector<double> rhs{8.0};
    echall(s, Csr{1, ia, ja, a}, rhs, ip, rp, 1);
    const auto lines = lines_of(out.str());
    EXPECT_EQ(lines[3], std::string(30, ' ') + "THE LINEAR SYSTEM IS AS FOLLOWS");
    EXPECT_EQ(lines[5], "  IA ARRAY");
    EXPECT_EQ(lines[6], "           1         2");
    EXPECT_EQ(lines[8], "  JA ARRAY");
    EXPECT_EQ(lines[11], "   A ARRAY");
    // Each A and RHS value is printed after four blanks in a 20-wide D field with 13 mantissa
    // digits.
    EXPECT_EQ(lines[12], std::string(4, ' ') + " 0.4000000000000D+01");
    EXPECT_EQ(lines[15], std::string(4, ' ') + " 0.8000000000000D+01");
}

TEST(Vout, ThreeValuesGiveThreeColumnsAndOneLine) {
    std::ostringstream out;
    const std::vector<double> v{1.0, -2.0, 0.5};
    vout(3, v, 2, out);
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "     SOLUTION VECTOR");
    EXPECT_EQ(lines[3], std::string(10, ' ') + "              1              2              3");
    EXPECT_EQ(lines[4], std::string(10, ' ') + std::string(120, '-'));
    EXPECT_EQ(lines[5], "");
    // The row label 0+ is followed by each value in a 15-wide D field with five mantissa digits.
    EXPECT_EQ(lines[6], std::string("        0+  ") + "    0.10000D+01" + "   -0.20000D+01" +
                            "    0.50000D+00");
}

TEST(Timer, IsConstantSoTimesAreZero) {
    // timer returns the same value on every call, so the difference of two calls is 0.
    EXPECT_EQ(timer() - timer(), 0.0f);
}

TEST(Blocks, FatalAndWarningLayout) {
    std::ostringstream out;
    // The routine name keeps its padding to a fixed width, and each heading line starts with the
    // carriage-control character 0 used in Fortran printed output.
    fatal_block(out, in_routine("SCAL    "), {"    IER = x"});
    warning_block(out, called_from("SSORCG "), {"    Y"});
    EXPECT_EQ(out.str(),
              "0*** F A T A L     E R R O R ************\n"
              "0    IN ITPACK ROUTINE SCAL    \n"
              "     IER = x\n"
              "0*** W A R N I N G ************\n"
              "0    CALLED FROM ITPACK ROUTINE SSORCG \n"
              "     Y\n");
}

}  // namespace
}  // namespace eyewall::itpack
