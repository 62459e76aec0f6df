/*
 * Tests the job files: format_job_file writes a JobFile, ProfileJobFile or RingJobFile as
 * fixed-width lines, write_job_file stores them under a file name, and the read functions read
 * them back to equal values. The fabian seeds and kFabianLines, the exact 26-line text of the
 * Cartesian seed, are the reference most tests alter by one line or one field. JobFileReader and
 * read_job_line are then driven line by line for statuses and messages. A seeded fuzz run damages
 * numeric fields, and writes of values their fields cannot hold must throw InputError while the
 * earlier file keeps its text.
 */
#include "foundation/job_file.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall {
namespace {

using test_support::lines_of;
using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

// A Cartesian job as the editor would write it for flight 030611H1 (grid radius 73.5 km,
// spacing 1.5 km, levels every 0.5 km).
JobFile fabian() {
    JobFile j;
    j.flight_id = "030611H1";
    j.experiment = "HURRICANE FA";
    j.time_window = {{17, 30, 0}, {18, 25, 0}};
    j.storm_u = -3.5f;
    j.storm_v = 4.25f;
    j.center_time = {17, 57, 32};
    j.OLAT = 20.5f;
    j.OLON = -65.25f;
    j.SX = 1.5;
    j.SY = 1.5;
    j.SZ = 0.5;
    j.XZ = 73.5f;
    j.YZ = 73.5f;
    j.IMAX = 98;
    j.JMAX = 98;
    j.KMAX = 37;
    j.LUNRT = -1;
    j.IBST = 4;
    j.INOB = 10;
    j.aft = {0.5f, -1.25f, 0.0f, 0.1f, 0.2f, -0.3f};
    j.fore = {-0.75f, 1.0f, 0.15f, -0.5f, 0.25f, 0.05f};
    j.NOISE = -10.0f;
    j.DBZRS = 1.0f;
    j.DBZCOR = 0.0f;
    j.DBZSLOPE = 1.0f;
    j.SWTHRESH = 8.0f;
    j.sweep_window = {{17, 31, 0}, {18, 24, 30}};
    j.FACTZ = 100.0f;
    j.HTBB = 5.5f;
    j.DBB = 2.0f;
    j.dbz_all_ice = 99.0f;
    j.dbz_all_water = 100.0f;
    j.output_file = "030611H1_1757_xy.w";
    j.aziin = 240.0f;
    j.aziout = 60.0f;
    j.radarfile = "/home/zav/20030611H1/";
    j.IFRANCE = 2;
    j.atcf_number = 7;
    return j;
}

ProfileJobFile fabian_profile() {
    ProfileJobFile p;
    // Assigning through the base reference copies only the fields the job kinds share; the
    // profile's own fields are set below.
    static_cast<JobFileCommon&>(p) = fabian();
    p.output_file = "030611H1_1757_vert.w";
    p.dr = 1.5;
    p.dtheta = 15.0;
    p.dz = 0.15;
    p.rmin = 1.5f;
    p.IRMAX = 49;
    p.ITMAX = 24;
    p.KMAX = 121;
    p.atcf_number = 7;
    p.aziin = 240.0f;
    p.aziout = 60.0f;
    return p;
}

// The ring first pass's job file of the same flight: radii every 1.5 km from 1.5 km, 24
// azimuths, the Cartesian levels.
RingJobFile fabian_ring() {
    RingJobFile r;
    // Same slice copy as the profile seed: shared fields from the Cartesian job, ring grid set
    // after.
    static_cast<JobFileCommon&>(r) = fabian();
    r.output_file = "first_guess_rt.w";
    r.dr = 1.5;
    r.dtheta = 15.0;
    r.dz = 0.5;
    r.rmin = 1.5f;
    r.IRMAX = 49;
    r.ITMAX = 24;
    r.KMAX = 37;
    return r;
}

// Right-pads to exactly n characters, as the 80-character name lines are written.
std::string padded(const std::string& s, std::size_t n) {
    return s + std::string(n - s.size(), ' ');
}

const std::vector<std::string> kFabianLines = {
    "030611H1",
    "HURRICANE FA",
    "173000 182500",
    "   -3.50    4.25",
    "175732",
    "    20.500   -65.250",
    "    1.50    1.50    0.50",
    "   73.50   73.50    0.00    0.00",
    "  98  98  37",
    "  -1",
    "   4  10",
    "    0.50   -1.25    0.00",
    "    0.10    0.20   -0.30",
    "   -0.75    1.00    0.15",
    "   -0.50    0.25    0.05",
    "  -10.00    1.00    0.00    1.00",
    "    8.00",
    "173100 182430",
    "     100.0",
    "      5.50      2.00",
    "     99.00    100.00",
    padded("030611H1_1757_xy.w", 80),
    "    240.00     60.00",
    padded("/home/zav/20030611H1/", 80),
    "2",
    " 7",
};

// Every line, the last included, ends with a newline, as the writer's output does.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The formatted lines, the file written from them, and the job read back must all agree.
// read_job_file with no argument reads the file written under kJobFileName.
TEST(JobFile, WrittenInTheEditorsLayoutAndReadBackExactly) {
    const JobFile j = fabian();
    EXPECT_EQ(lines_of(format_job_file(j)), kFabianLines);
    ScratchDir dir;
    write_job_file(kJobFileName, j);
    EXPECT_EQ(read_text(kJobFileName), joined(kFabianLines));
    EXPECT_EQ(read_job_file(), j);
}

TEST(JobFile, ProfileJobFileRoundTrip) {
    const ProfileJobFile p = fabian_profile();
    const auto lines = lines_of(format_job_file(p));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[6], "    1.50   15.00    0.15");
    EXPECT_EQ(lines[7], "    1.50    0.00    0.00    0.00");
    EXPECT_EQ(lines[8], "  49  24 121");
    EXPECT_EQ(lines[21], padded("030611H1_1757_vert.w", 80));
    EXPECT_EQ(lines[22], " 7");
    EXPECT_EQ(lines[23], "    240.00     60.00");
    for (int n : {1, 2, 3, 4, 5, 6, 10, 11, 12, 16, 18, 19, 20, 21})
        EXPECT_EQ(lines[n - 1], kFabianLines[n - 1]) << "line " << n;
    ScratchDir dir;
    write_job_file(kProfileJobFileName, p);
    EXPECT_EQ(read_profile_job_file(), p);
}

