// superob_halves: the halves' sizes and layout, the values they carry, the progress file,
// the order (the same as taking the smallest value left, every run alike), and bad input.
#include "tools/superob/superob_halves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_write.hpp"
#include "test_support/program_table.hpp"
#include "tools/superob/halves_records.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

// halves_in_work runs the program from this directory, so the program's own messages give these
// files without the path.
const std::string kWork = "flight/SO/work/";
const std::string kStem = "0306111500_20m";
const std::string kSo = kWork + kStem + ".so";
const std::string kVer = kWork + kStem + ".so_ver";
const std::string kAss = kWork + kStem + ".so_ass";
// The progress file gets the completion line followed by the time span, or "no records".
const std::string kProgress = "flight/lastsweep.txt";

// Gives "PROCESSING COMPLETE AT 090507 on 20240102", the kCompleted line below.
WallClock fixed_clock() {
    return {.hour = 9, .minute = 5, .second = 7, .date = "20240102"};
}

int halves_in_work(std::span<const std::string> args, Io& io) {
    // The current directory is shared by the whole process. It is saved here and put back after
    // the run, so later tests resolve their relative paths from the same place.
    const fs::path back = fs::current_path();
    fs::create_directories(kWork);
    fs::current_path(kWork);
    const int status = run_superob_halves_at(args, io, fixed_clock);
    fs::current_path(back);
    return status;
}

// A record as superob_maker writes it: "(I4,4I2.2,8F12.3)".
std::string so_line(int hh, int mm, const std::vector<double>& values) {
    // I4 plus four I2.2 plus eight F12.3 is 4 + 8 + 96 = 108 columns, the record length the
    // program requires. A value's field starts at column 12 + 12i + 1, so the third value (the
    // altitude) is at columns 37-48. The replace at offset 84 covers the seventh value.
    static const fortran::Format kLayout("(I4,4I2.2,8F12.3)");
    // The date is always 2003-06-11, while hour and minute come from the caller.
    std::vector<fortran::Value> items = {2003, 6, 11, hh, mm};
    items.insert(items.end(), values.begin(), values.end());
    return fortran::format(kLayout, items) + "\n";
}

const std::vector<double> kA = {20.5, -70.25, 3000.0, 45.0, -10.0, 1.5, 123.456, 90.0};
// The -888.0 among these values is expected in the halves unchanged, like any other value.
const std::vector<double> kB = {20.75, -70.5, 3010.0, 46.0, -11.0, 3.5, -888.0, 270.0};
const std::vector<double> kC = {21.0, -70.75, 2990.5, 47.0, -12.0, 5.5, -0.125, 180.0};

// The three records: the second written with blank-padded fields, the last not the latest.
const std::string kThree =
    so_line(15, 0, kA) + "2003 611 930" + so_line(9, 30, kB).substr(12) + so_line(15, 19, kC);

// The same records in the halves' layout.
const std::vector<std::string> kThreeHalved = {
    "200306111500    20.500   -70.250  3000.000    45.000   -10.000     1.500   123.456    90.000",
    "200306110930    20.750   -70.500  3010.000    46.000   -11.000     3.500  -888.000   270.000",
    "200306111519    21.000   -70.750  2990.500    47.000   -12.000     5.500    -0.125   180.000",
};

// ".so_ver" and ".so_ass" together hold every record once, the first the smaller half.
void expect_halves(const fs::path& dir, const std::vector<std::string>& records) {
    // .so_ver gets n / 2 records, rounded down, and .so_ass the rest. Three records give 1 and 2;
    // one record gives an empty .so_ver. Both lists are sorted before they are compared, so this
    // checks only which records appear, not their order.
    const std::vector<std::string> ver = lines_of(read_text(dir / kVer));
    const std::vector<std::string> ass = lines_of(read_text(dir / kAss));
    EXPECT_EQ(ver.size(), records.size() / 2);
    EXPECT_EQ(ass.size(), records.size() - records.size() / 2);
    std::vector<std::string> both = ver;
    both.insert(both.end(), ass.begin(), ass.end());
    std::sort(both.begin(), both.end());
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(both, expected);
}

// Built from the fixed clock, and expected both on standard output and as the first line of the
// progress file.
const std::string kCompleted = "PROCESSING COMPLETE AT 090507 on 20240102";

// Text placed in an output file before a run. When a run fails, the file either keeps this text or
// never exists, which shows the halves are not rewritten.
std::string old(const std::string& name) {
    return "an earlier " + name + "\n";
}

