// The parallel iq list reader against the sequential one: the same count, pairs, line and fault
// (every field, and the message) for texts cut into tiny blocks in every way and read on several
// threads; regular lists read on the parallel path and everything else left to the sequential
// reader; random texts with injected flaws; and the full list element by element.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../search/end_to_end_support.hpp"
#include "app/iq_list_parse.hpp"
#include "app/iq_list_parallel.hpp"
#include "app/iq_list_read.hpp"
#include "app/iq_list_sigma.hpp"
#include "support/iq_list_reference.hpp"
#include "support/pari_oracle.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// TheFullListElementByElement compares the arrays over their whole length, so a write past the
// last pair shows up as a lost pattern.
constexpr uint64_t unwritten = 0x5a5a5a5a5a5a5a5aull;  // what the arrays hold before a reading

// The parse state points into the two vectors of the same object. Moving a Reading keeps those
// pointers good, since a moved vector hands over its buffer; a copy would still point at the
// arrays of the original.
struct Reading {
  std::vector<uint64_t> values, sums;
  IqListParse p;
  bool parallel = false;  // the parallel path gave the result

  explicit Reading(int32_t capacity)
      : values(static_cast<size_t>(capacity), unwritten), sums(static_cast<size_t>(capacity), unwritten) {
    p.values = values.data();
    p.sums = sums.data();
    // Capacity may be 0, which random_text can draw: the arrays are then empty and a reader may
    // write nothing at all.
    p.capacity = capacity;
  }
};

Reading read_sequential(const fs::path& path, int32_t capacity) {
  Reading r(capacity);
  iq_list_read_file(r.p, path.c_str());
  return r;
}

// A false return is no failure. It says that the parallel path did not give the result, which must
// still be complete in the Reading, so callers compare it either way.
Reading read_parallel(const fs::path& path, int32_t capacity, int threads, size_t block_size) {
  Reading r(capacity);
  r.parallel = iq_list_read_file_parallel(r.p, path.c_str(), threads, block_size);
  return r;
}

// "" when the parallel reading a gives the sequential reading s's result, else what differs.
std::string difference(const Reading& a, const Reading& s) {
  // Differences are collected rather than stopped at the first, so one failure shows all the
  // fields that went wrong together.
  std::ostringstream d;
  if (a.p.fault != s.p.fault) d << "fault " << int(a.p.fault) << " vs " << int(s.p.fault) << "; ";
  if (a.p.fault_line != s.p.fault_line) d << "fault line " << a.p.fault_line << " vs " << s.p.fault_line << "; ";
  if (a.p.fault_text != s.p.fault_text) d << "fault text '" << a.p.fault_text << "' vs '" << s.p.fault_text << "'; ";
  if (a.p.fault_iq != s.p.fault_iq) d << "fault iq " << a.p.fault_iq << " vs " << s.p.fault_iq << "; ";
  if (a.p.fault_sigma != s.p.fault_sigma) d << "fault sigma differs; ";
  if (a.p.fault_odd_line != s.p.fault_odd_line) d << "odd line " << a.p.fault_odd_line << " vs " << s.p.fault_odd_line << "; ";
  if (a.p.line != s.p.line) d << "line " << a.p.line << " vs " << s.p.line << "; ";
  // The same file name goes to both calls, so the messages can differ only through the parse
  // states.
  const std::string ma = iq_list_fault_message(a.p, "iqs_selk.txt");
  const std::string ms = iq_list_fault_message(s.p, "iqs_selk.txt");
  if (ma != ms) d << "message '" << ma << "' vs '" << ms << "'; ";
  // Entries are compared only when the counts agree, and for faulty texts as well: the pairs kept
  // before a fault must be the same as the sequential reader's. Only the first differing entry is
  // reported.
  if (a.p.count != s.p.count) {
    d << "count " << a.p.count << " vs " << s.p.count << "; ";
  } else {
    for (int32_t j = 0; j < a.p.count; ++j) {
      if (a.values[j] != s.values[j] || a.sums[j] != s.sums[j]) {
        d << "entry " << j << ": " << a.values[j] << " " << a.sums[j] << " vs " << s.values[j] << " " << s.sums[j] << "; ";
        break;
      }
    }
  }
  return d.str();
}

