// The disc tools' reading layer: its buffer holds a small file whole, and the bytes still
// come right, in order, across its refills (a file that has grown since it was opened, or
// a buffer smaller than the file) and back again by seek.
#include "tools/disc/buffered_input.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/test_support.hpp"

namespace eyewall::tools_disc {
namespace {

using namespace test_support;

std::uint8_t byte_at(std::size_t k) {
    return static_cast<std::uint8_t>(k * 31 + k / 256);
}

void append_bytes(const std::string& name, std::size_t from, std::size_t to) {
    std::ofstream f(name, std::ios::app | std::ios::binary);
    for (std::size_t k = from; k < to; ++k) f.put(static_cast<char>(byte_at(k)));
}

struct ReadCase {
    const char* name;
    std::size_t at_open;       // bytes of the file when it is opened
    std::size_t total;         // bytes of the file when it is read
    std::size_t buffer_bytes;  // the buffer asked for
};

TEST(BufferedInput, BytesComeInOrderAcrossRefills) {
    const ReadCase cases[] = {
        {"a file that grew after opening", 10, 70'000, std::size_t{1} << 20},
        {"an empty file that grew after opening", 0, 5'000, std::size_t{1} << 20},
        {"a file larger than the buffer", 70'000, 70'000, 4096},
        {"a file read whole by its buffer", 70'000, 70'000, std::size_t{1} << 20},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        append_bytes("in.dat", 0, c.at_open);
        BufferedInput in("in.dat", c.buffer_bytes);
        append_bytes("in.dat", c.at_open, c.total);

        std::vector<std::uint8_t> got(c.total / 2);
        ASSERT_EQ(in.read(got), got.size());
        ASSERT_EQ(in.skip(7), 7);
        std::size_t k = got.size() + 7;
        for (int b = in.get(); b >= 0; b = in.get(), ++k)
            got.push_back(static_cast<std::uint8_t>(b));
        EXPECT_EQ(k, c.total);
        EXPECT_EQ(in.offset(), static_cast<std::int64_t>(c.total));
        for (std::size_t i = 0; i < c.total / 2; ++i) ASSERT_EQ(got[i], byte_at(i)) << i;
        for (std::size_t i = c.total / 2 + 7; i < c.total; ++i)
            ASSERT_EQ(got[i - 7], byte_at(i)) << i;
        EXPECT_EQ(in.skip(1), 0);

        in.seek(3);
        std::vector<std::uint8_t> again(5);
        ASSERT_EQ(in.read(again), again.size());
        for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i], byte_at(3 + i));
    }
}

}  // namespace
}  // namespace eyewall::tools_disc