// Each line must have exactly 108 columns (95, 120 and 0 are refused). Each value must also fit
// the halves' F10.3 field, which 1234567.000 does not. After any failure, halves and progress from
// before the run are left untouched.
const ProgramCase kCases[] = {
    {.name = "three records",
     .args = {kStem},
     .files = {{kSo, kThree}},
     .status = 0,
     .out = contains({"          14\n one\n so_num =            2\n so_num =            3\n"
                      " so_num =            4\n two\n three\n",
                      " four\n" + kCompleted + "\n20030611 1500 at 20030611 1519\n"}),
     .outputs = {file_lines(kProgress, {kCompleted, "20030611 1500 at 20030611 1519"})},
     .check = [](const fs::path& dir, const RunResult&) { expect_halves(dir, kThreeHalved); }},
    {.name = "one record",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA)}},
     .status = 0,
     .outputs = {bytes(kVer, ""), file_lines(kAss, {kThreeHalved[0]}),
                 file_lines(kProgress, {kCompleted, "20030611 1500 at 20030611 1500"})}},
    {.name = "no records",
     .args = {kStem},
     .files = {{kSo, ""}},
     .status = 0,
     .out = lines({"          14", " one", " two", " three", " four", kCompleted, "no records"}),
     .outputs = {bytes(kVer, ""), bytes(kAss, ""),
                 file_lines(kProgress, {kCompleted, "no records"})}},
    {.name = "a value with an exponent",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA).replace(84, 12, "  1.23456E+2")}},
     .status = 0,
     .outputs = {file_lines(kAss, {kThreeHalved[0]})}},
    {.name = "a stem with trailing blanks",
     .args = {kStem + "   "},
     .files = {{kSo, so_line(15, 0, kA)}},
     .status = 0,
     .out = contains({"          14\n"}),
     .outputs = {bytes(kVer, ""), exists(kAss)}},
    {.name = "no argument",
     .status = 2,
     .out = lines({" usage: superob_halves filename(0306111500_20m) "}),
     .outputs = {absent(kProgress)}},
    {.name = "a missing input",
     .args = {kStem},
     .files = {{kVer, old("first half")}},
     .status = 2,
     .err = lines({"superob_halves: cannot open file: 0306111500_20m.so (No such file or "
                   "directory)"}),
     .outputs = {bytes(kVer, old("first half")), absent(kAss), absent(kSo), absent(kProgress)}},
    {.name = "a field that is not a number",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA) + so_line(15, 1, kB).replace(36, 12, "         abc")},
               {kVer, old("first half")},
               {kAss, old("second half")}},
     .status = 2,
     .err = lines({"superob_halves: 0306111500_20m.so, line 2: the altitude \"         abc\" "
                   "(columns 37-48) is not a number"}),
     .outputs = {bytes(kVer, old("first half")), bytes(kAss, old("second half")),
                 absent(kProgress)}},
    {.name = "a date field that is not an integer",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA).replace(6, 2, "1x")}},
     .status = 2,
     .err = lines({"superob_halves: 0306111500_20m.so, line 1: the day \"1x\" (columns 7-8) is "
                   "not an integer"}),
     .outputs = {absent(kVer), absent(kAss)}},
    {.name = "a line cut short",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA) + so_line(15, 1, kB).substr(0, 95) + "\n"}},
     .status = 2,
     .err = lines({"superob_halves: 0306111500_20m.so, line 2: a record of 108 columns "
                   "(I4,4I2,8F12.3) expected, the line has 95"}),
     .outputs = {absent(kVer), absent(kAss)}},
    {.name = "a line of another file",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA).substr(0, 108) + "       1.000\n"}},
     .status = 2,
     .err =
         contains({"line 1: a record of 108 columns (I4,4I2,8F12.3) expected, the line has 120"})},
    {.name = "an empty line",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA) + "\n"}},
     .status = 2,
     .err = contains({"line 2: a record of 108 columns (I4,4I2,8F12.3) expected, the line has 0"})},
    {.name = "a value too wide for the halves",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, {20.5, -70.25, 1234567.0, 45.0, -10.0, 1.5, 1.0, 90.0})}},
     .status = 2,
     .err = lines({"superob_halves: 0306111500_20m.so, line 1: the altitude  1234567.000 does "
                   "not fit the halves' 10-column field (F10.3)"}),
     .outputs = {absent(kVer), absent(kAss)}},
    {.name = "a negative minute",
     .args = {kStem},
     .files = {{kSo, so_line(15, 0, kA).replace(10, 2, "-5")}},
     .status = 2,
     .err = lines({"superob_halves: 0306111500_20m.so, line 1: the minute -5 does not fit the "
                   "halves' two-digit field"})},
};
EYEWALL_PROGRAM_TABLE(SuperobHalvesProgram, halves_in_work, kCases);

