// Tests of the cycle report: the members recomputed from the first, checked against PARI's
// sequence, console line before cycles-file line, and the count kept in the range's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resume_checks.hpp"
#include "search/cycle_report.hpp"
#include "search_support.hpp"
#include "support/pari_oracle.hpp"

namespace {

// The aliquot sequence from first up to, not including, the first later term equal to stop, by PARI.
std::vector<std::string> pari_sequence(uint64_t first, uint64_t stop) {
  const std::string script = "x = " + std::to_string(first) + "; print(x); x = sigma(x) - x; while(x != " +
                             std::to_string(stop) + ", print(x); x = sigma(x) - x)";
  return gp_run(script);
}

class CycleReport : public ::testing::TestWithParam<std::pair<uint64_t, uint64_t>> {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_P(CycleReport, WritesTheMembersToBothStreamsConsoleFirst) {
  const auto [first, stop] = GetParam();
  RangeOutput out;
  report_cycle(first, stop, out);
  std::vector<std::string> want = {"New cycle found!!"};
  for (const auto& line : pari_sequence(first, stop)) want.push_back(line);
  ASSERT_EQ(out.lines.size(), 2 * want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(out.lines[2 * k], std::make_pair(Stream::console, want[k]));
    EXPECT_EQ(out.lines[2 * k + 1], std::make_pair(Stream::cycles, want[k]));
  }
  EXPECT_EQ(out.cycles, 1);  // the run control adds the range's count to the run's when it writes the range
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, CycleReport,
    ::testing::Values(std::make_pair(28ULL, 28ULL),                            // a perfect number: one member
                      std::make_pair(220ULL, 220ULL),                          // amicable
                      std::make_pair(12496ULL, 12496ULL),                      // five members
                      std::make_pair(12496ULL, 14264ULL),                      // up to a later member
                      std::make_pair(624121010473024ULL, 624121010473024ULL),  // the 15-digit pair
                      std::make_pair(14316ULL, 14316ULL)));                    // 28 members

TEST(CycleReportCount, EveryCallCountsOnceAndWritesThroughWhenAsked) {
  prepare_tables();
  OutputStreams streams;  // the console is stdout; the cycles stream is not open here
  RangeOutput out;
  out.write_through = &streams;
  report_cycle(220, 220, out);
  report_cycle(220, 220, out);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_EQ(out.cycles, 2);
}

}  // namespace
