// The full iq list as valdrin-iqlist writes it by default (7,047,204 entries), and the
// exhaustive completeness check up to 10^9. Both take seconds in a release build.
#include <gtest/gtest.h>

#include "iqlist_check.hpp"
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

TEST(IqListFull, NoCandidateLostUpTo10To9) {
  constexpr uint64_t limit = 1000000000;
  const completeness_report report = check_completeness(limit, iqs_of(run_iqlist_program(limit)));
  EXPECT_EQ(report.missed, 0U) << report.missed << " lost, the first "
                               << (report.first_missed.empty() ? 0 : report.first_missed.front());
  EXPECT_GT(report.abundant, limit / 5);
}

}  // namespace