// Meant for 53-smooth iq only, which is what the callers pass. For 8 it gives "15".
std::string sigma_text(uint64_t iq) {
  unsigned __int128 s;
  reference_smooth_sigma(iq, s);
  return to_string_u128(s);
}

// A list text: one token pair per entry, the iq and its sum joined by `inner`, the pairs by `outer`.
using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;

// The text last replaces outer after the final pair, so an empty last leaves a text that ends in a
// digit: {2 3}, {4 7} gives "2 3\n4 7\n" by default and "2 3\n4 7" with last empty.
std::string join(const Pairs& pairs, const std::string& inner = " ", const std::string& outer = "\n",
                 const std::string& last = "\n") {
  std::string text;
  for (size_t i = 0; i < pairs.size(); ++i) text += pairs[i].first + inner + pairs[i].second + (i + 1 < pairs.size() ? outer : last);
  return text;
}

// The even iq 2, 4, ..., 60 (all 53-smooth) with their sums.
Pairs base_pairs() {
  Pairs pairs;
  // This makes 30 pairs, a number that fault_cases builds on: capacity 29 is one too few, and the
  // default of 64 leaves room for the pairs the layouts add.
  for (uint64_t iq = 2; iq <= 60; iq += 2) pairs.emplace_back(std::to_string(iq), sigma_text(iq));
  return pairs;
}

struct TextCase {
  std::string name;
  std::string text;
  // false is checked as strictly as true: check_cases then demands that the parallel path did not
  // give the result.
  bool regular;  // read on the parallel path (given two threads and two blocks)
  IqListFault fault = IqListFault::none;  // the sequential reader's result, as the case means it
  int32_t capacity = 64;
};

std::vector<TextCase> layout_cases() {
  const Pairs base = base_pairs();
  // Runs of 70 are longer than the block sizes up to 64, and the two together, 140, are longer
  // than the largest, 100. Some blocks therefore hold no token at all.
  const std::string blanks(70, ' ');
  const std::string lines(70, '\n');
  Pairs odd = base;
  odd.insert(odd.begin(), Pair{"1", "1"});
  // These pairs break rules that even iq must keep: 99 comes before 3, and the sums are wrong. An
  // odd iq has to be passed over before its order or sum is looked at. begin() is taken anew for
  // each insertion because the one before may have moved the elements.
  odd.insert(odd.begin() + 10, {Pair{"99", "7"}, Pair{"3", "999999999"}, Pair{"1000000000000000001", "5"}});
  odd.insert(odd.begin() + 20, Pair{"9", "0"});
  odd.emplace_back("117", "118");
  Pairs equal = base;
  // Entry 5 is 12 28, which then stands three times in a row. Ascending here allows equals.
  const Pair twice = equal[5];
  equal.insert(equal.begin() + 5, {twice, twice});
  Pairs long_tokens = base;
  // Nineteen digits always fit in 64 bits, twenty may not; the parallel path takes tokens up to 19
  // digits, leading zeros included. The padded 2 in front equals the 2 that follows it, which the
  // order allows.
  long_tokens.emplace_back("2305843009213693952", "4611686018427387903");  // 2^61, 2^62 - 1: 19 digits each
  long_tokens.insert(long_tokens.begin(), Pair{"0000000000000000002", "0000000000000000003"});
  Pairs spread = base;
  // Entries 0, 7, 14, 21 and 28 get 140 blanks between iq and sum, so a block that begins with a
  // sum has to be matched with an iq well before it.
  for (size_t i = 0; i < spread.size(); i += 7) spread[i].second = lines + blanks + spread[i].second;

  // Not regular does not mean faulty: 2^63 with the sum 2^64 - 1 is a correct pair and has no
  // fault, but its sum has 20 digits. In the row with one even pair, the even numbers 2, 4, 6
  // stand in the sums' places, so a reader that lost count of the tokens would take them for iq.
  std::vector<TextCase> cases = {
      {"one pair a line", join(base), true},
      {"no final line end", join(base, " ", "\n", ""), true},
      {"carriage returns", join(base, " ", "\r\n", "\r\n"), true},
      {"every blank", join(base, "\t \v", "\f\r\n ", " \t"), true},
      {"one token a line", join(base, "\n"), true},
      {"all on one line", join(base, " ", " ", ""), true},
      {"blank runs longer than a block", join(base, blanks, lines + blanks), true},
      {"some sums far from their iq", join(spread), true},
      {"leading and trailing blank runs", lines + blanks + join(base) + blanks + lines, true},
      {"odd iq anywhere, their sums unchecked", join(odd), true},
      {"equal neighbours", join(equal), true},
      {"19-digit tokens", join(long_tokens), true},
      {"a single pair", "8 15", true},
      {"only odd pairs but one", "1 2 3 4 5 6 7 8 9 10 11 12 8 15 13 14 15 16", true},
      {"20-digit token with leading zeros", join(base) + "00000000000000000062 96\n", false},
      {"2^63 with its 20-digit sum", join(base) + "9223372036854775808 18446744073709551615\n", false},
      {"the largest number as an odd iq", join(base) + "18446744073709551615 0\n", false},
      {"empty", "", false, IqListFault::empty},
      {"blanks only", lines + blanks + lines, false, IqListFault::empty},
      {"odd pairs only", "1 1\n3 4\n5 6\n7 8\n9 10\n11 12\n13 14\n", false, IqListFault::empty},
      {"a lone number", join(base) + "62", false, IqListFault::lone_number},
      {"a lone odd number", join(base) + blanks + "61" + blanks, false, IqListFault::lone_number},
  };
  return cases;
}

