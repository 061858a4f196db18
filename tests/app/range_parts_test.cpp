// The planner that hands out a run's work in whole ranges and parts, and the assembly of the
// parts into a range's block: every block of every range handed out exactly once and in range
// order, heavy ranges and the last ranges cut for several threads, light ones and a single
// thread's kept whole; parts put back together in block order whatever order they come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/range_parts.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/iq_list_rules.hpp"

namespace {

// The list of the 7-digit class's rules up to iq_limit, used in the 15-digit class as a cut list.
IqList list_up_to(uint64_t limit, uint64_t iq_limit) {
  std::vector<iq_pair> pairs = generate_iq_list(limit);
  std::erase_if(pairs, [&](const iq_pair& p) { return p.iq > iq_limit; });
  IqList list = make_iq_list(static_cast<int32_t>(std::max<size_t>(pairs.size(), 1)));
  for (const iq_pair& p : pairs) {
    list.iq_values[list.iq_count] = p.iq;
    list.iq_sums[list.iq_count++] = p.sigma;
  }
  return list;
}

SearchConfig config_of(const IqList& list, int32_t digits) {
  SearchConfig c;
  c.bounds = digit_class(digits);
  c.iq_list = &list;
  return c;
}

// Everything a planner hands out, in order.
std::vector<RangePart> plan(uint64_t first, uint64_t last, int32_t threads, const SearchConfig& c, bool may_split = true) {
  PartPlanner p(first, last, threads, c, may_split);
  std::vector<RangePart> parts;
  while (const std::optional<RangePart> next = p.next()) parts.push_back(*next);
  EXPECT_FALSE(p.next());
  return parts;
}

// The work covers first ... last in order, each range's blocks once, one part after the other;
// the number of ranges handed out in parts.
int32_t expect_covers(const std::vector<RangePart>& parts, uint64_t first, uint64_t last) {
  int32_t cut = 0;
  uint64_t a = first;
  int32_t next_block = 0;
  for (const RangePart& p : parts) {
    EXPECT_TRUE(p.valid());
    EXPECT_EQ(p.range, a);
    EXPECT_EQ(p.first_block, next_block) << "range " << p.range;
    if (p.first_block == 0 && p.end_block < range_blocks) ++cut;
    next_block = p.end_block;
    if (next_block == range_blocks) {
      next_block = 0;
      ++a;
    }
  }
  EXPECT_EQ(next_block, 0);
  EXPECT_EQ(a, last + 1);
  return cut;
}

TEST(PartPlanner, HeavyAndLastRangesInPartsLightOnesWhole) {
  const IqList eight = list_up_to(100000000, 100000000);
  const IqList cut = list_up_to(10000000, 400);
  const IqList three = list_up_to(10000000, 16);
  // The 8-digit class: range 0 holds most of its work and is cut for 4 threads, whatever the span.
  {
    const std::vector<RangePart> parts = plan(0, 8, 4, config_of(eight, 8));
    EXPECT_GE(expect_covers(parts, 0, 8), 1);
    EXPECT_LT(parts.front().end_block, range_blocks);
    EXPECT_GE(std::count_if(parts.begin(), parts.end(), [](const RangePart& p) { return p.range == 0; }), 8);
  }
  // One thread, or splitting not allowed (a stand-in computes the ranges): every range whole.
  for (const auto& [threads, may_split] : {std::pair{1, true}, std::pair{8, false}}) {
    const std::vector<RangePart> parts = plan(0, 8, threads, config_of(eight, 8), may_split);
    EXPECT_EQ(expect_covers(parts, 0, 8), 0);
    EXPECT_EQ(parts.size(), 9u);
  }
  // One heavy 15-digit range with a cut list (the iq up to 400: seconds of work, many times a
  // part's least cost whatever the model's figures): in parts for 3 threads, later parts no larger.
  {
    const std::vector<RangePart> parts = plan(9751890, 9751890, 3, config_of(cut, 15));
    EXPECT_EQ(expect_covers(parts, 9751890, 9751890), 1);
    EXPECT_GE(parts.size(), 3u);
  }
  // Light ranges (each a few ms) stay whole even when fewer than the threads.
  {
    const std::vector<RangePart> parts = plan(100000000, 100000001, 8, config_of(three, 15));
    EXPECT_EQ(expect_covers(parts, 100000000, 100000001), 0);
  }
  // Many ranges of like cost: whole while more ranges than threads are left, the last cut.
  {
    const std::vector<RangePart> parts = plan(9751890, 9751899, 4, config_of(cut, 15));
    EXPECT_GE(expect_covers(parts, 9751890, 9751899), 1);
    for (const RangePart& p : parts) {
      if (p.range < 9751897) {
        EXPECT_TRUE(p.whole()) << p.range;
      }
    }
  }
}

PartBlock part_of(uint64_t a, int32_t first, int32_t end, uint32_t ms, const std::string& line, uint64_t pairs) {
  PartBlock b;
  b.part = range_part(a, first, end);
  b.ms = ms;
  b.started = first == 0 ? "01/12/2026, 06.17.33: " : "02/12/2026, 06.17.33: ";
  b.out.lines = {{Stream::console, line}, {Stream::cycles, line}};
  b.out.cycles = 1;
  b.out.digest.pairs = pairs;
  b.out.digest.checksum = ~pairs;
  return b;
}

TEST(PartAssembly, PartsInAnyOrderMakeTheRangeBlock) {
  const IqList list = list_up_to(1000000, 1000000);
  SearchConfig c = config_of(list, 6);
  c.list_identity = {6475, 0x0123456789abcdefULL};
  PartAssembly assembly(c);
  // A whole range passes at once, as it is.
  PartBlock whole = part_of(5, 0, range_blocks, 9, "whole", 1);
  const auto w = assembly.add(std::move(whole));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->first, 5u);
  EXPECT_EQ(w->second.lines.size(), 2u);
  // Range 0's three parts come last first; the range is ready with the last of them.
  EXPECT_FALSE(assembly.add(part_of(0, 7000, range_blocks, 500, "c", 4)));
  EXPECT_FALSE(assembly.add(part_of(0, 1, 7000, 250, "b", 2)));
  EXPECT_EQ(assembly.incomplete(), 1u);
  const auto r = assembly.add(part_of(0, 0, 1, 1250, "a", 1));
  ASSERT_TRUE(r);
  EXPECT_EQ(assembly.incomplete(), 0u);
  EXPECT_EQ(r->first, 0u);
  EXPECT_EQ(r->second.cycles, 3);
  DigestCounts counts;
  counts.pairs = 7;
  counts.checksum = ~1ULL + ~2ULL + ~4ULL;
  EXPECT_EQ(r->second.digest, counts);
  const RangeDigest digest{.range = 0,
                           .digits = 6,
                           .iq_list = c.list_identity,
                           .counts = counts,
                           .slice = {},
                           .version = "1.0",
                           .kernels = c.searched_by()};
  const std::vector<std::pair<Stream, std::string>> lines = {
      {Stream::console, "01/12/2026, 06.17.33: Doing range 0*10e6..."},
      {Stream::worklog, "01/12/2026, 06.17.33: Doing range 0*10e6..."},
      {Stream::console, "a"}, {Stream::cycles, "a"}, {Stream::console, "b"}, {Stream::cycles, "b"},
      {Stream::console, "c"}, {Stream::cycles, "c"},
      {Stream::worklog, "Range took 2 sec."},
      {Stream::digest, digest_line(digest)}};
  EXPECT_EQ(r->second.lines, lines);
}

}  // namespace