TEST(JobFile, RingJobFileRoundTrip) {
    const RingJobFile r = fabian_ring();
    const auto lines = lines_of(format_job_file(r));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[6], "    1.50   15.00    0.50");
    EXPECT_EQ(lines[7], "    1.50    0.00    0.00    0.00");
    EXPECT_EQ(lines[8], "  49  24  37");
    EXPECT_EQ(lines[21], padded("first_guess_rt.w", 80));
    for (int n = 1; n <= 21; ++n) {
        if (n < 7 || n > 9) {
            EXPECT_EQ(lines[n - 1], kFabianLines[n - 1]) << "line " << n;
        }
    }
    ScratchDir dir;
    write_job_file(kRingJobFileName, r);
    EXPECT_EQ(read_ring_job_file(), r);
    RingJobFile fourier = r;
    fourier.output_file = "first_guess_fourier.w";
    write_job_file(kFourierJobFileName, fourier);
    EXPECT_EQ(read_ring_job_file(kFourierJobFileName), fourier);
}

// The ring programs read the first three values of line 8: a rotation there is skipped,
// and a line of three values is whole.
TEST(JobFile, RingLineEightReadsThreeValues) {
    std::vector<std::string> lines = lines_of(format_job_file(fabian_ring()));
    ScratchDir dir;
    // Three values are complete, and a fourth after commas is ignored; both read back as the seed.
    for (const std::string& line8 : {std::string("1.5 0 0"), std::string("1.5, 0, 0, 45")}) {
        lines[7] = line8;
        write_text(kRingJobFileName, joined(lines));
        EXPECT_EQ(read_ring_job_file(), fabian_ring()) << line8;
    }
    lines[7] = "1.5 0";
    write_text(kRingJobFileName, joined(lines));
    try {
        (void)read_ring_job_file();
        ADD_FAILURE() << "two values on line 8 accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "jobfile_radar_rt, line 8: too few values on the line: 2 read (grid origin "
                  "rmin, azmin, z0)");
    }
    std::istringstream text(joined(lines));
    JobFileReader in(text, kRingJobFileName);
    RingJobFile j;
    EXPECT_THROW((void)read_job_line(in, 23, j), InputError);
}

