// The iq list reader: layouts that give the same list, reading in pieces, the faults with their
// line and text, the divisor-sum check against PARI/GP, and random texts against the plain
// reference reading.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_read.hpp"
#include "app/iq_list_sigma.hpp"
#include "support/iq_list_reference.hpp"
#include "support/pari_oracle.hpp"
#include "support/temp_dir.hpp"

namespace {

// One reading of text, in pieces of at most `piece` bytes.
struct Reading : IqListReading {
  // The defaults suit a test of the content alone: room for 64 pairs, the whole text in one piece,
  // and a buffer of 65536 bytes. Tests of the refilling pass a small piece and a small buffer.
  explicit Reading(const std::string& text, int32_t capacity = 64, size_t piece = SIZE_MAX, size_t buffer_size = 1 << 16)
      : IqListReading(text, capacity, piece, buffer_size) {}
  // Pairs up values and sums by index, and only the first p.count of them, since the arrays have
  // room for more than the reader stored.
  std::vector<std::pair<uint64_t, uint64_t>> list() const {
    std::vector<std::pair<uint64_t, uint64_t>> l;
    for (int32_t j = 0; j < p.count; ++j) l.emplace_back(values[j], sums[j]);
    return l;
  }
  // The name passed here goes into the message as it stands, so the expected texts below can be
  // written out in full.
  std::string message() const { return iq_list_fault_message(p, "iqs_selk.txt"); }
};

using List = std::vector<std::pair<uint64_t, uint64_t>>;
// The sums are multiplicative over prime powers: 720 = 2^4 * 3^2 * 5 gives 31 * 13 * 6 = 2418.
const List four_pairs = {{2, 3}, {4, 7}, {12, 28}, {720, 2418}};

TEST(IqListLayout, SameListWhateverTheWhiteSpace) {
  const char* layouts[] = {
      "2 3\n4 7\n12 28\n720 2418\n",             // one pair per line
      "2 3\n4 7\n12 28\n720 2418",               // no final line end
      "2 3\r\n4 7\r\n12 28\r\n720 2418\r\n",     // carriage return and line feed
      "2\n3\n4\n7\n12\n28\n720\n2418\n",         // one number per line
      "2 3 4 7\n12 28 720 2418\n",               // several pairs per line
      "  2\t3 \n\n4\v7\f12 \r28\r\n\n720 \t 2418 \n\n",  // any mix of white space
      "\n\n2 3\n4\n7 12\n28 720\n2418",          // pairs spanning lines
      "0002 0003\n4 7\n0012 28\n720 000002418\n",  // leading zeros
  };
  // The text and the message are streamed into the checks, so a failure shows which layout broke
  // and what the reader said about it.
  for (const char* text : layouts) {
    Reading r(text);
    EXPECT_EQ(r.p.fault, IqListFault::none) << text << r.message();
    EXPECT_EQ(r.list(), four_pairs) << text;
  }
}

TEST(IqListLayout, OddIqSkippedAndTheEvenOnesCloseUp) {
  const char* layouts[] = {
      "1 1\n2 3\n3 4\n4 7\n9 13\n12 28\n15 24\n720 2418\n",   // odd iq in between
      "2 3\n4 7\n12 28\n720 2418\n3 4\n",                     // odd iq last
      "2 3\n4 7\n12 28\n18446744073709551615 0\n720 2418\n",  // the largest number, as an odd iq
      "2 3\n4 7\n99 1\n12 28\n1 999999\n720 2418",            // odd pairs' sums are not checked
  };
  // A skipped pair takes no slot. All of these layouts must therefore give the same four entries
  // as the layouts without odd iq, with no gap and no count left over.
  for (const char* text : layouts) {
    Reading r(text);
    EXPECT_EQ(r.p.fault, IqListFault::none) << text << r.message();
    EXPECT_EQ(r.list(), four_pairs) << text;
  }
}

// Ascending means not below the iq before, so equal iq are allowed. The reader must not merge
// them: a caller gets one entry for each pair in the text, five here.
TEST(IqListLayout, EqualNeighboursStoredTwice) {
  Reading r("2 3\n2 3\n4 7\n4 7\n4 7\n");
  EXPECT_EQ(r.p.fault, IqListFault::none) << r.message();
  EXPECT_EQ(r.list(), (List{{2, 3}, {2, 3}, {4, 7}, {4, 7}, {4, 7}}));
}

TEST(IqListLayout, LargeValuesWithTheirExactSums) {
  // 2^63 and a 15-digit 53-smooth number near the search's bound.
  const uint64_t big = 9223372036854775808ull;          // sigma = 2^64 - 1
  const uint64_t near_bound = 893888511516000ull;        // 2^5 3^4 5^3 7^2 11 13 17 19 23 53
  // A divisor sum can pass 2^64 even when its number does not, so smooth_sigma hands it back in
  // 128 bits. std::to_string has no overload for that type, hence to_string_u128 below.
  unsigned __int128 s;
  ASSERT_TRUE(smooth_sigma(near_bound, s));
  const std::string text = "2 3\n" + std::to_string(near_bound) + " " + to_string_u128(s) + "\n" +
                           std::to_string(big) + " 18446744073709551615\n";
  // The sum of 2^63 is the largest 64-bit number there is, so this also checks that the reader
  // takes that value and does not report it as too large.
  Reading r(text);
  EXPECT_EQ(r.p.fault, IqListFault::none) << r.message();
  // The cast loses nothing: the sum of near_bound is about 5.3 * 10^15, far below 2^64.
  EXPECT_EQ(r.list(), (List{{2, 3}, {near_bound, static_cast<uint64_t>(s)}, {big, 18446744073709551615ull}}));
}

// One text that must fail, the room given to the list, and the fault and full message expected.
// The capacity matters just for too_many; elsewhere 64 is more than the text can fill.
struct FaultCase {
  const char* text;
  int32_t capacity;
  IqListFault fault;
  const char* message;
};

// Each case read whole and in pieces gives its fault and message, and the reference reading.
template <size_t n>
void expect_faults(const FaultCase (&cases)[n]) {
  for (const auto& c : cases) {
    // One byte at a time puts a break inside every longer token and between a carriage return and
    // its line feed. Three bytes move the breaks to other places. The fault, line and text must
    // not depend on them.
    for (size_t piece : {SIZE_MAX, size_t{1}, size_t{3}}) {
      // The buffer holds one byte more than the longest token allowed, the smallest size used in
      // these tests.
      Reading r(c.text, c.capacity, piece, iq_token_max_length + 1);
      EXPECT_EQ(r.p.fault, c.fault) << c.text;
      EXPECT_EQ(r.message(), c.message) << "pieces of " << piece;
      // The difference is a text, empty when both readings agree, so a failure prints what
      // differs.
      EXPECT_EQ(iq_list_difference(r.p, reference_read_iq_list(c.text, c.capacity)), "") << c.text;
    }
  }
}

TEST(IqListFaults, EachWithItsLineAndText) {
  // Blank lines count towards the line number. Quotes and control bytes are shown as \x escapes,
  // and a wrong sum is quoted as written, so 0008 keeps its zeros. An odd iq is no reference for
  // the order: in 12, 5, 4 the 5 passes and the 4 is held against the 12. It still needs a sum
  // after it, as the lone 13 shows.
  const FaultCase cases[] = {
      {"2 3\n4 x7\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"x7\" is not an unsigned decimal number"},
      {"2 3\n4 7x\n12 28", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"7x\" is not an unsigned decimal number"},
      {"2 3\n+4 7\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"+4\" is not an unsigned decimal number"},
      {"2 3\n-4 7\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"-4\" is not an unsigned decimal number"},
      {"2 3\n4 7.0\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"7.0\" is not an unsigned decimal number"},
      {"2 3\n4\x01 7\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"4\\x01\" is not an unsigned decimal number"},
      {"2 3\n\"4\" 7\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 2: \"\\x224\\x22\" is not an unsigned decimal number"},
      {"2 3 4 7\n\n12 0x1c\n", 64, IqListFault::bad_number, "valdrin: iqs_selk.txt, line 3: \"0x1c\" is not an unsigned decimal number"},
      {"2 3\n18446744073709551616 1\n", 64, IqListFault::too_large,
       "valdrin: iqs_selk.txt, line 2: \"18446744073709551616\" is above 18446744073709551615"},
      {"2 3\n4 99999999999999999999999\n", 64, IqListFault::too_large,
       "valdrin: iqs_selk.txt, line 2: \"99999999999999999999999\" is above 18446744073709551615"},
      {"2 3\n4 7\n12\n", 64, IqListFault::lone_number,
       "valdrin: iqs_selk.txt, line 3: \"12\" has no divisor sum after it: the file ends inside a pair"},
      {"2 3\n4 7\n13", 64, IqListFault::lone_number,
       "valdrin: iqs_selk.txt, line 3: \"13\" has no divisor sum after it: the file ends inside a pair"},
      {"0 0\n2 3\n", 64, IqListFault::not_positive, "valdrin: iqs_selk.txt, line 1: iq \"0\" is not positive"},
      {"2 3\n118 180\n", 64, IqListFault::large_prime, "valdrin: iqs_selk.txt, line 2: iq \"118\" has a prime factor above 53"},
      {"2 3\n\n2000000000000014 3000000000000024\n", 64, IqListFault::large_prime,
       "valdrin: iqs_selk.txt, line 3: iq \"2000000000000014\" has a prime factor above 53"},
      {"2 3\n12 28\n4 7\n", 64, IqListFault::not_ascending,
       "valdrin: iqs_selk.txt, line 3: iq \"4\" is below the iq 12 before it; the list must be ascending"},
      {"2 3\n12 28\n5 6\n4 7\n", 64, IqListFault::not_ascending,
       "valdrin: iqs_selk.txt, line 4: iq \"4\" is below the iq 12 before it; the list must be ascending"},
      {"2 3\n4 8\n", 64, IqListFault::wrong_sum, "valdrin: iqs_selk.txt, line 2: pair (4, 8): the divisor sum of iq 4 is 7, not 8"},
      {"2 3\n4 0008\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 2: pair (4, 0008): the divisor sum of iq 4 is 7, not 0008"},
      // A pair over three lines is blamed on the line of its iq.
      {"2 3\n4\n\n6\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 2: pair (4, 6): the divisor sum of iq 4 is 7, not 6; the pairs no longer line up "
       "with the lines from line 2 on, the first to hold an odd count of numbers"},
      {"2 3\n4 7\n12 28\n", 2, IqListFault::too_many,
       "valdrin: iqs_selk.txt, line 3: iq \"12\" is one pair with an even iq too many: the list holds at most 2"},
      {"", 64, IqListFault::empty,
       "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
      {" \r\n\t\n", 64, IqListFault::empty,
       "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
      {"1 1\n3 4\n", 64, IqListFault::empty,
       "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
  };
  expect_faults(cases);
}

// A stray number shifts every later pair by one: the fault found then names the line of the
// pair it sees, and the first line holding an odd count of numbers, where the shift began.
TEST(IqListFaults, PairsOutOfStepWithTheLinesNameTheFirstOddLine) {
  const FaultCase cases[] = {
      {"8 15\n12 28\n16 31 20\n24 60\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 3: pair (20, 24): the divisor sum of iq 20 is 42, not 24; the pairs no longer "
       "line up with the lines from line 3 on, the first to hold an odd count of numbers"},
      {"8 15\n12\n28 16 31\n20 42\n24 61\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 5: pair (24, 61): the divisor sum of iq 24 is 60, not 61; the pairs no longer "
       "line up with the lines from line 2 on, the first to hold an odd count of numbers"},
      {"8 15\n12 28 16\n31 20\n43 24 60\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 3: pair (20, 43): the divisor sum of iq 20 is 42, not 43; the pairs no longer "
       "line up with the lines from line 2 on, the first to hold an odd count of numbers"},
      {"8 15\n12 28 16\n31 24 60\n4 7\n", 64, IqListFault::not_ascending,
       "valdrin: iqs_selk.txt, line 4: iq \"4\" is below the iq 24 before it; the list must be ascending; the pairs "
       "no longer line up with the lines from line 2 on, the first to hold an odd count of numbers"},
      {"8 15\n12 28 16\n31 x\n", 64, IqListFault::bad_number,
       "valdrin: iqs_selk.txt, line 3: \"x\" is not an unsigned decimal number; the pairs no longer line up with the "
       "lines from line 2 on, the first to hold an odd count of numbers"},
      {"8 15\n12\n28\n118\n180\n", 64, IqListFault::large_prime,
       "valdrin: iqs_selk.txt, line 4: iq \"118\" has a prime factor above 53; the pairs no longer line up with the "
       "lines from line 2 on, the first to hold an odd count of numbers"},
      {"8 15 12\n28 16\n", 64, IqListFault::lone_number,
       "valdrin: iqs_selk.txt, line 2: \"16\" has no divisor sum after it: the file ends inside a pair; the pairs no "
       "longer line up with the lines from line 1 on, the first to hold an odd count of numbers"},
      // The odd line comes after the fault's line, or is the line of the fault alone: not named.
      {"8 15\n12 29\n16 31 20\n", 64, IqListFault::wrong_sum,
       "valdrin: iqs_selk.txt, line 2: pair (12, 29): the divisor sum of iq 12 is 28, not 29"},
      {"8 15\n12 28 16 x\n", 64, IqListFault::bad_number,
       "valdrin: iqs_selk.txt, line 2: \"x\" is not an unsigned decimal number"},
      {"8 15\n12 28\n16\n", 64, IqListFault::lone_number,
       "valdrin: iqs_selk.txt, line 3: \"16\" has no divisor sum after it: the file ends inside a pair"},
  };
  expect_faults(cases);
  // A list that reads well keeps no odd line, whatever its layout.
  Reading one_per_line("2\n3\n4\n7\n");
  EXPECT_EQ(one_per_line.p.fault, IqListFault::none);
  // Lines are numbered from 1, so 0 can stand for no line. Here the first line already holds an
  // odd count, and the field must still be 0 after a good reading.
  EXPECT_EQ(one_per_line.p.fault_odd_line, 0);
}

TEST(IqListFaults, AnOverLongTokenIsRefusedWhateverTheBuffer) {
  // Leading zeros lengthen a token without changing its value, so the two readings below differ in
  // length alone: both tokens are worth 4.
  const std::string zeros(iq_token_max_length, '0');
  Reading fits("2 3\n" + zeros + "4 7\n");  // 257 characters of a valid number
  EXPECT_EQ(fits.p.fault, IqListFault::bad_number);
  Reading just("2 3\n" + zeros.substr(1) + "4 7\n");  // 256: still a number
  EXPECT_EQ(just.p.fault, IqListFault::none) << just.message();
  EXPECT_EQ(just.list(), (List{{2, 3}, {4, 7}}));
  // The run of nines is longer than even the default buffer. Its length is judged before its
  // value: the fault is bad_number, where a shorter number above the 64-bit range gives too_large.
  const std::string huge = "2 3\n4 7\n" + std::string(100000, '9') + " 1\n";
  for (size_t piece : {SIZE_MAX, size_t{1000}}) {
    Reading r(huge, 64, piece, iq_token_max_length + 1);
    EXPECT_EQ(r.p.fault, IqListFault::bad_number);
    // The message quotes the first 40 characters and then dots, so a huge token cannot flood it.
    EXPECT_EQ(r.message(), "valdrin: iqs_selk.txt, line 3: \"" + std::string(40, '9') + "...\" is not an unsigned decimal number");
  }
}

TEST(IqListFile, ReadFromDiskAndSystemFaults) {
  TempDir dir;
  write_file(dir.path / "list.txt", "2 3\r\n4 7\r\n");
  // The parse holds plain pointers into these vectors, so they must outlive every use of it, and
  // the capacity set below must not exceed their size.
  std::vector<uint64_t> values(8), sums(8);
  // Each call starts from a fresh parse but writes into the same two arrays. The values of the
  // good file are therefore checked before the next file is read.
  auto read = [&](const std::filesystem::path& path) {
    IqListParse p;
    p.values = values.data();
    p.sums = sums.data();
    p.capacity = 8;
    iq_list_read_file(p, path.c_str());
    return p;
  };
  IqListParse ok = read(dir.path / "list.txt");
  EXPECT_EQ(ok.fault, IqListFault::none);
  EXPECT_EQ(ok.count, 2);
  EXPECT_EQ(values[1], 4u);
  EXPECT_EQ(sums[1], 7u);

  IqListParse missing = read(dir.path / "none.txt");
  // The message carries the name passed here, not the path that was opened, followed by the
  // system's own text for the error.
  EXPECT_EQ(iq_list_fault_message(missing, "iqs_selk.txt"),
            "valdrin: cannot open the iq list file iqs_selk.txt: No such file or directory");
  // On Linux a directory can be opened for reading and fails at the first read. This reaches the
  // read fault, where the absent file reaches the open fault.
  std::filesystem::create_directory(dir.path / "dir.txt");
  IqListParse directory = read(dir.path / "dir.txt");
  EXPECT_EQ(iq_list_fault_message(directory, "iqs_selk.txt"), "valdrin: cannot read the iq list file iqs_selk.txt: Is a directory");
}

// Random 53-smooth numbers from 1 to 2^64 - 1, leaning to large ones.
std::vector<uint64_t> random_smooth(std::mt19937_64& rng, size_t n, unsigned __int128 bound) {
  static const uint64_t small_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  std::vector<uint64_t> out;
  while (out.size() < n) {
    // 128 bits keep the trial product below exact: v stays within 64 bits and p is at most 53, so
    // v * p is below 2^70 and cannot wrap before it is compared with the bound.
    unsigned __int128 v = 1;
    for (int tries = 0; tries < 200; ++tries) {
      // Half of the draws come from 2, 3, 5 and 7 alone, which gives high powers of the small
      // primes. The other half use all sixteen.
      const uint64_t p = small_primes[rng() % (rng() % 2 ? 4 : 16)];
      // A prime that does not fit is passed over without ending the loop, since a smaller one may
      // still fit. With bound 1000 and v = 400, 3 is refused but 2 gives 800, after which nothing
      // fits. This is what drives the results towards the bound.
      if (v * p > bound) continue;
      v *= p;
    }
    out.push_back(static_cast<uint64_t>(v));
  }
  return out;
}

TEST(IqListSigma, AgreesWithPari) {
  std::mt19937_64 rng(53);
  std::vector<uint64_t> ns = random_smooth(rng, 3000, UINT64_MAX);
  // Edge values that random draws may miss: 1 with no prime factor at all, the smallest and the
  // largest prime allowed, the highest power of two in 64 bits, and the number near the bound.
  for (uint64_t n : {1ull, 2ull, 53ull, 9223372036854775808ull, 893888511516000ull}) ns.push_back(n);
  const std::vector<u128> pari = pari_sigma(ns);
  // The loop below indexes both vectors together, so a short answer from PARI must stop the test
  // here.
  ASSERT_EQ(pari.size(), ns.size());
  size_t above_64_bits = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    unsigned __int128 s;
    ASSERT_TRUE(smooth_sigma(ns[i], s)) << ns[i];
    EXPECT_EQ(to_string_u128(s), to_string_u128(pari[i])) << ns[i];
    above_64_bits += s > UINT64_MAX;
  }
  EXPECT_GT(above_64_bits, 100u);  // the 128-bit product is exercised
}

TEST(IqListSigma, RefusesEveryPrimeFactorAbove53) {
  std::mt19937_64 rng(59);
  // The bound leaves room for the largest cofactor, 1000003, so no product below wraps round. A
  // wrapped product could be any number, even a smooth one.
  std::vector<uint64_t> smooth = random_smooth(rng, 2000, UINT64_MAX / 1000003);
  std::vector<uint64_t> ns;
  // 59 is the first prime above 53. 3481 is 59 squared and 127 * 131 has two large primes, so a
  // remainder that is not itself prime must be refused too.
  const uint64_t cofactors[] = {59, 61, 67, 3481, 1000003, 127 * 131};
  for (size_t i = 0; i < smooth.size(); ++i) ns.push_back(smooth[i] * cofactors[i % 6]);
  std::string script = "v = [";
  for (size_t i = 0; i < ns.size(); ++i) {
    if (i > 0) script += ',';
    script += std::to_string(ns[i]);
  }
  // For each number, PARI prints 1 if the largest prime in the first column of its factorisation
  // is above 53.
  script += "]; for(i = 1, #v, print(vecmax(factor(v[i])[,1]) > 53))";
  const std::vector<std::string> pari = gp_run(script);
  ASSERT_EQ(pari.size(), ns.size());
  for (size_t i = 0; i < ns.size(); ++i) {
    unsigned __int128 s;
    // This confirms the input before the check that counts: PARI must agree that the number has a
    // large prime factor, or the refusal below would prove nothing.
    ASSERT_EQ(pari[i], "1") << ns[i];
    EXPECT_FALSE(smooth_sigma(ns[i], s)) << ns[i];
  }
}

// Random list texts: mostly valid ascending pairs, with odd pairs, equal neighbours, mixed white
// space, and now and then one flaw of every kind the reader checks.
std::string random_list_text(std::mt19937_64& rng) {
  static const char* blanks[] = {" ", "\n", "\r\n", "\t", "  ", "\n\n", "\v", "\f", " \r\n"};
  // Some flaws are valid numbers, such as the long 1 with leading zeros. They do harm by their
  // place: one more number puts all later pairs out of step. The draw below uses the length of
  // this array, 11, and that of blanks, 9, as literals.
  static const char* flaws[] = {"x", "-", "+", "18446744073709551616", "99999999999999999999", "0",
                                "118", "1.5", "\x80", "00000000000000000000000000001", "18446744073709551615"};
  // For a 53-smooth n the divisor sum is below n times the product of p / (p - 1) over the sixteen
  // primes, about 7.35. With n at most UINT64_MAX / 8 it therefore fits in 64 bits.
  static const uint64_t bounds[] = {1000, 1000000, 1000000000, 1000000000000, 1000000000000000, UINT64_MAX / 8};
  std::vector<uint64_t> iqs = random_smooth(rng, 1 + rng() % 30, bounds[rng() % 6]);
  std::sort(iqs.begin(), iqs.end());
  std::string text;
  auto blank = [&] { text += blanks[rng() % 9]; };
  if (rng() % 4 == 0) blank();
  for (uint64_t iq : iqs) {
    if (rng() % 8 == 0) {  // an odd pair, skipped whatever its sum
      text += std::to_string(2 * (rng() % 1000000) + 1);
      blank();
      text += std::to_string(rng() % 1000);
      blank();
    }
    // iq is a copy, so the swap writes the value of another slot now and leaves the current value
    // in that slot. From 4, 12, 720, swapping the 4 with the last slot writes 720, 12, 4, which is
    // out of order. The vector keeps its size, so the loop over it stays valid.
    if (rng() % 8 == 0) std::swap(iq, iqs[rng() % iqs.size()]);  // order and parity faults
    unsigned __int128 s;
    const bool smooth = iq != 0 && smooth_sigma(iq, s);
    std::string sum = smooth && s <= UINT64_MAX ? to_string_u128(s) : "1";
    if (rng() % 12 == 0) sum = std::to_string(rng() % 1000);
    text += std::to_string(iq);
    blank();
    // The flaw goes between an iq and its sum, so it is read as the sum if the pairs were in step
    // until here, and the true sum then becomes the next iq.
    if (rng() % 15 == 0) {
      text += flaws[rng() % 11];
      blank();
    }
    text += sum;
    blank();
  }
  // The text ends in white space here, so this is a number of its own. It is left alone at the end
  // if the count before it was even, and completes a pair if it was odd.
  if (rng() % 10 == 0) text += std::to_string(rng() % 100);
  return text;
}

TEST(IqListReference, RandomTextsReadAlikeInPiecesAndByTheReference) {
  std::mt19937_64 rng(2718);
  // Indexed by the numeric value of the fault, so each value of IqListFault that the reference can
  // return must stay below 16.
  int faults_seen[16] = {};
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_list_text(rng);
    // One text in four gets room for just 1 to 30 pairs, which is what makes too_many reachable.
    // The same capacity goes to the reference and to both readings, or their outcomes could not be
    // compared.
    const int32_t capacity = rng() % 4 == 0 ? 1 + static_cast<int32_t>(rng() % 30) : 64;
    const IqListReference ref = reference_read_iq_list(text, capacity);
    ++faults_seen[static_cast<int>(ref.fault)];
    Reading whole(text, capacity);
    EXPECT_EQ(iq_list_difference(whole.p, ref), "") << text;
    const size_t piece = 1 + rng() % 40;
    // Piece and buffer sizes both vary, so tokens get cut at changing places. The buffer still
    // never drops below the longest token plus one byte.
    Reading pieces(text, capacity, piece, iq_token_max_length + 1 + rng() % 64);
    EXPECT_EQ(iq_list_difference(pieces.p, ref), "") << text;
  }
  // The random texts reach every outcome that plain text can give.
  for (IqListFault f : {IqListFault::none, IqListFault::bad_number, IqListFault::too_large, IqListFault::lone_number,
                        IqListFault::not_positive, IqListFault::large_prime, IqListFault::not_ascending,
                        IqListFault::wrong_sum, IqListFault::too_many}) {
    // Without this check, a change to the generator could stop producing some fault, and the
    // comparisons above would go on passing without ever testing it.
    EXPECT_GT(faults_seen[static_cast<int>(f)], 0) << "outcome " << static_cast<int>(f) << " never met";
  }
}

}  // namespace
