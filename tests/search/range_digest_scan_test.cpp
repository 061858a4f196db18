// The digests of real ranges: the same on the plain path, the serial fast follower and the
// lanes, with the window and pair counts of an enumeration of its own; a wrong sigma(q) in the
// window and a wrong divisor sum of a followed term both change the digest, and valdrin-digest
// compare then fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/sieving_primes.hpp"
#include "search/scan.hpp"
#include "search/window.hpp"
#include "search_support.hpp"
#include "support/temp_dir.hpp"

namespace {

// iq 64 with q of range 9751890 gives the amicable pair 624121010473024, 634027693178816.
const std::vector<std::pair<uint64_t, uint64_t>> small_list = {{8, 15}, {50, 93}, {64, 127}};
constexpr uint64_t ranges[] = {9751890, 15000000};

class RealRangeDigest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prepare_tables();
    sieving = std::make_unique<SievingPrimes>(static_cast<uint32_t>(sieving_bound_for_range(ranges[1])));
  }
  void SetUp() override { set_iq_list(small_list); }

  static SearchConfig config(SearchPath path, bool lanes, int32_t step_limit = 1024) {
    SearchConfig c = config_of(path, lanes, step_limit);
    c.sieving_primes = sieving.get();
    return c;
  }

  // The digest of range a scanned as c says, with sigma(q) of the live entry number
  // wrong_entry (when >= 0) off by 2.
  static DigestCounts digest_of(uint64_t a, const SearchConfig& c, int wrong_entry = -1) {
    auto w = std::make_unique<Window>();
    sieve_range_window(*w, range_start(a), c);
    for (int32_t i = 0, live = 0; i < window_size && wrong_entry >= 0; ++i) {
      if (w->window_rest[i] != 0 && live++ == wrong_entry) w->window_sigma[i] += 2;
    }
    RangeOutput out;
    scan_window(*w, c, out);
    return out.digest;
  }

  static std::unique_ptr<SievingPrimes> sieving;
};
std::unique_ptr<SievingPrimes> RealRangeDigest::sieving;

// q of the range without a prime factor up to 53, and the pairs with 10^14 < iq * q <= 10^15,
// counted by trial division here.
void expect_window_counts(uint64_t a, const DigestCounts& d) {
  const uint64_t small_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  uint64_t kept = 0, pairs = 0;
  for (uint64_t q = range_start(a); q < range_start(a) + window_size; ++q) {
    bool rough = true;
    for (const uint64_t p : small_primes) rough = rough && q % p != 0;
    if (!rough) continue;
    ++kept;
    for (const auto& [iq, sigma] : small_list) pairs += iq * q > 100000000000000ULL && iq * q <= 1000000000000000ULL;
  }
  EXPECT_EQ(d.q_kept, kept);
  EXPECT_EQ(d.pairs, pairs);
}

TEST_F(RealRangeDigest, SameOnEveryPathAndCountedRight) {
  for (const uint64_t a : ranges) {
    for (const int32_t limit : {1024, 16}) {
      SCOPED_TRACE("range " + std::to_string(a) + ", step limit " + std::to_string(limit));
      const DigestCounts plain = digest_of(a, config(SearchPath::plain, false, limit));
      EXPECT_EQ(digest_of(a, config(SearchPath::fast, false, limit)), plain);
      EXPECT_EQ(digest_of(a, config(SearchPath::fast, true, limit)), plain);
      expect_window_counts(a, plain);
      EXPECT_GT(plain.terms, plain.followed);
      if (a == 9751890 && limit == 1024) {
        EXPECT_EQ(plain.cycles, 1u);
      }
      if (limit == 16) {
        EXPECT_GT(plain.too_long, 0u);
      }
    }
  }
}

// valdrin-digest compare on two files of one digest line each, range 7 with counts a and b.
ProcessResult compare_digests(const DigestCounts& a, const DigestCounts& b) {
  TempDir dir;
  RangeDigest d{.range = 7, .digits = 15, .iq_list = {3, 0x0123456789abcdefULL}, .counts = a, .slice = {}, .version = {}, .kernels = {}};
  write_file(dir.path / "a.txt", digest_line(d) + "\n");
  d.counts = b;
  write_file(dir.path / "b.txt", digest_line(d) + "\n");
  return run_process({VALDRIN_DIGEST_BINARY, "compare", "a.txt", "b.txt"}, dir.path);
}

TEST_F(RealRangeDigest, WrongSigmaOfQInTheWindowChangesIt) {
  const SearchConfig lanes = config(SearchPath::fast, true);
  const DigestCounts sound = digest_of(ranges[0], lanes);
  for (const int entry : {0, 70000}) {
    const DigestCounts faulty = digest_of(ranges[0], lanes, entry);
    EXPECT_NE(faulty.checksum, sound.checksum) << "entry " << entry;
    const ProcessResult r = compare_digests(sound, faulty);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("range 7: a.txt line 1 and b.txt line 1 differ in"), std::string::npos) << r.out;
  }
}

// The pair (200000000000002, 661262350986526): its sequence keeps 27 terms in (10^10, t).
TEST_F(RealRangeDigest, WrongDivisorSumOfAFollowedTermChangesIt) {
  constexpr uint64_t n = 200000000000002ULL, t = 661262350986526ULL;
  const DigitClass bounds = digit_class(15);
  const auto follow = [&](int wrong_call) {
    RangeOutput out;
    out.digest.pairs = out.digest.t_at_least_n = 1;  // the pair itself
    int call = 0;
    const auto next_term = [&](uint64_t u, uint64_t) { return sigma_trial(u) + (call++ == wrong_call ? 2 : 0) - u; };
    follow_walk(n, t, sigma_trial(t) - t, bounds, next_term, out, nullptr);
    return out.digest;
  };
  const DigestCounts sound = follow(-1);
  EXPECT_EQ(sound.terms, 27u);
  for (const int wrong_call : {0, 12, 25}) {
    const DigestCounts faulty = follow(wrong_call);
    EXPECT_NE(faulty, sound) << "divisor sum number " << wrong_call;
    const ProcessResult r = compare_digests(sound, faulty);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("checksum"), std::string::npos) << r.out;
  }
}

}  // namespace
