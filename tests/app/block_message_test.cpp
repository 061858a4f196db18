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

// A finished part of a range: its bounds, time, start date and counts come back with its lines;
// a part outside its range's blocks, or bytes cut short anywhere, are refused.
TEST(BlockMessage, PartOfARangeReadBack) {
  PartBlock part;
  part.part = range_part(9751890, 17, 4000);
  part.out = sample_block();
  part.ms = 123456;
  part.started = "22/12/2026, 06.17.33: ";
  for (int k = 0; k < digest_field_count; ++k) set_digest_field(part.out.digest, k, 0x0102030405060708ULL * (k + 1));
  const std::string bytes = encode_part_block(part);
  PartBlock back;
  ASSERT_TRUE(decode_part_block(bytes, back));
  EXPECT_EQ(back.part, part.part);
  EXPECT_EQ(back.ms, part.ms);
  EXPECT_EQ(back.started, part.started);
  EXPECT_EQ(back.out.digest, part.out.digest);
  EXPECT_EQ(back.out.lines, part.out.lines);
  EXPECT_EQ(back.out.cycles, part.out.cycles);
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(decode_part_block(bytes.substr(0, n), back)) << n;
  EXPECT_FALSE(decode_part_block(bytes + "x", back));
  for (const RangePart bad : {range_part(1, 5, 5), range_part(1, 0, range_blocks + 1), range_part(1, -1, 3)}) {
    PartBlock b = part;
    b.part = bad;
    PartBlock untouched;
    untouched.ms = 7;
    EXPECT_FALSE(decode_part_block(encode_part_block(b), untouched));
    EXPECT_EQ(untouched.ms, 7u);
  }
}