// One flaw put into the pairs at entry i.
struct Flaw {
  const char* name;
  IqListFault fault;
  // A plain function pointer suffices because the lambdas capture nothing. i must be a valid
  // entry, and the descending flaw needs at least two pairs: at the last entry it swaps with the
  // one before, elsewhere with the one after.
  void (*apply)(Pairs& pairs, size_t i);
};

// Some flaws break several rules, and the fault named is the one that must be reported. At entry 0
// the factor 59 gives "118 3", whose sum is wrong too, yet large_prime comes first. One number too
// many gives "2 2 3", read as the pair 2 2 with a wrong sum. The 257 digits are zeros before the
// same value, so length alone refuses them. The NUL is appended as a std::string, since "\0" as a
// C string would add nothing.
const Flaw flaws[] = {
    {"letter in an iq", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].first += "x"; }},
    {"letter in a sum", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].second = "x" + p[i].second; }},
    {"plus sign", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].second = "+" + p[i].second; }},
    {"byte 0x80", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].first += "\x80"; }},
    {"NUL byte", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].second += std::string(1, '\0'); }},
    {"257-digit token", IqListFault::bad_number, [](Pairs& p, size_t i) { p[i].first = std::string(257 - p[i].first.size(), '0') + p[i].first; }},
    {"above 2^64 - 1", IqListFault::too_large, [](Pairs& p, size_t i) { p[i].second = "18446744073709551616"; }},
    {"zero iq", IqListFault::not_positive, [](Pairs& p, size_t i) { p[i] = {"0", "0"}; }},
    {"prime factor 59", IqListFault::large_prime, [](Pairs& p, size_t i) { p[i].first = std::to_string(std::stoull(p[i].first) * 59); }},
    {"wrong sum", IqListFault::wrong_sum, [](Pairs& p, size_t i) { p[i].second = std::to_string(std::stoull(p[i].second) + 1); }},
    {"descending", IqListFault::not_ascending, [](Pairs& p, size_t i) { std::swap(p[i == p.size() - 1 ? i - 1 : i], p[i == p.size() - 1 ? i : i + 1]); }},
    {"one number too many", IqListFault::wrong_sum, [](Pairs& p, size_t i) { p[i].first += " " + p[i].first; }},
};