// The order of taking, n times, the record of the smallest value not yet taken (the first
// on equal values).
std::vector<std::int32_t> selection_order(std::vector<float> values) {
    // A quadratic reference: n passes, each taking the smallest value not yet taken.
    std::vector<std::int32_t> order;
    for (std::size_t n = 0; n < values.size(); ++n) {
        // best starts at 0, and only a strictly smaller value replaces it, so the first index wins
        // on ties. For {0.5, 0.2, 0.2} the order is 1, 2, 0.
        std::size_t best = 0;
        for (std::size_t k = 1; k < values.size(); ++k)
            if (values[k] < values[best]) best = k;
        order.push_back(static_cast<std::int32_t>(best));
        // Values that have been taken become 2.0, which is above every value in [0, 1), so they
        // are never picked again. Empty input returns an empty order.
        values[best] = 2.0f;
    }
    return order;
}

TEST(SuperobHalvesOrder, IsTheOrderOfRepeatedSmallestSelection) {
    // Values with many ties (a coarse grid) and the generator's own.
    std::vector<float> ties;
    // 37 and 11 share no factor, so the 500 values cycle through the 11 steps 0, 1/11, ... 10/11,
    // each appearing 45 or 46 times. For example, k = 1 gives 4/11. This tests the first-index
    // rule on ties.
    for (int k = 0; k < 500; ++k) ties.push_back(static_cast<float>((k * 37) % 11) / 11.0f);
    for (const std::vector<float>& values : {ties, random_values(700), std::vector<float>{}}) {
        EXPECT_EQ(order_by_value(values), selection_order(values));
    }
    // The order of the generator's values, as the program takes it.
    EXPECT_EQ(random_order(700), selection_order(random_values(700)));
    // The quadratic reference would need about 10^10 steps at this size, so only the two fast
    // functions are compared.
    EXPECT_EQ(random_order(100000), order_by_value(random_values(100000)));
    EXPECT_TRUE(random_order(0).empty());
}

TEST(SuperobHalvesOrder, ValuesAreUniformOnZeroToOneAndTheSameEveryRun) {
    const std::vector<float> v = random_values(100000);
    // Two draws of 100000 values must be identical, and so must the first 10 of any draw.
    EXPECT_EQ(v, random_values(100000));
    // The first values do not depend on how many are drawn.
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 10), random_values(10));
    double sum = 0.0;
    int low = 0;
    for (float x : v) {
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        sum += x;
        low += x < 0.25f;
    }
    // For uniform values on [0, 1), the mean is near 0.5 and about a quarter fall below 0.25.
    EXPECT_NEAR(sum / v.size(), 0.5, 0.005);
    EXPECT_NEAR(low / 100000.0, 0.25, 0.005);
}

// More records than the earlier tables held, split twice alike.
TEST(SuperobHalvesRun, ManyRecordsSplitAlikeOnEveryRun) {
    ScratchDir dir;
    fs::create_directories(kWork);
    // Records that differ in their gate range (columns 73-84 in, 63-72 out).
    const int n = 100001;
    const std::string in = so_line(15, 0, kA);
    const std::string out = kThreeHalved[0];
    std::string text;
    std::vector<std::string> halved;
    for (int k = 0; k < n; ++k) {
        // F10.3 text, so k = 1234 gives "     1.234". In the input it becomes the sixth value (12
        // + 5 × 12 = 72, after two blanks); in the halves it is the sixth field (12 + 5 × 10 =
        // 62).
        const std::string range = fortran::edit_F(k * 0.001, 10, 3);
        text += in.substr(0, 72) + "  " + range + in.substr(84);
        halved.push_back(out.substr(0, 62) + range + out.substr(72));
    }
    write_text(kSo, text);
    const RunResult first = run_program(halves_in_work, {kStem});
    ASSERT_EQ(first.status, 0) << first.err;
    expect_halves(dir.path(), halved);
    const std::string ver = read_text(kVer);
    const std::string ass = read_text(kAss);
    // A halves line is 12 date columns plus 8 × 10, that is 92, plus the newline: 93 bytes per
    // record.
    EXPECT_EQ(ver.size(), static_cast<std::size_t>(n / 2) * 93);
    // A second run over the same input must give byte-identical halves, so the split does not vary
    // between runs.
    const RunResult second = run_program(halves_in_work, {kStem});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(read_text(kVer) == ver);
    EXPECT_TRUE(read_text(kAss) == ass);
    // Every record is stamped 15:00, so both ends of the span read 1500.
    EXPECT_EQ(lines_of(read_text(kProgress)).back(), "20030611 1500 at 20030611 1500");
}

}  // namespace
}  // namespace eyewall::tools::superob::testing
