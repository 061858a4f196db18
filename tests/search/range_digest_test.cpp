// The digest line of a range: its exact text, read back field for field, every damaged form
// refused with the reason, and the mix under the checksum.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

#include "search/range_digest.hpp"

namespace {

RangeDigest sample() {
  RangeDigest d;
  d.range = 9751890;
  d.digits = 15;
  d.iq_list = {7047204, 0x89abcdef01234567ULL};
  d.counts = {.q_kept = 220125, .pairs = 9876543210, .t_at_least_n = 4321, .followed = 17, .terms = 53,
              .cycles = 1, .too_long = 2, .checksum = 0x00fedcba98765432ULL};
  return d;
}

const std::string sample_text =
    "range 9751890 class 15 list 7047204 89abcdef01234567 q 220125 pairs 9876543210 t_ge_n 4321 "
    "followed 17 terms 53 cycles 1 too_long 2 checksum 00fedcba98765432";

TEST(DigestLine, TextAndReadBack) {
  EXPECT_EQ(digest_line(sample()), sample_text);
  RangeDigest d;
  std::string fault;
  ASSERT_TRUE(parse_digest_line(sample_text, d, fault)) << fault;
  EXPECT_EQ(d, sample());
  // The extremes of every field survive the round trip.
  RangeDigest big = sample();
  big.range = UINT64_MAX;
  big.digits = 18;
  big.iq_list = {INT64_MAX, UINT64_MAX};
  big.counts = {UINT64_MAX / 2, UINT64_MAX, UINT64_MAX / 2, 0, 0, 0, 0, UINT64_MAX};
  ASSERT_TRUE(parse_digest_line(digest_line(big), d, fault)) << fault;
  EXPECT_EQ(d, big);
}

struct Damaged {
  const char* name;
  std::string from, to;  // sample_text with from replaced by to
  const char* fault;     // a part of the reason given
};

void PrintTo(const Damaged& c, std::ostream* os) { *os << c.name; }

class DamagedDigestLine : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedDigestLine, IsRefusedWithItsReason) {
  const Damaged& c = GetParam();
  std::string text = sample_text;
  const size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, c.from.size(), c.to);
  RangeDigest d = sample();
  d.range = 1;
  std::string fault;
  EXPECT_FALSE(parse_digest_line(text, d, fault)) << text;
  EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  EXPECT_EQ(d.range, 1u) << "a refused line leaves the digest as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDigestLine,
    testing::Values(Damaged{"empty", sample_text, "", "ends early"},
                    Damaged{"cut_short", " 00fedcba98765432", "", "no value after \"checksum\""},
                    Damaged{"checksum_cut", "00fedcba98765432", "00fedcba9876543", "16 hex digits"},
                    Damaged{"checksum_upper_case", "00fedcba98765432", "00FEDCBA98765432", "16 hex digits"},
                    Damaged{"list_checksum_short", "89abcdef01234567", "89abcdef", "16 hex digits"},
                    Damaged{"key_renamed", "terms", "steps", "\"terms\" expected"},
                    Damaged{"fields_swapped", "cycles 1 too_long 2", "too_long 2 cycles 1", "\"cycles\" expected"},
                    Damaged{"sign", "q 220125", "q +220125", "not a valid q"},
                    Damaged{"leading_zero", "q 220125", "q 0220125", "not a valid q"},
                    Damaged{"too_large", "pairs 9876543210", "pairs 18446744073709551616", "not a valid pairs"},
                    Damaged{"class_0", "class 15", "class 0", "not from 1 to 18"},
                    Damaged{"class_19", "class 15", "class 19", "not from 1 to 18"},
                    Damaged{"two_blanks", "q 220125", "q  220125", "two blanks"},
                    Damaged{"trailing_blank", "00fedcba98765432", "00fedcba98765432 ", "blank at the end"},
                    Damaged{"trailing_text", "00fedcba98765432", "00fedcba98765432 x", "text after"},
                    Damaged{"carriage_return", "00fedcba98765432", "00fedcba98765432\r", "16 hex digits"},
                    Damaged{"more_followed_than_t", "t_ge_n 4321", "t_ge_n 16", "followed exceeds t_ge_n"},
                    Damaged{"more_t_than_pairs", "pairs 9876543210", "pairs 4320", "t_ge_n exceeds pairs"},
                    Damaged{"fewer_terms_than_followed", "terms 53", "terms 16", "followed exceeds terms"},
                    Damaged{"more_ends_than_followed", "too_long 2", "too_long 17", "cycles and too_long exceed"}),
    [](const testing::TestParamInfo<Damaged>& i) { return std::string(i.param.name); });

TEST(DigestCounts, PartsAddUpToTheWhole) {
  DigestCounts whole, a, b;
  for (uint64_t v = 1; v <= 10; ++v) {
    digest_value(whole, 7, v);
    digest_value(v % 2 ? a : b, 7, v);
  }
  whole.terms = a.terms = 10;
  a += b;
  EXPECT_EQ(a, whole);
}

// A change of one bit of the value, or of n, flips about half the checksum's bits: the mix is
// no simple function of its inputs that a pair of faults could cancel in a sum.
TEST(DigestMix, OneChangedBitFlipsHalfTheBits) {
  std::mt19937_64 rng(16);
  int flipped = 0, trials = 0;
  for (int k = 0; k < 2000; ++k) {
    const uint64_t n = rng() % 1000000000000000ULL, v = rng() % 1000000000000000ULL;
    const int bit = static_cast<int>(rng() % 50);
    flipped += std::popcount(digest_mix(n, v) ^ digest_mix(n, v ^ (uint64_t{1} << bit)));
    flipped += std::popcount(digest_mix(n, v) ^ digest_mix(n ^ (uint64_t{1} << bit), v));
    trials += 2;
  }
  EXPECT_NEAR(static_cast<double>(flipped) / trials, 32.0, 1.0);
}

}  // namespace
