// scan_divider over small radials files: which sweeps are written and how, the three kinds
// of data record, gate-spacing changes in both orders, the date of the names, a file that
// ends inside a record, and bad input.
#include "tools/superob/scan_divider.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/program_table.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

// The clock fields read as hour, minute and second, then the date, as the expected "PROCESSOR TIME
// IS 142107 on 20030611" shows. Fixing them makes that line the same on every run, both on
// standard output and in flight/lastsweep.txt.
WallClock fixed_clock() {
    return {14, 21, 7, "20030611"};
}

// Every case runs kScanDivider through run_in_work with the fixed clock, so the expected time
// lines in kCases can be written out in full.
int scan_divider_in_work(std::span<const std::string> args, Io& io) {
    return run_in_work(kScanDivider, args, io, fixed_clock);
}

// The argument "f" names this input, as the "missing input" case shows: "none" is reported as
// ../Raw/none.txt.
const std::string kRaw = "flight/SO/Raw/f.txt";
// Sweep files go into a directory named yymmdd after the header date, so 9, 8, 23 gives 090823.
// Writing fails with status 2 if the directory does not exist.
const std::string kDay = "flight/SO/090823/";
// An empty file that makes the date directory exist. Without it, the "missing date directory" case
// ends with status 2.
const InputFile kDateDirectory{kDay + ".keep", ""};

// The expected sweep file is built from these texts, so they must equal what rays(n, t0) put into
// the raw file: ray k has time t0 + 0.025k and elevation -60 + k. For example, k = 2 from t0 = 200
// gives time 200.05 and elevation -58.
std::vector<std::string> texts_of(const RadialsFixture& f, int n, double t0) {
    std::vector<std::string> t;
    for (int k = 0; k < n; ++k)
        t.push_back(f.ray_text({.time = t0 + 0.025 * k, .elevation = -60.0 + k}));
    return t;
}

// Three sweeps: 18 rays (aft, dropped), 19 rays (fore, written), then one ray (never
// written: the file may still be growing).
RadialsFixture eighteen_and_nineteen() {
    // Header date 9, 8, 23 and 10 gates; the first case expects the header echoed as "9 8 23 10"
    // along with the ranges of 10 gates.
    RadialsFixture f(9, 8, 23, 10);
    // Names come from the first ray's time in seconds, so 100 gives 000140, 200 gives 000320 and
    // 300 gives 000500. FORE gives beam digit 1 and AFT gives 0. Only the 19-ray sweep,
    // 090823000320_1, may appear.
    f.marker("AFT ").rays(18, 100.0).marker("FORE").rays(19, 200.0).marker("AFT ").rays(1, 300.0);
    return f;
}

// The number of the line after the last of eighteen_and_nineteen().
std::string after_last_line() {
    // Text appended to the fixture starts on this line, which is the line the program names for a
    // partial or bad trailing record.
    return std::to_string(lines_of(eighteen_and_nineteen().text()).size() + 1);
}

// The exact bytes expected for 090823000320_1.swp: the fixture's ranges and the 19 ray texts that
// start at 200 s.
std::string nineteen_file() {
    const RadialsFixture f = eighteen_and_nineteen();
    return sweep_file_text(9, 8, 23, 4, f.ranges(), texts_of(f, 19, 200.0));
}

// A fore sweep of 19 rays at t0 between two markers, in a file of the given header date.
RadialsFixture one_sweep(int yy, int mm, int dd, double t0) {
    // A file of 3 gates whose header date the day-0 cases vary. The trailing AFT ray ends the fore
    // sweep, so that sweep is not the last one and gets written.
    RadialsFixture f(yy, mm, dd, 3);
    // The first ray at t0 = 100 names the file 000140, with beam digit 1.
    f.marker("FORE").rays(19, t0).marker("AFT ").rays(1, t0 + 10.0);
    return f;
}

// A sweep of 8 gates, the change to 12 gates in either order, a sweep of 12 gates.
RadialsFixture with_change(bool writer_order) {
    // The file starts with 8 gates per ray, and the change switches it to 12.
    RadialsFixture f(9, 8, 23, 8);
    // The aft sweep has 19 rays, so it is written as well; the 18-ray sweep of
    // eighteen_and_nineteen() is dropped because of its ray count, not its beam. Both change
    // orders must produce the same two files.
    f.marker("AFT ").rays(19, 100.0).change(12, writer_order);
    f.marker("FORE").rays(19, 200.0).marker("AFT ").rays(1, 300.0);
    return f;
}

std::vector<OutputCheck> change_outputs(bool writer_order) {
    // Used only for its 8-gate ranges and ray texts, which the aft sweep written before the change
    // must carry.
    RadialsFixture before(9, 8, 23, 8);
    // Built in full, so its ranges() and ray_text() are those in effect after the change, with 12
    // gates.
    const RadialsFixture after = with_change(writer_order);
    // AFT at 100 s gives 090823000140_0 and FORE at 200 s gives 090823000320_1; both file names
    // are the same for either order.
    return {bytes(kDay + "090823000140_0.swp",
                  sweep_file_text(9, 8, 23, 4, before.ranges(), texts_of(before, 19, 100.0))),
            bytes(kDay + "090823000320_1.swp",
                  sweep_file_text(9, 8, 23, 4, after.ranges(), texts_of(after, 19, 200.0)))};
}

