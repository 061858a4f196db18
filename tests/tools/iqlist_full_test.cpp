// The full iq list as valdrin-iqlist writes it by default (7,047,204 entries), and the
// exhaustive completeness check up to 10^9. Both take seconds in a release build.
#include <gtest/gtest.h>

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

  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(list[i].iq % 2, 0U) << list[i].iq;
    ASSERT_EQ(smooth_part(list[i].iq), list[i].iq);
    ASSERT_LE(list[i].iq, 1000000000000000ULL);
    if (i > 0) {
      ASSERT_LT(list[i - 1].iq, list[i].iq) << "line " << i + 1;
    }
  }

  // sigma of 10^4 entries spread over the list, the last one included, by PARI.
  std::vector<uint64_t> sample;
  std::vector<uint64_t> expected;
  for (size_t k = 0; k < 10000; ++k) {
    const size_t i = k * (list.size() - 1) / 9999;
    sample.push_back(list[i].iq);
    expected.push_back(list[i].sigma);
  }
  const std::vector<u128> pari = pari_sigma(sample);
  ASSERT_EQ(pari.size(), sample.size());
  for (size_t k = 0; k < sample.size(); ++k) ASSERT_EQ(pari[k], u128{expected[k]}) << "iq " << sample[k];
}

TEST(IqListFull, NoCandidateLostUpTo10To9) {
  constexpr uint64_t limit = 1000000000;
  const completeness_report report = check_completeness(limit, iqs_of(run_iqlist_program(limit)));
  EXPECT_EQ(report.missed, 0U) << report.missed << " lost, the first "
                               << (report.first_missed.empty() ? 0 : report.first_missed.front());
  EXPECT_GT(report.abundant, limit / 5);
}

}  // namespace
