// The bytes of a range block sent between the processes of a cluster run: read back line for
// line, and every cut-short, overlong or otherwise damaged message refused.
#include <gtest/gtest.h>

#include <string>

#include "app/block_message.hpp"

namespace {

RangeOutput sample_block() {
  RangeOutput out;
  out.lines = {{Stream::console, "22/12/2026, 06.17.33: Doing range 9751890*10e6..."},
               {Stream::worklog, "22/12/2026, 06.17.33: Doing range 9751890*10e6..."},
               {Stream::console, "New cycle found!!"},
               {Stream::cycles, "New cycle found!!"},
               {Stream::cycles, ""},
               {Stream::cycles, std::string("\0\xff\n", 3)},
               {Stream::worklog, "Range took 1.52 sec."},
               {Stream::digest, "range 9751890 class 15 ..."}};
  out.cycles = 1;
  return out;
}

TEST(BlockMessage, ReadBackLineForLine) {
  RangeOutput empty;
  for (const auto& [a, block] : {std::pair<uint64_t, RangeOutput>{9751890, sample_block()},
                                 std::pair<uint64_t, RangeOutput>{0, empty},
                                 std::pair<uint64_t, RangeOutput>{UINT64_MAX, sample_block()}}) {
    uint64_t back_a = 1;
    RangeOutput back;
    ASSERT_TRUE(decode_block(encode_block(a, block), back_a, back));
    EXPECT_EQ(back_a, a);
    EXPECT_EQ(back.cycles, block.cycles);
    EXPECT_EQ(back.lines, block.lines);
    EXPECT_FALSE(back.write_through);
  }
}

TEST(BlockMessage, LittleEndianFixedWidthFields) {
  RangeOutput out;
  out.lines = {{Stream::worklog, "ab"}};
  out.cycles = 2;
  EXPECT_EQ(encode_block(0x0102, out), std::string("\x02\x01\0\0\0\0\0\0"
                                                   "\x02\0\0\0"
                                                   "\x01\0\0\0"
                                                   "\x02"
                                                   "\x02\0\0\0"
                                                   "ab",
                                                   23));
}

TEST(BlockMessage, DamagedMessagesRefused) {
  const std::string good = encode_block(9751890, sample_block());
  for (size_t n = 0; n < good.size(); ++n) {
    uint64_t a = 5;
    RangeOutput out;
    EXPECT_FALSE(decode_block(good.substr(0, n), a, out)) << n;
    EXPECT_EQ(a, 5u);
    EXPECT_TRUE(out.lines.empty());
  }
  uint64_t a = 0;
  RangeOutput out;
  EXPECT_FALSE(decode_block(good + "x", a, out));
  std::string bad_stream = good;
  bad_stream[16] = static_cast<char>(static_cast<int>(Stream::digest) + 1);  // the first line's stream tag: none
  EXPECT_FALSE(decode_block(bad_stream, a, out));
  std::string huge_count = good;
  huge_count[12] = '\xff';  // a line count far beyond the bytes
  huge_count[15] = '\xff';
  EXPECT_FALSE(decode_block(huge_count, a, out));
}

}  // namespace
