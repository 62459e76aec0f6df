/*
 * Table-driven tests of run_netcap_disc, which reads a pcap capture of disc records written by
 * DiscCaptureWriter and rebuilds from it the framed disc file named on standard input. Each case
 * builds a capture from the shared sample, often through capture_with, which inserts garbage, odd
 * packets or extra records after a chosen record index. It then checks the printed lines and
 * compares the rebuilt file with the sample's framed records. next_frame_offset and dropped_line
 * predict the byte offsets and wording of the reader's packet messages. A separate test drives
 * show_p3_pkt_header directly over a BufferedInput.
 */
#include "tools/disc/netcap_disc.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"
#include "tools/disc/tests/disc_fixtures.hpp"

namespace eyewall::tools_disc {
namespace {

using namespace test_support;
using namespace fixtures;

// The 32 bytes at the start of every capture of the writer: the pcap file header and the
// first packet's time stamp (1125576000 s, 0 us).
const std::vector<std::string> kStartLines = {
    " Words ar start of tcpdump file:",
    "0: -15404 C3D4",
    "1: -24142 A1B2",
    "2: 2 0002",
    "3: 4 0004",
    "4: 0 0000",
    "5: 0 0000",
    "6: 0 0000",
    "7: 0 0000",
    "8: -1 FFFF",
    "9: 0 0000",
    "10: 1 0001",
    "11: 0 0000",
    "12: -4800 ED40",
    "13: 17174 4316",
    "14: 0 0000",
    "15: 0 0000",
};

// Built on the first call and then shared, so every case and every expected output derive from the
// very same records.
const DiscFileWriter& disc() {
    static const DiscFileWriter d = sample_disc();
    return d;
}

const std::vector<DiscWords>& records() {
    return disc().records();
}

std::string full_disc() {
    return as_text(disc().bytes());
}

// The records without the one at index `drop`.
std::vector<DiscWords> without(std::vector<DiscWords> r, std::size_t drop) {
    // The vector is taken by value, so the caller's records stay intact. drop must be a valid
    // index.
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(drop));
    return r;
}

// The capture is copied into the closure, so the setup can still write it as cap.pcap in the
// case's own directory when the case runs, after this helper has returned.
std::function<void(const std::filesystem::path&)> write_capture(DiscCaptureWriter capture) {
    return [capture](const std::filesystem::path& dir) { capture.write(dir / "cap.pcap"); };
}

// The capture of the sample with something put in after record index `after`.
template <typename Insert>
DiscCaptureWriter capture_with(std::size_t after, Insert insert) {
    // Each record is written with the writer's default fragment size. insert runs right after
    // record index `after`, so anything it adds lies between two whole records.
    DiscCaptureWriter c;
    for (std::size_t i = 0; i < records().size(); ++i) {
        c.record(records()[i]);
        if (i == after) insert(c);
    }
    return c;
}

// The offset at which the reader sees the frame of the packet added next.
long long next_frame_offset(const DiscCaptureWriter& c) {
    // The pcap per-packet record header takes 16 bytes before the frame begins. For the first
    // packet of the test below this gives 40.
    return static_cast<long long>(c.bytes().size()) + 16;
}

// Builds the exact message that the reader prints when it drops a packet, so cases can require it
// word for word.
std::string dropped_line(long long offset, int length, const char* why) {
    return " Packet at byte " + std::to_string(offset) + " dropped: length " +
           std::to_string(length) + " is " + why;
}

// The program prints its prompts, then the start words, then its record reports, so the expected
// lines are assembled in that order.
std::vector<std::string> with_start(std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), kStartLines.begin(), kStartLines.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Only the tape header and one data record are captured. The expected output ends with "error
// reading file." because the reader reaches the end of the capture while looking for another
// packet.
ProgramCase rebuilds_header_and_record() {
    const std::vector<DiscWords> two{records()[0], records()[1]};
    return {.name = "tape header and one data record",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(capture_of(two)),
            .out = lines(with_start(
                {" Will try to open cap.pcap.", " Enter output Fortran-binary file name:"},
                {" Rec 1 Probable tape header. ", " date: 2005 09 01 Time: 17:05:09 UTC",
                 "error reading file."})),
            .err = empty(),
            .outputs = {bytes("out.dat", framed(two))}};
}

ProgramCase trash_record() {
    std::vector<DiscWords> r = records();
    // Raising word 1 by 2 makes the record disagree with its real length. Record 2 must be
    // reported as trash and dropped, and the absence of a report for record 3 shows that the
    // reader picks up again at the next record.
    r[1][1] = static_cast<std::int16_t>(r[1][1] + 2);
    return {.name = "record whose word 2 is wrong",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(capture_of(r)),
            .out = contains({" Skipped trash record 2 \n"}) + lacks({"Skipped trash record 3"}),
            .outputs = {bytes("out.dat", framed(without(r, 1)))}};
}

ProgramCase trash_tape_header() {
    std::vector<DiscWords> r = records();
    // The header's word 1 disagrees with its 2048 bytes, so the record is dropped as trash, yet
    // the tape header and its date are still printed.
    r[0][1] = 2046;
    return {.name = "tape header skipped as trash is still reported",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(capture_of(r)),
            .out = contains({" Skipped trash record 1 \n Rec 1 Probable tape header. \n"
                             " date: 2005 09 01 Time: 17:05:09 UTC\n"}),
            .outputs = {bytes("out.dat", framed(without(r, 0)))}};
}

ProgramCase garbage_between_packets() {
    // Neither the partial markers in the stray bytes nor the whole packet carrying a different
    // marker may produce a report, and the rebuilt file must equal the sample.
    const DiscCaptureWriter c = capture_with(1, [](DiscCaptureWriter& w) {
        // Stray bytes with a near miss of the marker, then a whole packet of another kind.
        const std::string junk = "xxRADxRADxxRAxR0123456789abcdefghijklmnopqrst";
        w.raw(std::vector<std::uint8_t>(junk.begin(), junk.end()));
        CapturePacket other;
        other.marker = {'I', 'P', 'v', '4'};
        other.data.assign(30, 0x4142);
        w.packet(other);
    });
    return {.name = "garbage between packets",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = lacks({"Skipped", "dropped"}),
            .outputs = {bytes("out.dat", full_disc())}};
}

ProgramCase end_of_file_while_searching() {
    DiscCaptureWriter c = capture_of(records());
    // 40 bytes with no marker follow the last record. The search ends at the end of the file with
    // "error reading file." and no skip report, and every record has already been written.
    c.raw(std::vector<std::uint8_t>(40, 0x55));
    return {.name = "end of file while searching for the marker",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = contains({"error reading file."}) + lacks({"Skipped"}),
            .outputs = {bytes("out.dat", full_disc())}};
}

ProgramCase packet_lengths_out_of_range() {
    long long long_at = 0;
    long long short_at = 0;
    // The lambda stores the two offsets through references. They are read only after capture_with
    // has returned, when both have been filled in.
    const DiscCaptureWriter c = capture_with(2, [&](DiscCaptureWriter& w) {
        long_at = next_frame_offset(w);
        // 1492 words are 2984 bytes, and with the 16 header bytes the length is 3000, above the
        // 2064 limit. The next packet's length field of 10 is below 16. Both packets are dropped
        // and the records around them survive.
        w.packet({.fragment = 1, .data = DiscWords(1492, 7)});  // L = 16 + 2984 = 3000
        short_at = next_frame_offset(w);
        w.packet({.fragment = 2, .length_field = 10});
    });
    return {.name = "packet lengths of 3000 and 10",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = contains({dropped_line(long_at, 3000, "above 2064"),
                             dropped_line(short_at, 10, "below 16")}) +
                   lacks({"Skipped"}),
            .outputs = {bytes("out.dat", full_disc())}};
}

ProgramCase record_too_long() {
    // 4096 words make 8192 bytes, and word 1 says so too. The expected message shows 6144 bytes
    // already gathered when a fourth 2048-byte fragment arrives; the record is not written, and
    // the rest of the sample is.
    DiscWords big(4096, 3);
    big[0] = 1;
    big[1] = 8192;
    const DiscCaptureWriter c = capture_with(1, [&](DiscCaptureWriter& w) { w.record(big); });
    return {.name = "record of 8192 bytes",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = contains({" Yipes! max tape rec = 8192\nnum_bytes_in_frag: 2048 num_in_temp: "
                             "6144\n"}) +
                   lacks({"Skipped"}),
            .outputs = {bytes("out.dat", full_disc())}};
}

ProgramCase first_packet_fragment_two() {
    DiscWords small(100, 5);
    small[0] = 1;
    small[1] = 200;
    DiscCaptureWriter c;
    // A lone fragment-2 packet opens the capture, with 100 words (200 bytes) whose word 1 says
    // 200. It is still written as a record of its own, before the sample.
    c.packet({.fragment = 2, .data = small});
    for (const DiscWords& r : records()) c.record(r);
    return {.name = "first packet is fragment 2",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = lacks({"Skipped"}),
            .outputs = {bytes("out.dat", framed({small}) + full_disc())}};
}

ProgramCase zero_packets() {
    DiscCaptureWriter c;
    // These eight bytes supply words 12 to 15 of kStartLines, since no packet follows the file
    // header. The rebuilt file is empty.
    c.raw(std::vector<std::uint8_t>{0x40, 0xED, 0x16, 0x43, 0, 0, 0, 0});
    return {.name = "capture of no packets",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(c),
            .out = lines(with_start(
                {" Will try to open cap.pcap.", " Enter output Fortran-binary file name:"},
                {"error reading file."})),
            .outputs = {bytes("out.dat", "")}};
}

ProgramCase last_record_unchecked() {
    std::vector<DiscWords> r = records();
    // Word 1 of the last record no longer matches its length, yet the record is written as
    // captured; no check is applied to it.
    r.back()[1] = 4;
    return {.name = "last record written unchecked",
            .args = {"cap.pcap"},
            .input = "out.dat\n",
            .setup = write_capture(capture_of(r)),
            .out = lacks({"Skipped"}),
            .outputs = {bytes("out.dat", framed(r))}};
}

ProgramCase packet_cut_short() {
    DiscWords last(1500, 9);
    last[0] = 1;
    last[1] = 3000;
    // The record is 3000 bytes, so its first fragment carries words 0..1023 (2048 bytes) and the
    // second fragment carries the rest.
    const DiscWords waiting(last.begin(), last.begin() + 1024);  // the first fragment
    DiscCaptureWriter c = capture_of(records());
    c.packet({.fragment = 1, .data = waiting});
    const long long at = next_frame_offset(c);
    c.packet({.fragment = 2, .data = DiscWords(last.begin() + 1024, last.end())});
    std::vector<std::uint8_t> cut = c.bytes();
    // Removing the final 100 bytes ends the file inside fragment 2. The reader reports that packet
    // by its offset and drops its data, and the fragment already gathered is written out as a
    // record of its own after the sample.
    cut.resize(cut.size() - 100);
    return {
        .name = "packet cut short by the end of the file",
        .args = {"cap.pcap"},
        .input = "out.dat\n",
        .setup = [cut](const std::filesystem::path& dir) { write_bytes(dir / "cap.pcap", cut); },
        .out = contains({" Packet at byte " + std::to_string(at) +
                         " cut short by the end of the file; its data are dropped.\n"}),
        .outputs = {bytes("out.dat", full_disc() + framed({waiting}))}};
}

// Order matters only for reading the results. Every case builds its own capture in its own
// directory.
const ProgramCase kCases[] = {
    rebuilds_header_and_record(),
    {.name = "whole sample in fragments of 2048 bytes",
     .args = {"cap.pcap"},
     .input = "out.dat\n",
     .setup = write_capture(capture_of(records())),
     .out = contains({" Rec 1 Probable tape header. "}) + lacks({"Skipped", "Yipes"}),
     .err = empty(),
     .outputs = {bytes("out.dat", full_disc())}},
    {.name = "whole sample in fragments of 1000 bytes",
     .args = {"cap.pcap"},
     .input = "out.dat\n",
     .setup = write_capture(capture_of(records(), 1000)),
     .outputs = {bytes("out.dat", full_disc())}},
    {.name = "capture name from standard input",
     .input = "cap.pcap\nout.dat\n",
     .setup = write_capture(capture_of(records())),
     .out = contains({" Enter lan packets file name:\n Enter output Fortran-binary file name:\n"}) +
            lacks({"Will try"}),
     .outputs = {bytes("out.dat", full_disc())}},
    trash_record(),
    trash_tape_header(),
    garbage_between_packets(),
    end_of_file_while_searching(),
    packet_lengths_out_of_range(),
    record_too_long(),
    first_packet_fragment_two(),
    zero_packets(),
    last_record_unchecked(),
    packet_cut_short(),
    {.name = "missing capture",
     .args = {"nope.pcap"},
     .input = "out.dat\n",
     .files = {{"out.dat", "old"}},
     .status = 2,
     .out = lines({" Will try to open nope.pcap.", "Can't open file nope.pcap"}),
     .err = contains({"netcap_disc: nope.pcap: cannot open"}),
     .outputs = {bytes("out.dat", "old")}},
    {.name = "output cannot be created",
     .args = {"cap.pcap"},
     .input = "no/such/dir/out.dat\n",
     .setup = write_capture(capture_of(records())),
     .status = 2,
     .out = contains({"Can't open output file no/such/dir/out.dat\n"}),
     .err = contains({"netcap_disc: no/such/dir/out.dat: cannot create output"})},
    {.name = "no output name",
     .args = {"cap.pcap"},
     .setup = write_capture(capture_of(records())),
     .status = 2,
     .err = lines({"netcap_disc: no output file name on standard input"})},
    {.name = "no capture name",
     .status = 2,
     .err = lines({"netcap_disc: no capture file name on standard input"})},
};
// Registers each case of kCases as a test run against run_netcap_disc.
EYEWALL_PROGRAM_TABLE(NetcapDiscProgram, run_netcap_disc, kCases);

TEST(ShowP3PktHeader, ReadsTheFieldsAndFindsTheMarkerAfterGarbage) {
    ScratchDir dir;
    DiscCaptureWriter c;
    c.packet({.fragment = 1, .data = {1, 2, 3}});
    c.raw(std::vector<std::uint8_t>(13, 'R'));
    const long long second = next_frame_offset(c);
    c.packet({.fragment = 5, .data = {4}});
    c.write(dir / "cap.pcap");

    BufferedInput in("cap.pcap");
    in.skip(32);  // the words at the start
    std::ostringstream out;
    P3PacketHeader h;
    // The first frame begins right after the 32 start bytes that were skipped plus the rest of the
    // packet record header, at offset 40. Its length is 16 header bytes plus the 6 bytes of three
    // data words.
    ASSERT_EQ(show_p3_pkt_header(in, h, out), PacketStatus::good);
    EXPECT_EQ(h.offset, 40);
    EXPECT_EQ(h.first_address[0], 0xff);
    EXPECT_EQ(h.second_address[2], 0x5a);
    EXPECT_EQ(h.length, 16 + 6);
    EXPECT_EQ(h.fragment, 1);
    EXPECT_EQ(h.field, 2);
    EXPECT_EQ(in.skip(6 + 8), 6 + 8);
    ASSERT_EQ(show_p3_pkt_header(in, h, out), PacketStatus::good);
    // The second header is found at the offset predicted by next_frame_offset, past the 13 stray
    // bytes. Its length is 16 plus the 2 bytes of one word.
    EXPECT_EQ(h.offset, second);
    EXPECT_EQ(h.length, 16 + 2);
    EXPECT_EQ(h.fragment, 5);
    EXPECT_EQ(in.skip(2), 2);
    // At the end of the file no header is found, and the only text printed in the whole test is
    // "error reading file." without a newline.
    EXPECT_EQ(show_p3_pkt_header(in, h, out), PacketStatus::no_header);
    EXPECT_EQ(out.str(), "error reading file.");
}

}  // namespace
}  // namespace eyewall::tools_disc