// The first ray of the 19-ray sweep with its gate 2 given as text.
std::string with_gate_text(const std::string& gate) {
    RadialsFixture f = eighteen_and_nineteen();
    std::string& t = f.text();
    // The first fore ray is rebuilt to find it in the file. Its time of 200 differs from every aft
    // ray's, so the first match is the fore ray.
    const std::string first = f.ray_text({.time = 200.0, .elevation = -60.0});
    const std::size_t at = t.find(first);
    // Each field is 10 columns wide, so gate 2 starts after seven fields: 7 × 10 = 70.
    t.replace(at + 70, 10, gate);  // time, five values, gate 1, then gate 2
    return t;
}

// A bad input ends with status 2 and a message "scan_divider: <path>, line N: ...". A sweep marker
// with no beam text and a partial last record only print a note and keep status 0. Sweep files
// finished before an error stay written, as the case of the unconvertible gate field shows.
const ProgramCase kCases[] = {
    {.name = "nineteen rays are written, eighteen are not, nor the last sweep",
     .args = {"f"},
     .files = {{kRaw, eighteen_and_nineteen().text()}, kDateDirectory},
     .status = 0,
     .out =
         contains({" starting scan_divider\nPROCESSOR TIME IS 142107 on 20030611\n",
                   "           9           8          23          10\n",
                   ranges_text(spaced_ranges(10, 0.15, 0.15)),
                   "   200.000    20.000   -70.000  3000.000    90.000   -60.000\n  19   200.000\n",
                   " FORE\n iwrite =            1\n 090823000320_1\n"}) +
         lacks({"090823000140", "090823000500"}),
     .outputs = {bytes(kDay + "090823000320_1.swp", nineteen_file()),
                 absent(kDay + "090823000140_0.swp"), absent(kDay + "090823000500_0.swp"),
                 file_lines("flight/lastsweep.txt",
                            {" finished splitting sweeps", " superobing continues",
                             "PROCESSOR TIME IS 142107 on 20030611"})}},
    {.name = "the next run removes its own stale temporaries and no other's",
     .args = {"f"},
     .files = {{kRaw, eighteen_and_nineteen().text()}, kDateDirectory},
     .setup = test_support::with_stale_temporaries({}, {kDay + "090823000320_1.swp"}),
     .outputs = test_support::stale_temporaries_removed({kDay + "090823000320_1.swp"})},
    {.name = "a time of exactly -2 is a ray",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    RadialsFixture f(9, 8, 23, 2);
                    // 1 + 1 + 17 gives 19 rays, enough for the sweep to be written, only if the
                    // ray at time -2 counts as a ray. The first ray at 100 s names the file
                    // 000140_1.
                    f.marker("FORE").rays(1, 100.0).ray({.time = -2.0}).rays(17, 101.0);
                    return f.marker("AFT ").rays(1, 300.0).text();
                }()},
               kDateDirectory},
     .status = 0,
     .outputs = {file_contains(
         kDay + "090823000140_1.swp",
         {"\n    -2.000    20.000   -70.000  3000.000    90.000    10.000  -888.800"})}},
    {.name = "a gate-spacing change in the order change record count ranges",
     .args = {"f"},
     .files = {{kRaw, with_change(false).text()}, kDateDirectory},
     .status = 0,
     .outputs = change_outputs(false)},
    {.name = "a gate-spacing change in the order xyz_gridder writes it",
     .args = {"f"},
     .files = {{kRaw, with_change(true).text()}, kDateDirectory},
     .status = 0,
     .outputs = change_outputs(true)},
    {.name = "a sweep marker without a beam text",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    RadialsFixture f(9, 8, 23, 3);
                    // The unlabelled sweep of 19 rays is written with beam digit 0, as 000320_0;
                    // the single FORE ray after it stays unwritten as the last sweep.
                    return f.marker("").rays(19, 200.0).marker("FORE").rays(1, 300.0).text();
                }()},
               kDateDirectory},
     .status = 0,
     .out = contains({"../Raw/f.txt, line 3: no beam text after the sweep marker; the sweep's beam "
                      "digit is 0\n",
                      " 090823000320_0\n"}),
     .outputs = {exists(kDay + "090823000320_0.swp")}},
    {.name = "day 0 of June is 31 May",
     .args = {"f"},
     .files = {{kRaw, one_sweep(9, 6, 0, 100.0).text()}, {"flight/SO/090531/.keep", ""}},
     .status = 0,
     .outputs = {file_contains("flight/SO/090531/090531000140_1.swp", {" 9 531    3\n"})}},
    {.name = "day 0 of March 2004 is 29 February",
     .args = {"f"},
     .files = {{kRaw, one_sweep(4, 3, 0, 100.0).text()}, {"flight/SO/040229/.keep", ""}},
     .status = 0,
     .outputs = {file_contains("flight/SO/040229/040229000140_1.swp", {" 4 229    3\n"})}},
    {.name = "day 0 of January is 31 December of the year before",
     .args = {"f"},
     .files = {{kRaw, one_sweep(10, 1, 0, 100.0).text()}, {"flight/SO/091231/.keep", ""}},
     .status = 0,
     .outputs = {file_contains("flight/SO/091231/091231000140_1.swp", {" 91231    3\n"})}},
    {.name = "hours are counted on past midnight",
     .args = {"f"},
     .files = {{kRaw, one_sweep(9, 8, 23, 90061.0).text()}, kDateDirectory},
     .status = 0,
     .outputs = {exists(kDay + "090823250101_1.swp")}},
    {.name = "gates NaN and -888.800 are written missing",
     .args = {"f"},
     .files = {{kRaw, with_gate_text("       NaN")}, kDateDirectory},
     .status = 0,
     .outputs = {file_contains(kDay + "090823000320_1.swp", {"   -60.000  -888.800  -888.800"})}},
    {.name = "the file ends inside a record",
     .args = {"f"},
     .files = {{kRaw, eighteen_and_nineteen().text() + "   300.025    20.000   -70"},
               kDateDirectory},
     .status = 0,
     .out = contains({"../Raw/f.txt, line " + after_last_line() +
                      ": the input ends inside a data record; the partial "
                      "record is not used\nPROCESSOR TIME IS 142107 on 20030611\n"}),
     .outputs = {bytes(kDay + "090823000320_1.swp", nineteen_file()),
                 file_contains("flight/lastsweep.txt", {" superobing continues\n"})}},
    {.name = "a gate field that does not convert",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    RadialsFixture f = eighteen_and_nineteen();
                    // A ray record holds the time, five values and one field per gate. Column 70
                    // is gate 2, as with with_gate_text, so the bad field lands on the appended
                    // line.
                    f.text() += f.ray_text({.time = 300.025}).replace(70, 10, "  12.3.4  ");
                    return f.text();
                }()},
               kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/f.txt, line " + after_last_line() +
                   ": gate field \"  12.3.4  \" does not convert"}),
     .outputs = {bytes(kDay + "090823000320_1.swp", nineteen_file())}},
    {.name = "a gate count above 2048",
     .args = {"f"},
     .files = {{kRaw, "090823 2049\n"}, kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/f.txt, line 1: gate count 2049 outside 1 to 2048"})},
    {.name = "a first ray of fewer gates than the count",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    RadialsFixture f(9, 8, 23, 10);
                    f.marker("FORE");
                    return f.text() + RadialsFixture(9, 8, 23, 8).ray_text({.time = 100.0});
                }()},
               kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/f.txt, line 8: the first ray record of the sweep of "
                   "line 4 (16 fields) expected"})},
    {.name = "a ray of fewer gates than the count",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    RadialsFixture f(9, 8, 23, 10);
                    f.marker("FORE").rays(2, 100.0);
                    return f.text() + RadialsFixture(9, 8, 23, 8).ray_text({.time = 100.1}) +
                           f.ray_text({.time = 100.2});
                }()},
               kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/f.txt, line 12: a line that does not fit the record of "
                   "16 fields from line 11"})},
    {.name = "a change whose count disagrees with its record",
     .args = {"f"},
     .files = {{kRaw,
                [] {
                    // New ranges and count of 4 gates, but the change record carries 8.
                    RadialsFixture f(9, 8, 23, 8);
                    f.marker("AFT ").rays(19, 100.0);
                    // The new ranges, the marker, a change record with time -1 holding 8 gate
                    // values, and then the count line "4".
                    f.text() += ranges_text(spaced_ranges(4, 0.3, 0.3)) + "FORE\n" +
                                record(-1.0, {}, gate_fields({}, 8)) + "  4\n";
                    return f.text();
                }()},
               kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/f.txt, line 48: the new gate count 4 disagrees with "
                   "the change record from line 46, which holds 8 gate values"})},
    {.name = "a ray before the first sweep marker",
     .args = {"f"},
     .files = {{kRaw, RadialsFixture(9, 8, 23, 2).rays(1, 100.0).text()}, kDateDirectory},
     .status = 2,
     .err = lines(
         {"scan_divider: ../Raw/f.txt, line 3: a sweep marker expected before the first ray"})},
    {.name = "a missing date directory",
     .args = {"f"},
     .files = {{kRaw, eighteen_and_nineteen().text()}},
     .status = 2,
     .err = lines({"scan_divider: ../090823: the date directory of the sweep files does not exist "
                   "(../090823/090823000320_1.swp not written)"})},
    {.name = "a missing input",
     .args = {"none"},
     .status = 2,
     .err = lines({"scan_divider: ../Raw/none.txt: cannot open: No such file or directory"}),
     .outputs = {absent("flight/SO/Raw/none.txt"), absent("flight/lastsweep.txt")}},
    {.name = "no argument",
     .status = 2,
     .out = lines({" usage: ray_pruner 030611I1_1401_1441_radials"})},
};
EYEWALL_PROGRAM_TABLE(ScanDividerProgram, scan_divider_in_work, kCases);

}  // namespace
}  // namespace eyewall::tools::superob::testing
