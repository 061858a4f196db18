// A range searched in parts against the same range searched whole: the parts' lines put together
// in block order, their digests added and their cycles added give the whole range's, on the
// plain path, the serial fast follower and the lanes, for cuts at the first and the last block,
// one-block parts and random cuts searched in a shuffled order, with a window sieved afresh for
// each part or kept from the part before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "arith/sieving_primes.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/range_part.hpp"
#include "search/window.hpp"
#include "search_support.hpp"
#include "search/iq_list_rules.hpp"

namespace {

using Lines = std::vector<std::pair<Stream, std::string>>;

// A range of a class, searched with a list: the 6-digit class's range 0 with its whole list (its
// cycles and many progress lines), and range 9751890 of the 15-digit class with three iq (its
// amicable pair, and too-long sequences at step limit 16).
struct Case {
  const char* name;
  int32_t digits;
  uint64_t range;
  int32_t step_limit;
};
constexpr Case cases[] = {
    {"6 digits, range 0", 6, 0, 1024},
    {"15 digits, range 9751890, step limit 16", 15, 9751890, 16},
};

struct Result {
  Lines lines;
  int32_t cycles = 0;
  DigestCounts digest;
};

class RangeParts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prepare_tables();
    sieving = std::make_unique<SievingPrimes>(static_cast<uint32_t>(sieving_bound_for_range(9751890)));
  }

  static void use_list_of(const Case& c) {
    if (c.digits == 15) {
      set_iq_list({{8, 15}, {50, 93}, {64, 127}});
      return;
    }
    uint64_t limit = 1;
    for (int32_t d = 0; d < c.digits; ++d) limit *= 10;
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    for (const iq_pair& p : generate_iq_list(limit)) pairs.emplace_back(p.iq, p.sigma);
    set_iq_list(pairs);
  }

  static SearchConfig config(const Case& c, SearchPath path, bool lanes) {
    SearchConfig s = config_of(path, lanes, c.step_limit);
    s.bounds = digit_class(c.digits);
    s.bounds.step_limit = c.step_limit;
    s.sieving_primes = sieving.get();
    return s;
  }

  // The parts searched in the order given, each with a fresh window or with one window kept from
  // part to part (sieved once), put back together in block order.
  static Result search_parts(const SearchConfig& s, std::vector<RangePart> parts, bool keep_window) {
    std::vector<std::pair<RangePart, RangeOutput>> done;
    auto kept = std::make_unique<Window>();
    bool sieved = false;
    for (const RangePart& p : parts) {
      RangeOutput out;
      if (keep_window) {
        search_range_part(s, *kept, p, out, sieved);
        sieved = true;
      } else {
        search_range_part(s, *std::make_unique<Window>(), p, out);
      }
      done.emplace_back(p, std::move(out));
    }
    std::sort(done.begin(), done.end(),
              [](const auto& x, const auto& y) { return x.first.first_block < y.first.first_block; });
    Result r;
    for (const auto& [p, out] : done) {
      r.lines.insert(r.lines.end(), out.lines.begin(), out.lines.end());
      r.cycles += out.cycles;
      r.digest += out.digest;
    }
    return r;
  }

  static std::unique_ptr<SievingPrimes> sieving;
};
std::unique_ptr<SievingPrimes> RangeParts::sieving;

// The parts of range a cut before each of the blocks in cuts (ascending, inside 1 ... 9,999).
std::vector<RangePart> cut_at(uint64_t a, const std::vector<int32_t>& cuts) {
  std::vector<RangePart> parts;
  int32_t from = 0;
  for (const int32_t c : cuts) {
    parts.push_back(range_part(a, from, c));
    from = c;
  }
  parts.push_back(range_part(a, from, range_blocks));
  for (const RangePart& p : parts) EXPECT_TRUE(p.valid());
  return parts;
}