// The editor writes 12 characters of the experiment name; the tape's input is "radar".
TEST(JobFile, TextsAreCutOrShortenedAsTheEditorWritesThem) {
    // The experiment name is cut to 12 characters, LUNRT is written right-aligned in four columns,
    // and a radar name under a LUNRT other than -1 is written without padding.
    JobFile j = fabian();
    j.experiment = "HURRICANE FABIAN 2003";
    j.LUNRT = 7;
    j.radarfile = "radar";
    const auto lines = lines_of(format_job_file(j));
    EXPECT_EQ(lines[1], "HURRICANE FA");
    EXPECT_EQ(lines[9], "   7");
    EXPECT_EQ(lines[23], "radar");
}

// Hand-typed lines read as list-directed Fortran reads them: blanks or commas, more
// values than wanted, a DOS line end, exponents.
TEST(JobFile, ReadsHandTypedLines) {
    std::vector<std::string> lines = kFabianLines;
    lines[1] = "HURRICANE FABIAN, FLIGHT ONE OF THREE";  // read as 32 characters
    lines[3] = "-3.5,4.25";
    lines[6] = "1.5 1.5 .5 ignored";
    lines[8] = "98,98,37\r";
    lines[10] = " 4 10 extra";
    lines[18] = "1e2";
    lines[21] = "  out.w   ";
    ScratchDir dir;
    write_text(kJobFileName, joined(lines));
    JobFile want = fabian();
    want.experiment = "HURRICANE FABIAN, FLIGHT ONE OF";
    want.output_file = "  out.w";
    EXPECT_EQ(read_job_file(), want);
}

// The line-level reader: each program reads the lines it needs its own way.
TEST(JobFileReader, LinesReadWithTheFormatsOfEachProgram) {
    // Lines are addressed by their 1-based number and held by the reader, so they can be read in
    // any order and more than once.
    std::istringstream text(joined(kFabianLines));
    JobFileReader in(text, "jobfile_radar");
    std::string name;
    ASSERT_TRUE(in.read_formatted(2, "(A12)", {fortran::chars(name, 12)}));
    EXPECT_EQ(name, "HURRICANE FA");
    // The main program reads one real from each of lines 10 to 19.
    for (int n = 10; n <= 19; ++n) {
        float discard = 0;
        EXPECT_TRUE(in.read_list(n, {&discard})) << "line " << n;
    }
    // The leg solver reads line 18 as two list-directed integers.
    std::int32_t begin = 0, end = 0;
    ASSERT_TRUE(in.read_list(18, {&begin, &end}));
    EXPECT_EQ(begin, 173100);
    EXPECT_EQ(end, 182430);
    // Any order, any number of times.
    std::int32_t imax = 0;
    ASSERT_TRUE(in.read_list(9, {&imax}));
    EXPECT_EQ(imax, 98);
    std::string first;
    ASSERT_TRUE(in.read_formatted(24, "(A1)", {fortran::chars(first, 1)}));
    EXPECT_EQ(first, "/");
    // line(n) gives the text of line n, or nullptr past the last of the 26 lines.
    ASSERT_NE(in.line(26), nullptr);
    EXPECT_EQ(*in.line(26), " 7");
    EXPECT_EQ(in.line(27), nullptr);
}

