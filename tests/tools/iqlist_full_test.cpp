// The full iq list as valdrin-iqlist writes it by default (7,047,204 entries), the list of the
// largest class (10^17), and the exhaustive completeness check up to 10^9. Each takes seconds in
// a release build.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "iqlist_check.hpp"
#include "support/pari_oracle.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(IqListFull, CountFirstEntriesShapeAndSigmas) {
  TempDir dir;
  const ProcessResult r = run_process({VALDRIN_IQLIST_BINARY}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<iq_pair> list = parse_iq_list(read_file(dir.path / "iqs_selk.txt"));
  ASSERT_EQ(list.size(), 7047204U);

  // The smallest entries with their divisor sums worked out by hand.
  const iq_pair first[] = {{8, 15}, {12, 28}, {16, 31}, {18, 39}, {20, 42}, {32, 63}, {36, 91}, {40, 90}};
  for (size_t i = 0; i < std::size(first); ++i) {
    EXPECT_EQ(list[i].iq, first[i].iq) << "line " << i + 1;
    EXPECT_EQ(list[i].sigma, first[i].sigma) << "line " << i + 1;
  }

  expect_sorted_smooth_and_true_sigmas(list, 1000000000000000ULL);
}

// The list of the largest class, 10^17: its shape and sigmas (PARI), and both rules evaluated by
// PARI in exact integers for random even 53-smooth numbers near the top, kept or not.
TEST(IqListFull, TopClassSigmasAndRulesByPari) {
  constexpr uint64_t limit = iq_list_max_limit;
  const std::vector<iq_pair> list = generate_iq_list(limit);
  expect_sorted_smooth_and_true_sigmas(list, limit);
  const std::vector<uint64_t> iqs = iqs_of(list);

  std::mt19937_64 rng(17);
  std::vector<uint64_t> sample;
  while (sample.size() < 3000) {
    uint64_t x = 2;
    while (true) {
      const uint64_t p = iq_primes[rng() % iq_prime_count];
      if (x > limit / p) break;
      x *= p;
    }
    sample.push_back(x);
  }
  std::string script =
      "rule(iq, L) = {my(X = L \\ iq, P = 1, Q = 1, p = 59, s = sigma(iq), g = gcd(iq, s));"
      " while(P * p <= X, P *= p; Q *= p - 1; p = nextprime(p + 1));"
      " (s * P >= 2 * iq * Q) && (sigma(g) < 2 * g)}\n";
  for (const uint64_t x : sample) script += "print(rule(" + std::to_string(x) + ", " + std::to_string(limit) + "))\n";
  const std::vector<std::string> kept = gp_run(script);
  ASSERT_EQ(kept.size(), sample.size());
  size_t listed = 0;
  for (size_t i = 0; i < sample.size(); ++i) {
    const bool in_list = std::binary_search(iqs.begin(), iqs.end(), sample[i]);
    listed += in_list;
    EXPECT_EQ(in_list, kept[i] == "1") << "iq " << sample[i];
  }
  EXPECT_GT(listed, 0U);
  EXPECT_LT(listed, sample.size());
}

TEST(IqListFull, NoCandidateLostUpTo10To9) {
  constexpr uint64_t limit = 1000000000;
  const completeness_report report = check_completeness(limit, iqs_of(run_iqlist_program(limit)));
  EXPECT_EQ(report.missed, 0U) << report.missed << " lost, the first "
                               << (report.first_missed.empty() ? 0 : report.first_missed.front());
  EXPECT_GT(report.abundant, limit / 5);
}

}  // namespace