// The progress lines' seconds are times: 0 for each, so that fast and slow parts compare.
Lines without_seconds(Lines lines) {
  for (auto& [s, text] : lines) {
    const size_t at = text.find(" is done. Time = ");
    if (s == Stream::console && at != std::string::npos) text = text.substr(0, at) + " is done. Time = 0";
  }
  return lines;
}

TEST_F(RangeParts, AddUpToTheWholeRangeOnEveryPath) {
  std::mt19937 gen(22);
  for (const Case& c : cases) {
    use_list_of(c);
    for (const auto& [path, lanes] : {std::pair{SearchPath::plain, false}, std::pair{SearchPath::fast, false},
                                      std::pair{SearchPath::fast, true}}) {
      SCOPED_TRACE(std::string(c.name) + (path == SearchPath::plain ? ", plain" : lanes ? ", lanes" : ", serial"));
      const SearchConfig s = config(c, path, lanes);
      const Result whole = search_parts(s, {range_part(c.range, 0, range_blocks)}, false);
      ASSERT_GT(whole.digest.q_kept, 0u);
      EXPECT_GT(whole.cycles + static_cast<int32_t>(whole.digest.too_long), 0);
      EXPECT_EQ(whole.digest.cycles, static_cast<uint64_t>(whole.cycles));
      // Random cuts, searched in a shuffled order.
      std::vector<int32_t> random_cuts;
      for (int k = 0; k < 6; ++k) random_cuts.push_back(std::uniform_int_distribution<int32_t>(1, range_blocks - 1)(gen));
      std::sort(random_cuts.begin(), random_cuts.end());
      random_cuts.erase(std::unique(random_cuts.begin(), random_cuts.end()), random_cuts.end());
      std::vector<RangePart> shuffled = cut_at(c.range, random_cuts);
      std::shuffle(shuffled.begin(), shuffled.end(), gen);
      const std::vector<std::vector<RangePart>> cuttings = {
          cut_at(c.range, {1}), cut_at(c.range, {range_blocks - 1}), cut_at(c.range, {1, 2, 3, 50, 51, 4999, 9998}),
          shuffled};
      // Every cutting on the lanes; the shuffled one on the other paths.
      for (size_t k = lanes ? 0 : cuttings.size() - 1; k < cuttings.size(); ++k) {
        for (const bool keep : {false, true}) {
          // A fresh window per part: the random cut on the lanes (the plain sieve is slow).
          if (!keep && (k + 1 < cuttings.size() || !lanes)) continue;
          SCOPED_TRACE("cutting " + std::to_string(k) + (keep ? ", one window" : ", a window per part"));
          const Result parts = search_parts(s, cuttings[k], keep);
          EXPECT_EQ(without_seconds(parts.lines), without_seconds(whole.lines));
          EXPECT_EQ(parts.cycles, whole.cycles);
          EXPECT_EQ(parts.digest, whole.digest);
        }
      }
    }
  }
}

// Each part holds exactly its own entries: a part's digest counts only the q of its blocks, and
// its progress lines name only entries inside it.
TEST_F(RangeParts, HoldOnlyTheirOwnEntries) {
  const Case& c = cases[0];
  use_list_of(c);
  const SearchConfig s = config(c, SearchPath::fast, true);
  auto w = std::make_unique<Window>();
  sieve_range_window(*w, range_start(c.range), s);
  const RangePart part = range_part(c.range, 12, 345);
  uint64_t live = 0;
  for (int32_t i = 1200; i < 34500; ++i) live += w->window_rest[i] != 0;
  RangeOutput out;
  search_range_part(s, *w, part, out, true);
  EXPECT_EQ(out.digest.q_kept, live);
  int32_t progress = 0;
  for (const auto& [stream, text] : out.lines) {
    if (text.rfind("q = ", 0) != 0) continue;
    const int32_t i = std::stoi(text.substr(4));
    EXPECT_GE(i, 1200) << text;
    EXPECT_LT(i, 34500) << text;
    EXPECT_EQ(i % part_block_entries, 0) << text;
    ++progress;
  }
  EXPECT_GT(progress, 0);
}

}  // namespace