std::vector<TextCase> fault_cases() {
  std::vector<TextCase> cases;
  const Pairs base = base_pairs();
  for (const Flaw& f : flaws) {
    // With 30 pairs these are entries 0, 15 and 29, so the fault falls into an early, a middle and
    // a late block.
    for (size_t i : {size_t{0}, base.size() / 2, base.size() - 1}) {
      Pairs pairs = base;
      f.apply(pairs, i);
      cases.push_back({std::string(f.name) + " at entry " + std::to_string(i), join(pairs), false, f.fault});
    }
  }
  for (int32_t capacity : {1, 15, 29}) {
    cases.push_back({"room for " + std::to_string(capacity), join(base), false, IqListFault::too_many, capacity});
  }
  return cases;
}

// Each case read in blocks of every small size on several thread counts gives the sequential
// result, on the path the case expects.
void check_cases(const std::vector<TextCase>& cases) {
  TempDir dir;
  const fs::path path = dir.path / "iqs_selk.txt";
  const size_t block_sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 23, 64, 100};
  for (const TextCase& c : cases) {
    write_file(path, c.text);
    const Reading s = read_sequential(path, c.capacity);
    // The sequential result is first held against what the case means; otherwise two readers wrong
    // in the same way would pass.
    ASSERT_EQ(s.p.fault, c.fault) << c.name << ": " << iq_list_fault_message(s.p, "iqs_selk.txt");
    for (size_t block_size : block_sizes) {
      for (int threads : {1, 2, 3, 15}) {
        const Reading a = read_parallel(path, c.capacity, threads, block_size);
        EXPECT_EQ(difference(a, s), "") << c.name << ", blocks of " << block_size << ", " << threads << " threads";
        // The parallel path needs a regular text, more than one thread and at least two full
        // blocks. "8 15" has 4 bytes, so it is read in parallel in blocks of 1 or 2, but not of 3.
        const bool parallel = c.regular && threads > 1 && c.text.size() >= 2 * block_size;
        EXPECT_EQ(a.parallel, parallel) << c.name << ", blocks of " << block_size << ", " << threads << " threads";
      }
    }
  }
}

TEST(IqListParallel, LayoutsCutIntoBlocksEveryWay) { check_cases(layout_cases()); }

TEST(IqListParallel, EachFaultAtTheStartMiddleAndEnd) { check_cases(fault_cases()); }

// Two runs of pairs, each ascending, in blocks of their own, perhaps with a block between them
// that keeps nothing: only the check across the blocks sees whether the second run goes on from
// the first.
TEST(IqListParallel, AscendingAcrossBlocks) {
  TempDir dir;
  const fs::path path = dir.path / "iqs_selk.txt";
  auto run = [](uint64_t from, uint64_t to) {
    Pairs pairs;
    for (uint64_t iq = from; iq <= to; iq += 2) pairs.emplace_back(std::to_string(iq), sigma_text(iq));
    return join(pairs);
  };
  const std::string first = run(20, 60);
  // Blanks bring a text up to the length of first, which is also the block size, so each part
  // begins on a block boundary and the whole has at least two blocks. std::min stops the
  // subtraction from wrapping when the text is already longer, as the run from 62 to 102 is.
  auto padded = [&](std::string text) { return text + std::string(first.size() - std::min(first.size(), text.size()), ' '); };
  const std::string between[] = {"", std::string(first.size(), '\n'), padded("1 1\n3 4\n5 6\n")};
  for (const std::string& middle : between) {
    // The first run ends with 60. A second run from 10 or 58 goes back, from 60 repeats the last
    // iq, which is allowed, and from 62 goes on. Each run is ascending in itself.
    for (const auto& [from, fault] : {std::pair{10, IqListFault::not_ascending}, std::pair{58, IqListFault::not_ascending},
                                      std::pair{60, IqListFault::none}, std::pair{62, IqListFault::none}}) {
      const std::string text = first + middle + padded(run(static_cast<uint64_t>(from), static_cast<uint64_t>(from) + 40));
      write_file(path, text);
      const Reading s = read_sequential(path, 64);
      ASSERT_EQ(s.p.fault, fault);
      const Reading a = read_parallel(path, 64, 3, first.size());
      EXPECT_EQ(difference(a, s), "") << "second run from " << from << ", " << middle.size() << " bytes between";
      EXPECT_EQ(a.parallel, fault == IqListFault::none);
    }
  }
}

