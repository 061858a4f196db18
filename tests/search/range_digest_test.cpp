// The digest line of a range: its exact text, read back field for field, every damaged form
// refused with the reason, and the mix under the checksum.
#include <gtest/gtest.h>

#include <bit>
#include <map>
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
  big.digits = 17;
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
                    Damaged{"class_0", "class 15", "class 0", "not from 6 to 17"},
                    Damaged{"class_5", "class 15", "class 5", "not from 6 to 17"},
                    Damaged{"class_18", "class 15", "class 18", "not from 6 to 17"},
                    Damaged{"class_19", "class 15", "class 19", "not from 6 to 17"},
                    Damaged{"two_blanks", "q 220125", "q  220125", "two blanks"},
                    Damaged{"trailing_blank", "00fedcba98765432", "00fedcba98765432 ", "blank at the end"},
                    Damaged{"trailing_text", "00fedcba98765432", "00fedcba98765432 x", "text after"},
                    Damaged{"carriage_return", "00fedcba98765432", "00fedcba98765432\r", "16 hex digits"},
                    Damaged{"more_followed_than_t", "t_ge_n 4321", "t_ge_n 16", "followed exceeds t_ge_n"},
                    Damaged{"more_t_than_pairs", "pairs 9876543210", "pairs 4320", "t_ge_n exceeds pairs"},
                    Damaged{"fewer_terms_than_followed", "terms 53", "terms 16", "followed exceeds terms"},
                    Damaged{"more_ends_than_followed", "too_long 2", "too_long 17", "cycles and too_long exceed"}),
    [](const testing::TestParamInfo<Damaged>& i) { return std::string(i.param.name); });

// How the line grows, on a table of two named fields kept beside the digest by its range: a line
// of the first format reads with both at their defaults, a field at its default is not written,
// the fields read by key in any order, and an unknown, repeated or invalid one refuses the line.
std::map<uint64_t, std::string> slice_of, build_of;

const DigestNamedField grown_fields[] = {
    {"slice", DigestFieldRole::work, [](const RangeDigest& d) { return slice_of.count(d.range) ? slice_of[d.range] : ""; },
     [](std::string_view v, RangeDigest& d, std::string& fault) {
       if (v.find('/') == std::string_view::npos) return (fault = "no /", false);
       slice_of[d.range] = v;
       return true;
     }},
    {"build", DigestFieldRole::note, [](const RangeDigest& d) { return build_of.count(d.range) ? build_of[d.range] : ""; },
     [](std::string_view v, RangeDigest& d, std::string&) {
       build_of[d.range] = v;
       return true;
     }}};

TEST(DigestLine, GrowsByNamedFieldsAndReadsTheFirstFormat) {
  slice_of.clear();
  build_of.clear();
  RangeDigest d;
  std::string fault;
  ASSERT_TRUE(parse_digest_line(sample_text, grown_fields, d, fault)) << fault;
  EXPECT_EQ(d, sample());
  EXPECT_TRUE(slice_of.empty() && build_of.empty());
  EXPECT_EQ(digest_line(sample(), grown_fields), sample_text);
  EXPECT_EQ(digest_field_text(sample(), DigestFieldRole::work, grown_fields), "");

  ASSERT_TRUE(parse_digest_line(sample_text + " build 1.2-avx2 slice 3/8", grown_fields, d, fault)) << fault;
  EXPECT_EQ(d, sample());
  EXPECT_EQ(slice_of[sample().range], "3/8");
  EXPECT_EQ(build_of[sample().range], "1.2-avx2");
  EXPECT_EQ(digest_line(sample(), grown_fields), sample_text + " slice 3/8 build 1.2-avx2");
  EXPECT_EQ(digest_field_text(sample(), DigestFieldRole::work, grown_fields), "slice 3/8");
  EXPECT_EQ(digest_field_text(sample(), DigestFieldRole::note, grown_fields), "build 1.2-avx2");

  const std::pair<std::string, std::string> refused[] = {
      {" slice 3/8 slice 4/8", "the field \"slice\" twice"},
      {" slice 3", "\"3\" is not a valid slice: no /"},
      {" slice", "no value after \"slice\""},
      {" slice 3/8 ", "a blank at the end"},
      {" kernels avx2", "\"kernels\" is no field this program knows"}};
  for (const auto& [tail, why] : refused) {
    EXPECT_FALSE(parse_digest_line(sample_text + tail, grown_fields, d, fault)) << tail;
    EXPECT_NE(fault.find(why), std::string::npos) << tail << ": " << fault;
  }
  // This program's own reader refuses what its table lacks, and writes the first format where
  // every named field holds its default.
  EXPECT_FALSE(parse_digest_line(sample_text + " no_such_field 1", d, fault));
  EXPECT_EQ(digest_line(sample()), sample_text);
}

// The notes of this program's lines: the version and the kernels after the core, in either
// order when read, never part of the work; a line without them reads with both empty.
TEST(DigestLine, VersionAndKernelsNotes) {
  RangeDigest noted = sample();
  noted.version = "1.0";
  noted.kernels = "avx2";
  EXPECT_EQ(digest_line(noted), sample_text + " version 1.0 kernels avx2");
  EXPECT_EQ(digest_field_text(noted, DigestFieldRole::note), "version 1.0 kernels avx2");
  EXPECT_EQ(digest_field_text(noted, DigestFieldRole::work), "");
  RangeDigest d;
  std::string fault;
  for (const std::string& tail : {std::string(" version 1.0 kernels avx2"), std::string(" kernels avx2 version 1.0")}) {
    ASSERT_TRUE(parse_digest_line(sample_text + tail, d, fault)) << tail << ": " << fault;
    EXPECT_EQ(d, noted) << tail;
  }
  ASSERT_TRUE(parse_digest_line(sample_text + " kernels plain", d, fault)) << fault;
  EXPECT_EQ(d.kernels, "plain");
  EXPECT_EQ(d.version, "");
  ASSERT_TRUE(parse_digest_line(sample_text, d, fault)) << fault;
  EXPECT_EQ(d, sample());
  const std::pair<std::string, std::string> refused[] = {
      {" kernels avx/2", "\"avx/2\" is not a valid kernels"},
      {" version " + std::string(41, '1'), "longer than 40 characters"},
      {" kernels avx2 kernels scalar", "the field \"kernels\" twice"},
      {" version", "no value after \"version\""}};
  for (const auto& [tail, why] : refused) {
    EXPECT_FALSE(parse_digest_line(sample_text + tail, d, fault)) << tail;
    EXPECT_NE(fault.find(why), std::string::npos) << tail << ": " << fault;
  }
}

// The slice of a --slice run: written after the core as "slice first-end", read back; a whole
// range's line has none, and a slice that is no slice refuses the line.
TEST(DigestLine, SliceField) {
  RangeDigest d = sample();
  d.slice = {2500, 10000};
  const std::string text = digest_line(d);
  EXPECT_EQ(text, sample_text + " slice 2500-10000");
  RangeDigest back;
  std::string fault;
  ASSERT_TRUE(parse_digest_line(text, back, fault)) << fault;
  EXPECT_EQ(back, d);
  EXPECT_EQ(back.slice, (RangeSlice{2500, 10000}));
  for (const char* bad : {" slice 5-5", " slice 10-3", " slice 0-10001", " slice 01-5", " slice 3", " slice -1-4"}) {
    EXPECT_FALSE(parse_digest_line(sample_text + bad, back, fault)) << bad;
    EXPECT_NE(fault.find("slice"), std::string::npos) << fault;
  }
}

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