// Statuses a program prints itself (" Bad Input Data" with the IOSTAT), and the messages
// of a checked read.
TEST(JobFileReader, StatusesAndMessagesOfFailedReads) {
    struct Case {
        int line;
        std::string text;  // replaces the line; "<cut>" ends the file before it
        int iostat;
        std::string message;
    };
    // The expected messages name the file, the line, the failing item and, in brackets, the fields
    // the line holds.
    const std::vector<Case> cases = {
        {11, "4 x", 5010, "jobfile_radar, line 11: bad integer \"x\" for item 2 (IBST, INOB)"},
        {11, "4 1.5", 5010, "jobfile_radar, line 11: bad integer \"1.5\" for item 2 (IBST, INOB)"},
        // A short line does not take its missing value from the next line.
        {4, "-3.5", -1,
         "jobfile_radar, line 4: too few values on the line: 1 read (storm motion u, v)"},
        {12, "", -1,
         "jobfile_radar, line 12: too few values on the line: 0 read (aft AZMCOR, ELCOR, range "
         "delay)"},
        {9, "98 98 99999999999", 5010,
         "jobfile_radar, line 9: bad integer \"99999999999\" for item 3 (grid size IMAX, JMAX, "
         "KMAX)"},
        {18, "17a100 182430", 5010,
         "jobfile_radar, line 18: bad integer \"a1\" for item 2 (sweep time window)"},
        {22, "<cut>", -1,
         "jobfile_radar, line 22: missing: the file ends after line 21 (output wind file)"},
        // Numeric fields that are not finite numbers.
        {12, "nan nan nan", 5010,
         "jobfile_radar, line 12: item 1 is not a finite number (aft AZMCOR, ELCOR, range "
         "delay)"},
        {12, "0.0 -inf 0.0", 5010,
         "jobfile_radar, line 12: item 2 is not a finite number (aft AZMCOR, ELCOR, range "
         "delay)"},
    };
    // Each case alters a fresh copy of the seed text. "<cut>" keeps only the lines before the
    // given one, so the file ends just ahead of it.
    for (const Case& c : cases) {
        std::vector<std::string> lines = kFabianLines;
        if (c.text == "<cut>")
            lines.resize(static_cast<std::size_t>(c.line - 1));
        else
            lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        std::istringstream text(joined(lines));
        JobFileReader in(text, "jobfile_radar");
        JobFile j;
        // read_job_line returns the status of that one line without throwing, and describe adds
        // the field names to make the message.
        const fortran::ReadResult r = read_job_line(in, c.line, j);
        EXPECT_EQ(r.iostat(), c.iostat) << c.text;
        EXPECT_EQ(in.describe(c.line, r), c.message);

        // The same damaged text written as a file must make read_job_file throw the same message.
        ScratchDir dir;
        write_text(kJobFileName, joined(lines));
        try {
            (void)read_job_file();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The numeric fields of the job files under damage: a field of the seed job replaced by an
// absurd number or by text.  Every damaged file either reads as a job whose every number
// is finite (its text, written again, holds no NaN or Inf) or is refused naming the line.
TEST(JobFileFuzz, DamagedNumericFieldsReadSoundlyOrAreRefusedNamingTheLine) {
    // Texts that are not finite numbers, overflow a float, or are not numbers at all.
    const std::vector<std::string> absurd = {"nan", "NaN", "-inf", "Infinity", "1e39", "-1e400",
                                             "1.5.2", "+", "9+1002", "1d999", "0x10", "."};
    // The lines of the Cartesian layout that hold reals.
    const std::vector<int> numeric_lines = {4, 6, 7, 8, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23};
    // A fixed seed makes the 300 trials the same on every run.
    std::mt19937 rng(36);
    std::uniform_int_distribution<std::size_t> pick_line(0, numeric_lines.size() - 1);
    std::uniform_int_distribution<std::size_t> pick_value(0, absurd.size() - 1);
    ScratchDir dir;
    int refused = 0;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::string> lines = kFabianLines;
        const int n = numeric_lines[pick_line(rng)];
        std::string& line = lines[static_cast<std::size_t>(n - 1)];
        // The fields are runs of non-blanks: one of them is replaced, right-aligned in place.
        std::vector<std::pair<std::size_t, std::size_t>> fields;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t b = line.find_first_not_of(' ', i);
            if (b == std::string::npos) break;
            // A field ends at the next blank, or at the line's end when find returns npos.
            const std::size_t e = std::min(line.find(' ', b), line.size());
            fields.emplace_back(b, e);
            i = e;
        }
        const auto [b, e] = fields[std::uniform_int_distribution<std::size_t>(
            0, fields.size() - 1)(rng)];
        line.replace(b, e - b, absurd[pick_value(rng)]);
        write_text(kJobFileName, joined(lines));
        try {
            // An accepted file must hold only finite numbers, so writing it again must produce no
            // NaN or Inf text.
            const JobFile j = read_job_file();
            const std::string again = format_job_file(j);
            for (const char* bad : {"NaN", "nan", "Inf", "inf"})
                ASSERT_EQ(again.find(bad), std::string::npos) << "line " << n << ": " << line;
        } catch (const InputError& e) {
            ++refused;
            ASSERT_NE(std::string(e.what()).find("jobfile_radar, line " + std::to_string(n)),
                      std::string::npos)
                << e.what();
        }
    }
    // More than half the 300 trials must be refused.
    EXPECT_GT(refused, 150);
}

// With no job file present, IoError carries the bare file name and the system's reason; the
// profile reader fails the same way.
TEST(JobFileReader, MissingFileNamesItself) {
    ScratchDir dir;
    try {
        (void)read_job_file();
        ADD_FAILURE();
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), "jobfile_radar");
        EXPECT_EQ(std::string(e.what()), "jobfile_radar: cannot open: No such file or directory");
    }
    EXPECT_THROW((void)read_profile_job_file(), IoError);
}