TEST(IqListParallel, SystemFaultsAsTheSequentialReaderHasThem) {
  TempDir dir;
  fs::create_directory(dir.path / "dir.txt");
  // One path does not exist and the other is a directory. Which fault each gives is left to the
  // sequential reader; the parallel one only has to give the same.
  for (const fs::path& path : {dir.path / "none.txt", dir.path / "dir.txt"}) {
    const Reading s = read_sequential(path, 8);
    const Reading a = read_parallel(path, 8, 4, 16);
    EXPECT_NE(s.p.fault, IqListFault::none);
    EXPECT_EQ(difference(a, s), "") << path;
    EXPECT_FALSE(a.parallel);
  }
}

// Random list texts: ascending even 53-smooth iq with odd pairs in between and random blanks,
// and in some of them one flaw. regular tells whether the parallel path should take it.
struct RandomText {
  std::string text;
  // 4096 is more than the 600 pairs a text can have at most: 300 even and an odd one before each.
  int32_t capacity = 1 << 12;
  bool regular = true;
};

RandomText random_text(std::mt19937_64& rng) {
  static const char* blanks[] = {" ", "\n", "\r\n", "\t", "  ", "\n\n", "\v", "\f", " \r\n", "                    "};
  static const char* odd_flaws[] = {"x", "-", "+", "18446744073709551616", "0", "118", "1.5", "\x80",
                                    "00000000000000000000000000001", "18446744073709551615", "12345678901234567890"};
  static const uint64_t primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  RandomText r;
  const size_t n = 1 + rng() % 300;
  const uint64_t bound = rng() % 2 ? 100000 : 1000000000000000000;  // sums below 10^19
  std::vector<uint64_t> iqs;
  while (iqs.size() < n) {
    // 128 bits, because v * p is formed before it is compared: 10^18 * 53 would wrap in 64 bits
    // and could pass the bound. Starting from 2 keeps the iq even, and a factor that would exceed
    // the bound is skipped, not the end of the tries.
    unsigned __int128 v = 2;
    for (int tries = 0; tries < 40; ++tries) {
      // Half of the draws take one of 2, 3, 5 and 7, the others any of the sixteen primes, so
      // small factors with high powers are common.
      const uint64_t p = primes[rng() % (rng() % 2 ? 4 : 16)];
      if (v * p <= bound) v *= p;
    }
    iqs.push_back(static_cast<uint64_t>(v));
  }
  std::sort(iqs.begin(), iqs.end());
  std::vector<std::string> tokens;
  uint64_t pairs = 0;
  for (uint64_t iq : iqs) {
    if (rng() % 6 == 0) {  // an odd pair, its sum unchecked
      tokens.push_back(std::to_string(2 * (rng() % 1000000000) + 1));
      tokens.push_back(std::to_string(rng() % 1000000));
      ++pairs;
    }
    tokens.push_back(std::to_string(iq));
    tokens.push_back(sigma_text(iq));
    ++pairs;
  }
  // About one text in three gets a flaw; -1 leaves it as it is.
  const int flaw = rng() % 3 == 0 ? static_cast<int>(rng() % 6) : -1;
  const size_t padded = 20 + rng() % 3;
  const size_t at = rng() % tokens.size();
  switch (flaw) {
    // In tokens an even index is an iq and an odd one a sum. Not each flaw makes a fault: a large
    // number as the sum of an odd iq goes unchecked. Clearing the lowest bit of the index in case
    // 3 picks two iq, perhaps the same one twice, and leaves the sums in place.
    case 0: tokens[at] = odd_flaws[rng() % 11]; break;                 // a bad, large or unusual token
    case 1: tokens[at] = std::to_string(std::stoull(tokens[at]) ^ 1); break;  // a parity or sum fault
    case 2: tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at)); break;  // everything after shifts
    case 3: std::swap(tokens[at & ~size_t{1}], tokens[(rng() % tokens.size()) & ~size_t{1}]); break;  // order
    case 4: r.capacity = static_cast<int32_t>(rng() % (pairs + 1)); break;  // too little room, or just enough
    case 5: tokens[at].insert(0, padded - std::min(padded, tokens[at].size()), '0'); break;  // 20 or more digits
  }
  // regular is a promise in one direction only. Where it is false the caller makes no claim about
  // the path and just compares results. A capacity equal to the number of pairs, odd ones
  // included, still counts as enough.
  r.regular = flaw == -1 || (flaw == 4 && static_cast<uint64_t>(r.capacity) >= pairs);
  if (rng() % 4 == 0) r.text += blanks[rng() % 10];
  for (size_t i = 0; i < tokens.size(); ++i) {
    r.text += tokens[i];
    // Two tokens always need a blank between them; after the last one it is left to chance, so
    // texts end both ways.
    if (i + 1 < tokens.size() || rng() % 2) r.text += blanks[rng() % 10];
  }
  return r;
}

