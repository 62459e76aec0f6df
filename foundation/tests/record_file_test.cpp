#include "foundation/record_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall {
namespace {

using test_support::ScratchDir;

std::vector<std::uint8_t> framed(std::initializer_list<std::vector<std::uint8_t>> records) {
    std::vector<std::uint8_t> out;
    for (const auto& r : records) append_record(out, r);
    return out;
}

TEST(RecordFile, WriterFramesEachRecordAndReaderReturnsThemInOrder) {
    ScratchDir dir;
    {
        RecordWriter w("f.bin");
        ByteWriter a;
        a.i32le(7);
        a.f32le(1.5f);
        w.write(a);
        w.write(std::vector<std::uint8_t>{});
        w.write(std::vector<std::uint8_t>{1, 2, 3});
        w.commit();
    }
    auto bytes = test_support::read_bytes("f.bin");
    ASSERT_EQ(bytes.size(), 16u + 8u + 11u);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes[12], 8);

    RecordReader r("f.bin");
    std::vector<std::uint8_t> p;
    ASSERT_TRUE(r.next(p));
    ByteReader br(p);
    EXPECT_EQ(br.i32le(), 7);
    EXPECT_EQ(br.f32le(), 1.5f);
    ASSERT_TRUE(r.next(p));
    EXPECT_TRUE(p.empty());
    ASSERT_TRUE(r.next(p));
    EXPECT_EQ(p, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(r.next(p));
    EXPECT_EQ(r.records_read(), 3);
}

// Records filled in place (even-numbered, add_record) and written whole (odd-numbered,
// write), in the order given, each framed, whatever the writer stages: records that cross
// its first stage, its full staging buffer several times over, records larger than the
// whole buffer passed by (write) or staged (add_record) between small ones.
struct StagedLayout {
    const char* name;
    int records;
    std::size_t (*payload_bytes)(int r);  // of record r, from 0
};
void PrintTo(const StagedLayout& l, std::ostream* os) {
    *os << l.name;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

class StagedRecords : public ::testing::TestWithParam<StagedLayout> {};

TEST_P(StagedRecords, KeepTheirOrderAndFraming) {
    ScratchDir dir;
    const StagedLayout& layout = GetParam();
    std::vector<std::vector<std::uint8_t>> expected;
    {
        RecordWriter w("staged.bin");
        for (int r = 0; r < layout.records; ++r) {
            const std::size_t n = layout.payload_bytes(r);
            std::vector<std::uint8_t> payload(n);
            for (std::size_t b = 0; b < n; ++b) payload[b] = static_cast<std::uint8_t>(b * 7 + r);
            if (r % 2 == 0) {
                auto to = w.add_record(n);
                ASSERT_EQ(to.size(), n);
                std::copy(payload.begin(), payload.end(), to.begin());
            } else {
                w.write(payload);
            }
            expected.push_back(std::move(payload));
        }
        EXPECT_EQ(w.records_written(), layout.records);
        EXPECT_FALSE(std::filesystem::exists("staged.bin"));  // nothing in place before commit
        RecordWriter moved(std::move(w));  // what is staged moves with the writer
        moved.commit();
        EXPECT_THROW(moved.add_record(4), IoError);
    }
    std::vector<std::uint8_t> framed_expected;
    for (const auto& p : expected) append_record(framed_expected, p);
    EXPECT_EQ(test_support::read_bytes("staged.bin"), framed_expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StagedRecords,
    ::testing::Values(
        // About 0.5 MB staged on either side of a record larger than the staging buffer.
        StagedLayout{"past_the_first_stage_and_a_large_record_written", 301,
                     [](int r) {
                         if (r == 151) return kMiB + 3;
                         return r % 3 == 0 ? 0 : 5000 + static_cast<std::size_t>(r);
                     }},
        // About 2.5 MB staged: the full buffer is handed on twice, and once more at commit.
        StagedLayout{"past_the_full_buffer_twice", 700,
                     [](int r) { return r % 3 == 0 ? 0 : 5000 + static_cast<std::size_t>(r); }},
        // A first record beyond the first stage; records filled in place that are larger
        // than the staging buffer, each larger than the one before, small ones after them.
        StagedLayout{"records_larger_than_the_buffer_filled_in_place", 40,
                     [](int r) {
                         if (r == 0) return std::size_t{100000};
                         if (r == 10) return kMiB + 3;
                         if (r == 12) return 3 * kMiB / 2;
                         return 3000 + static_cast<std::size_t>(r);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A record written in parts (arrays, then patterns repeated past the writer's chunk) lies
// between staged records exactly as the same payload written whole; parts that do not add
// up to the record's length, or a record begun inside another, are refused.
TEST(RecordFile, RecordInPartsEqualsTheWholeRecordBetweenStagedOnes) {
    ScratchDir dir;
    std::vector<std::uint8_t> head{1, 2, 3};
    const std::vector<std::uint8_t> one{0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    std::vector<std::uint8_t> whole = head;
    for (std::size_t q = 0; q < 20000; ++q) whole.insert(whole.end(), one.begin(), one.end());
    whole.insert(whole.end(), 5, 0);
    {
        RecordWriter w("parts.bin");
        w.write(std::vector<std::uint8_t>{9, 9});
        w.begin_record(whole.size());
        w.write_part(head);
        w.write_repeated(one, 20000);
        w.write_repeated(std::vector<std::uint8_t>{0}, 5);
        w.write_repeated(one, 0);
        EXPECT_THROW(w.add_record(1), InputError);
        w.end_record();
        w.write(std::vector<std::uint8_t>{7});
        EXPECT_EQ(w.records_written(), 3);
        w.commit();
    }
    EXPECT_EQ(test_support::read_bytes("parts.bin"), framed({{9, 9}, whole, {7}}));

    RecordWriter short_one("short.bin");
    short_one.begin_record(10);
    short_one.write_part(head);
    EXPECT_THROW(short_one.end_record(), InputError);
    EXPECT_THROW(short_one.write_part(std::vector<std::uint8_t>(8)), InputError);
    EXPECT_THROW(short_one.commit(), InputError);
}

struct Corruption {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;  // expected substring
};
void PrintTo(const Corruption& c, std::ostream* os) {
    *os << c.name;
}

class RecordCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(RecordCorruption, IsAFormatErrorNamingFileRecordAndOffset) {
    ScratchDir dir;
    test_support::write_bytes("bad.bin", GetParam().bytes);
    RecordReader r("bad.bin");
    std::vector<std::uint8_t> p;
    try {
        while (r.next(p)) {
        }
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.bin"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

std::vector<std::uint8_t> good2() {
    return framed({{1, 2, 3, 4}, {5, 6}});
}
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> v, std::size_t n) {
    v.resize(n);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordCorruption,
    ::testing::Values(
        Corruption{"partial_marker", cut(good2(), 14),
                   "record 2: partial length marker (2 bytes) (byte offset 12)"},
        Corruption{"payload_cut", cut(good2(), 17),
                   "record 2: record of 2 bytes runs past the end"},
        Corruption{"trailer_cut", cut(good2(), 6), "record 1: record of 4 bytes runs past"},
        Corruption{"lengths_disagree",
                   {4, 0, 0, 0, 9, 9, 9, 9, 5, 0, 0, 0},
                   "record 1: leading length 4 and trailing length 5 disagree (byte offset 8)"},
        Corruption{
            "negative_length", {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}, "negative record length -1"},
        Corruption{
            "huge_length", {0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0}, "runs past the end of the file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFile, RequireAtEndNamesWhatWasMissing) {
    ScratchDir dir;
    test_support::write_bytes("one.bin", framed({{1, 0, 0, 0}}));
    RecordReader r("one.bin");
    EXPECT_EQ(r.require("header", 4).i32le(), 1);
    EXPECT_THROW(
        {
            try {
                r.require("row 1");
            } catch (const FormatError& e) {
                EXPECT_STREQ(e.what(),
                             "one.bin: record 2: missing row 1: end of file (byte offset 12)");
                throw;
            }
        },
        FormatError);
}

TEST(RecordFile, MissingFileIsAnIoErrorNamingIt) {
    ScratchDir dir;
    try {
        RecordReader r("nothere");
        FAIL();
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "nothere: cannot open: No such file or directory");
    }
}

TEST(OutputFile, UncommittedOutputLeavesThePreviousFileInPlace) {
    ScratchDir dir;
    test_support::write_text("result", "good");
    {
        OutputFile f("result");
        f.write(std::string_view("half"));
    }  // dropped without commit, as when a run fails
    EXPECT_EQ(test_support::read_text("result"), "good");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    {
        OutputFile f("result");
        f.write(std::string_view("new"));
        f.commit();
    }
    EXPECT_EQ(test_support::read_text("result"), "new");
}

// The commit syncs the file and then the directory that holds it, whichever way the path
// names that directory.
TEST(OutputFile, CommitsInTheWorkingNestedAndAbsoluteDirectories) {
    ScratchDir dir;
    std::filesystem::create_directories("a/b");
    const std::string absolute = (dir.path() / "abs").string();
    for (const std::string& path : {std::string("here"), std::string("a/b/there"), absolute}) {
        write_file_atomically(path, path);
        EXPECT_EQ(test_support::read_text(path), path);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("a/b"), {}), 1);
}

// Writes of every size, small ones filling the buffer and large ones beyond it, come out
// whole and in order.
TEST(OutputFile, WritesLargerAndSmallerThanItsBufferComeOutInOrder) {
    ScratchDir dir;
    std::string expected;
    {
        OutputFile f("big");
        for (const std::size_t n : {std::size_t{3}, std::size_t{1} << 20, std::size_t{65535},
                                    std::size_t{1}, (std::size_t{1} << 16) + 7, std::size_t{81}}) {
            std::string piece(n, ' ');
            for (std::size_t i = 0; i < n; ++i)
                piece[i] = static_cast<char>('a' + (i * 7 + expected.size()) % 26);
            f.write(piece);
            expected += piece;
        }
        EXPECT_EQ(f.bytes_written(), static_cast<std::int64_t>(expected.size()));
        f.commit();
    }
    EXPECT_EQ(test_support::read_text("big"), expected);
}

// replace_file (the progress file's rewrite) puts the whole new content in place and leaves
// no temporary; when it cannot (the target is a directory) the target stays as it was.
TEST(OutputFile, ReplaceFileSwapsTheWholeContentOrLeavesTheOldOne) {
    ScratchDir dir;
    test_support::write_text("progress", "sweep 1\n");
    replace_file("progress", "sweep 2\nPROCESSOR TIME\n");
    EXPECT_EQ(test_support::read_text("progress"), "sweep 2\nPROCESSOR TIME\n");
    replace_file("progress", "");
    EXPECT_EQ(test_support::read_text("progress"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    std::filesystem::create_directory("busy");
    test_support::write_text("busy/keep", "good");
    EXPECT_THROW(replace_file("busy", "new"), IoError);
    EXPECT_EQ(test_support::read_text("busy/keep"), "good");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
}

TEST(OutputFile, UnwritableDirectoryIsAnIoError) {
    EXPECT_THROW(OutputFile("/nonexistent-dir/x"), IoError);
}

// A commit that cannot put the file in place (the target is a directory) is an IoError
// naming it; the temporary file is gone and the target untouched.
TEST(OutputFile, FailedCommitLeavesNoTemporaryAndTheTargetAsItWas) {
    ScratchDir dir;
    std::filesystem::create_directory("result");
    test_support::write_text("result/keep", "good");
    OutputFile f("result");
    f.write(std::string_view("new"));
    try {
        f.commit();
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("result"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(f.committed());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    EXPECT_EQ(test_support::read_text("result/keep"), "good");
    EXPECT_THROW(f.write(std::string_view("more")), IoError);
}

// Every getter reads back what the matching setter wrote, in both byte orders, at the
// edges of each type; the bytes of each order are checked on one value.
TEST(ByteReader, EveryGetterReadsWhatItsSetterWrote) {
    ByteWriter w;
    w.u8(0xfe);
    w.i8(-128);
    w.i16le(-32768);
    w.u16le(0xfffe);
    w.i32le(std::numeric_limits<std::int32_t>::min());
    w.u32le(0xdeadbeef);
    w.i64le(std::numeric_limits<std::int64_t>::min() + 1);
    w.u64le(0x0102030405060708ull);
    w.f32le(-1e10f);
    w.f64le(std::numeric_limits<double>::denorm_min());
    w.i16be(-2);
    w.u16be(0xabcd);
    w.i32be(-123456789);
    w.u32be(0x01020304);
    w.f32be(3.25f);
    w.f64be(-0.1);
    ASSERT_EQ(w.size(), 1u + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 2 + 2 + 4 + 4 + 4 + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(w.data().begin() + 22, w.data().begin() + 30),
              (std::vector<std::uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(std::vector<std::uint8_t>(w.data().begin() + 50, w.data().begin() + 54),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));

    ByteReader r(w.data(), "all.bin");
    EXPECT_EQ(r.u8(), 0xfe);
    EXPECT_EQ(r.i8(), -128);
    EXPECT_EQ(r.i16le(), -32768);
    EXPECT_EQ(r.u16le(), 0xfffe);
    EXPECT_EQ(r.i32le(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.u32le(), 0xdeadbeefu);
    EXPECT_EQ(r.i64le(), std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_EQ(r.u64le(), 0x0102030405060708ull);
    EXPECT_EQ(r.f32le(), -1e10f);
    EXPECT_EQ(r.f64le(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(r.i16be(), -2);
    EXPECT_EQ(r.u16be(), 0xabcd);
    EXPECT_EQ(r.i32be(), -123456789);
    EXPECT_EQ(r.u32be(), 0x01020304u);
    EXPECT_EQ(r.f32be(), 3.25f);
    EXPECT_EQ(r.f64be(), -0.1);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_THROW(r.f64be(), FormatError);
    EXPECT_EQ(r.pos(), w.size());  // a failed read moves nothing
}

TEST(ByteReader, GettersAreBoundsCheckedAndByteOrderExplicit) {
    const std::uint8_t raw[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0xc0, 0x3f};
    ByteReader r(raw, "x.raw", 100);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u16be(), 0x0304);
    EXPECT_EQ(r.f32le(), 1.5f);
    try {
        r.u8();
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.offset(), 108);
        EXPECT_EQ(e.file(), "x.raw");
    }
    r.seek(0);
    EXPECT_EQ(r.i32be(), 0x01020304);
    EXPECT_THROW(r.seek(9), FormatError);
    ByteWriter w;
    w.i16be(-2);
    w.f64le(-0.0);
    w.text("AB", 4);
    EXPECT_EQ(w.data(), (std::vector<std::uint8_t>{0xff, 0xfe, 0, 0, 0, 0, 0, 0, 0, 0x80, 'A', 'B',
                                                   ' ', ' '}));
}

TEST(Program, ExceptionsMapToStatuses) {
    test_support::CapturedIo cap("  go \n");
    EXPECT_EQ(guarded_run("p", cap.io, [] { return 0; }), 0);
    EXPECT_EQ(guarded_run("p", cap.io, []() -> int { throw QuietStop(); }), 0);
    EXPECT_EQ(guarded_run("p", cap.io, []() -> int { throw FatalStop("SUMFILE ERROR"); }), 1);
    EXPECT_EQ(guarded_run("p", cap.io, []() -> int { throw InputError("bad line"); }), 2);
    EXPECT_EQ(cap.err.str(), "p: bad line\n");
    EXPECT_NO_THROW(operator_pause(cap.io));
    EXPECT_THROW(operator_pause(cap.io), QuietStop);  // end of input
    test_support::CapturedIo no("stop\n");
    EXPECT_THROW(operator_pause(no.io), QuietStop);
}

// The operator's answer at a pause: "go" goes on, anything else or no answer is the quiet
// stop, which the program ends with status 0 and nothing on standard error.
struct PauseCase {
    const char* name;
    const char* input;
    bool goes_on;
};
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}
class OperatorPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(OperatorPause, GoContinuesAnythingElseIsTheQuietStop) {
    const PauseCase c = GetParam();
    test_support::CapturedIo cap(c.input);
    bool went_on = false;
    const int status = guarded_run("p", cap.io, [&] {
        cap.io.out << " SINCE MASKING IS DONE WITH GUESS FIELD\n";
        operator_pause(cap.io);
        went_on = true;
        cap.io.out << " after\n";
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(went_on, c.goes_on);
    EXPECT_EQ(cap.err.str(), "");
    EXPECT_EQ(cap.out.str(), std::string(" SINCE MASKING IS DONE WITH GUESS FIELD\n") +
                                 (c.goes_on ? " after\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OperatorPause,
    ::testing::Values(PauseCase{"Go", "go\n", true}, PauseCase{"GoWithoutNewline", "go", true},
                      PauseCase{"GoFromADosTerminal", "go\r\n", true},
                      PauseCase{"GoThenMoreLines", "go\nstop\n", true},
                      PauseCase{"EndOfInput", "", false}, PauseCase{"EmptyLine", "\n", false},
                      PauseCase{"Gone", "gone\n", false}, PauseCase{"UpperCase", "GO\n", false},
                      PauseCase{"No", "no\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The system's fatal message is printed once, by the routine that stopped; the status is
// non-zero and standard error stays empty.  Bad input names the file on standard error.
TEST(Program, FatalStopAndBadInputStatuses) {
    test_support::CapturedIo cap;
    EXPECT_EQ(guarded_run("xyz_solver", cap.io,
                          [&]() -> int {
                              cap.io.out << " SUMFILE ERROR\n";
                              throw FatalStop("SUMFILE ERROR");
                          }),
              kExitFatal);
    EXPECT_EQ(cap.out.str(), " SUMFILE ERROR\n");
    EXPECT_EQ(cap.err.str(), "");
    EXPECT_NE(kExitFatal, 0);

    ScratchDir dir;
    test_support::write_bytes("SUMFILE_aft_helped", std::vector<std::uint8_t>{12, 0, 0});
    test_support::CapturedIo bad;
    EXPECT_EQ(guarded_run("xyz_solver", bad.io,
                          [] {
                              RecordReader r("SUMFILE_aft_helped");
                              r.require("header");
                              return 0;
                          }),
              kExitInput);
    EXPECT_EQ(bad.err.str(),
              "xyz_solver: SUMFILE_aft_helped: record 1: partial length marker (3 bytes) (byte "
              "offset 0)\n");
    EXPECT_EQ(guarded_run("p", bad.io, []() -> int { throw std::runtime_error("bug"); }),
              kExitInternal);
}

}  // namespace
}  // namespace eyewall
