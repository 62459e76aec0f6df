/*
 * Table-driven tests of run_disc_mender. Each case writes a disc file built from one shared
 * sample, answers the output-name prompt with "copy.dat", and checks the exit status, the printed
 * lines, standard error and the copy left behind. sample_with splices a damaged record in after
 * the sample's second record, so the mender reports it as record # 3; other cases append one after
 * the sample's last record. Where the expected copy is the plain sample, the case shows that the
 * mender drops the bad record with a message and keeps every good record around it.
 */
#include "tools/disc/disc_mender.hpp"

#include <gtest/gtest.h>

#include "foundation/byte_io.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"
#include "tools/disc/tests/disc_fixtures.hpp"

namespace eyewall::tools_disc {
namespace {

using namespace test_support;
using namespace fixtures;

// Built on the first call and then shared, so every helper and every case compares against the
// very same records and bytes.
const DiscFileWriter& disc() {
    static const DiscFileWriter d = sample_disc();
    return d;
}

std::string full_disc() {
    return as_text(disc().bytes());
}

// The number of the record after the sample's last.
std::string after_last() {
    // A record appended after a sample of N records is the mender's record # N+1; the expected
    // messages for cases that damage the end of the file are spelled with this number.
    return std::to_string(disc().records().size() + 1);
}

// One length word of the framing, as four little-endian bytes; le32(0) + le32(0) is the framing of
// a zero-length record.
std::string le32(std::int32_t v) {
    ByteWriter w;
    w.i32le(v);
    return as_text(w.data());
}

// A data record of n bytes whose word 2 says `word2`.
DiscWords data_record(std::size_t n, std::int16_t word2) {
    // n / 2 words of filler (callers pass even n); word 0 is set to 1 and word 1 to the given
    // value, which callers make equal to n when the record should agree with its framing.
    DiscWords r(n / 2, 0x0101);
    r[0] = 1;
    r[1] = word2;
    return r;
}

// Framing of n bytes of filler (odd lengths and records too long for the buffer).
std::string filler_record(std::int32_t n, std::int32_t trailer) {
    // The leading and trailing lengths are written separately and the body is n raw bytes, so even
    // odd lengths, lengths above 8192, or a trailer that disagrees with the leader can be framed.
    return le32(n) + std::string(static_cast<std::size_t>(n), '\x07') + le32(trailer);
}

// The sample with `inserted` put in after its first two records.
std::string sample_with(const std::string& inserted) {
    // Records 0 and 1 come first, so whatever is inserted becomes record # 3 in the mender's
    // messages, and the sample's remaining records follow it unchanged.
    const auto& r = disc().records();
    return framed({r[0], r[1]}) + inserted + framed({r.begin() + 2, r.end()});
}

// Besides its own check, every case built here requires that the output holds no negative-length
// report ("length -") and no word-2 mismatch report ("bytes but rec"), and that standard error
// stays empty.
ProgramCase mend(std::string name, std::string input_file, StreamCheck out, std::string expected) {
    return {.name = std::move(name),
            .args = {"disc.dat"},
            .input = "copy.dat\n",
            .files = {{"disc.dat", std::move(input_file)}},
            .out = std::move(out) + lacks({"length -", "bytes but rec"}),
            .err = empty(),
            .outputs = {bytes("copy.dat", std::move(expected))}};
}

// The complete printed lines for the undamaged sample: the open message, the prompt, and the tape
// header with its date.
const std::vector<std::string> kGoodLines = {
    " Will try to open disc.dat.", " Enter output file name:", "Probable tape header at rec # 1",
    " date: 2005 09 01 Time: 17:05:09 UTC ORVA43"};

// Word 1 is set to 2046 while the framing says 2048 bytes. The case that uses this header expects
// the mismatch and the header's date to be reported, after which the record is left out and the
// whole sample copied after it.
DiscWords bad_tape_header() {
    DiscWords h = disc().records()[0];
    h[1] = 2046;
    return h;
}

// The cases fall into two groups. Some records are dropped with a message: zero-length, odd
// length, too short for their length word, or cut short by the end of the file. Others are kept,
// such as a 1480-byte record, which is reported but saved. A record above 8192 bytes is passed
// over. A negative length stops the reading, so the copy holds only the first two records. When
// the input is missing, status is 2 and the existing copy.dat keeps "old".
const ProgramCase kCases[] = {
    mend("good file copied byte for byte", full_disc(), lines(kGoodLines), full_disc()),
    {.name = "the next run removes its own stale temporaries and no other's",
     .args = {"disc.dat"},
     .input = "copy.dat\n",
     .files = {{"disc.dat", full_disc()}},
     .setup = test_support::with_stale_temporaries({}, {"copy.dat"}),
     .outputs = test_support::stale_temporaries_removed({"copy.dat"})},
    {.name = "input name from standard input",
     .input = "disc.dat\ncopy.dat\n",
     .files = {{"disc.dat", full_disc()}},
     .out = contains({" Enter input file name:\n Will try to open disc.dat.\n Enter output file "
                      "name:\n"}),
     .outputs = {bytes("copy.dat", full_disc())}},
    mend("zero-length record dropped", sample_with(le32(0) + le32(0)),
         contains({" record # 3 is zero-length, not saved.\n"}), full_disc()),
    mend("1480-byte record reported and kept", sample_with(framed({data_record(1480, 1480)})),
         contains({"Probable failure record # 3, size 1480 bytes\n"}) + lacks({"not saved"}),
         sample_with(framed({data_record(1480, 1480)}))),
    {.name = "tape header whose word 2 is wrong",
     .args = {"disc.dat"},
     .input = "copy.dat\n",
     .files = {{"disc.dat", framed({bad_tape_header()}) + full_disc()}},
     .out = contains({"Probable tape header at rec # 1\n record # 1 length 2048 bytes but rec: "
                      "2046 bytes \n date: 2005 09 01 Time: 17:05:09 UTC ORVA43\nProbable tape "
                      "header at rec # 2\n"}),
     .outputs = {bytes("copy.dat", full_disc())}},
    mend("record longer than 8192 bytes passed over", sample_with(filler_record(9000, 9000)),
         contains({"Large record # 3, size 9000 bytes\n"}), full_disc()),
    mend("record of odd length left out", sample_with(filler_record(1001, 1001)),
         contains({" record # 3 has an odd length of 1001 bytes, not saved.\n"}), full_disc()),
    mend("record too short for its length word",
         sample_with(le32(2) + std::string("\x01\x00", 2) + le32(2)),
         contains({" record # 3 of 2 bytes is too short to hold its length word, not saved.\n"}),
         full_disc()),
    mend("last record cut short", full_disc() + le32(2000) + std::string(1000, '\x05'),
         contains({" record # " + after_last() +
                   " of 2000 bytes is cut short by the end of the file, not saved.\n"}),
         full_disc()),
    mend("large last record cut short", full_disc() + le32(9000) + std::string(1000, '\x05'),
         contains({"Large record # " + after_last() + ", size 9000 bytes\n record # " +
                   after_last() + " of 9000 bytes is cut short"}),
         full_disc()),
    mend("last record without its trailing length",
         full_disc() + framed({data_record(100, 100)}).substr(0, 104),
         contains({" record # " + after_last() +
                   " ends without its trailing length (end of file), not saved.\n"}),
         full_disc()),
    mend("file ending inside a length", full_disc() + std::string("\x10\x00", 2),
         contains(
             {" record # " + after_last() + ": the file ends inside its length (2 of 4 bytes).\n"}),
         full_disc()),
    {.name = "negative length ends the copy",
     .args = {"disc.dat"},
     .input = "copy.dat\n",
     .files = {{"disc.dat", sample_with(le32(-5))}},
     .out = contains({" record # 3 has the length -5; the rest of the file is not read.\n"}),
     .outputs = {bytes("copy.dat", framed({disc().records()[0], disc().records()[1]}))}},
    // A record too short to hold the date's words has no date to give, whatever its trailing
    // length says.
    mend("trailing length of 2048 after a short record",
         sample_with(le32(60) + as_text(disc_framed_record(data_record(60, 60))).substr(4, 60) +
                     le32(2048)),
         lines(kGoodLines), sample_with(framed({data_record(60, 60)}))),
    {.name = "missing input",
     .args = {"nope.dat"},
     .input = "copy.dat\n",
     .files = {{"copy.dat", "old"}},
     .status = 2,
     .out = lines({" Will try to open nope.dat.", "Can't open file nope.dat"}),
     .err = contains({"disc_mender: nope.dat: cannot open"}),
     .outputs = {bytes("copy.dat", "old")}},
    {.name = "output cannot be created",
     .args = {"disc.dat"},
     .input = "no/such/dir/copy.dat\n",
     .files = {{"disc.dat", full_disc()}},
     .status = 2,
     .out = contains({"Can't open file no/such/dir/copy.dat\n"}),
     .err = contains({"disc_mender: no/such/dir/copy.dat: cannot create output"})},
    {.name = "no input name",
     .status = 2,
     .err = lines({"disc_mender: no input file name on standard input"})},
};
// Registers each case of kCases as a test run against run_disc_mender.
EYEWALL_PROGRAM_TABLE(DiscMenderProgram, run_disc_mender, kCases);

}  // namespace
}  // namespace eyewall::tools_disc