TEST(IqListParallel, RandomTextsReadAsTheSequentialReaderReadsThem) {
  TempDir dir;
  const fs::path path = dir.path / "iqs_selk.txt";
  // A fixed seed, so a failing round comes back in the next run. One more draw anywhere in
  // random_text changes all the texts after it.
  std::mt19937_64 rng(1729);
  int parallel = 0, faults = 0;
  for (int round = 0; round < 600; ++round) {
    const RandomText r = random_text(rng);
    write_file(path, r.text);
    const Reading s = read_sequential(path, r.capacity);
    faults += s.p.fault != IqListFault::none;
    for (int k = 0; k < 3; ++k) {
      // The first of the three readings uses blocks of 1 to 16 bytes, which cut through tokens;
      // the other two go up to 400.
      const size_t block_size = 1 + rng() % (k == 0 ? 16 : 400);
      const int threads = 2 + static_cast<int>(rng() % 15);
      const Reading a = read_parallel(path, r.capacity, threads, block_size);
      EXPECT_EQ(difference(a, s), "") << "round " << round << ", blocks of " << block_size << ", " << threads
                                      << " threads:\n" << r.text;
      if (r.regular && r.text.size() >= 2 * block_size) {
        EXPECT_TRUE(a.parallel) << "round " << round << ": a regular list left to the sequential reader";
      }
      parallel += a.parallel;
    }
  }
  // Both paths are well exercised.
  EXPECT_GT(parallel, 600);
  // parallel counts readings, of which there are 1800, while faults counts rounds, of which there
  // are 600. The limits guard against a change of the generator that leaves one path hardly tried.
  EXPECT_GT(faults, 100);
}

TEST(IqListParallel, TheFullListElementByElement) {
  const fs::path list = full_iq_list();
  ASSERT_TRUE(fs::exists(list));
  // Room above the 7047204 pairs of the list leaves 952796 entries that no reader may touch.
  constexpr int32_t room = 8000000;
  const Reading s = read_sequential(list, room);
  ASSERT_EQ(s.p.fault, IqListFault::none) << iq_list_fault_message(s.p, "iqs_selk.txt");
  ASSERT_EQ(s.p.count, 7047204);
  // The second block size is 3 more than a power of two, so the cuts fall at shifting places in
  // the lines.
  for (const auto& [threads, block_size] : {std::pair<int, size_t>{15, size_t{4} << 20}, {7, size_t{65536} + 3}}) {
    const Reading a = read_parallel(list, room, threads, block_size);
    EXPECT_TRUE(a.parallel);
    EXPECT_EQ(difference(a, s), "") << threads << " threads, blocks of " << block_size;
    // The list has no odd pair, so the room past it is left untouched too.
    EXPECT_TRUE(a.values == s.values);
    EXPECT_TRUE(a.sums == s.sums);
  }
}

}  // namespace