TEST(JobFileReader, LineNumbersOutsideTheFileAreTheCallersFault) {
    std::istringstream text(joined(kFabianLines));
    JobFileReader in(text, "jobfile_radar");
    JobFile j;
    ProfileJobFile p;
    EXPECT_THROW((void)read_job_line(in, 0, j), InputError);
    EXPECT_THROW((void)read_job_line(in, 27, j), InputError);
    EXPECT_THROW((void)read_job_line(in, 25, p), InputError);
    EXPECT_THROW((void)in.line(0), InputError);
}

// Values the editor's fields cannot hold would not read back as written: refused, and an
// earlier job file stays as it was.
TEST(JobFile, ValuesThatDoNotFitTheirFieldsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(JobFile&)> change;
        std::string message;
    };
    // -10000 needs nine characters in F8.2, so the field turns to asterisks. -1000.00 fits all
    // eight, leaving no blank after the value before it, and is refused as well. A negative minute
    // fills its two columns with asterisks. Names over the limit or with a line break are refused
    // before formatting.
    const std::vector<Case> cases = {
        {"asterisks", [](JobFile& j) { j.storm_u = -10000.0f; },
         "jobfile_radar, line 4 (storm motion u, v): the values -10000, 4.25 do not fit the format "
         "(2F8.2): \"********    4.25\""},
        {"runs into the value before", [](JobFile& j) { j.storm_v = -1000.0f; },
         "jobfile_radar, line 4 (storm motion u, v): the values -3.5, -1000 do not fit the format "
         "(2F8.2): \"   -3.50-1000.00\""},
        {"negative time", [](JobFile& j) { j.center_time.mm = -5; },
         "jobfile_radar, line 5 (centre time): the values 17, -5, 32 do not fit the format "
         "(3i2.2): "
         "\"17**32\""},
        {"ATCF number of three digits", [](JobFile& j) { j.atcf_number = 100; },
         "jobfile_radar, line 26 (ATCF storm number): the values 100 do not fit the format (I2): "
         "\"**\""},
        {"radar directory too long", [](JobFile& j) { j.radarfile = std::string(81, 'd'); },
         "jobfile_radar, line 24 (radar input name): \"" + std::string(81, 'd') +
             "\" is longer than 80 characters"},
        {"tape input other than radar", [](JobFile& j) { j.LUNRT = 7; },
         "jobfile_radar, line 24 (radar input name): \"/home/zav/20030611H1/\" is longer than 5 "
         "characters"},
        {"flight id of nine characters", [](JobFile& j) { j.flight_id = "030611H12"; },
         "jobfile_radar, line 1 (flight id): \"030611H12\" is longer than 8 characters"},
        {"line break in a name", [](JobFile& j) { j.output_file = "a\nb"; },
         "jobfile_radar, line 22 (output wind file): the text holds a line break"},
    };
    ScratchDir dir;
    // The seed file is written first. After each refused write it must still hold the seed text
    // exactly.
    write_job_file(kJobFileName, fabian());
    for (const Case& c : cases) {
        JobFile j = fabian();
        c.change(j);
        try {
            write_job_file(kJobFileName, j);
            ADD_FAILURE() << c.what;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(read_text(kJobFileName), joined(kFabianLines)) << c.what;
    }
}

// A refusal names the file the text is meant for.
TEST(JobFile, RefusalsNameTheFileGiven) {
    // IRMAX 10000 overflows its four columns; the message uses the file name passed to
    // format_job_file.
    RingJobFile r = fabian_ring();
    r.IRMAX = 10000;
    try {
        (void)format_job_file(r, kFourierJobFileName);
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "jobfile_radar_fourier, line 9 (grid size IRMAX, ITMAX, KMAX): the values "
                  "10000, 24, 37 do not fit the format (3I4): \"****  24  37\"");
    }
}

}  // namespace
}  // namespace eyewall
