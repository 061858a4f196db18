// The time left by the class cost model on recorded range times: the whole 10-digit class, whose
// first ranges cost ten thousand times its last. After a tenth and a quarter of the work the
// estimate from the work left, by the class's own model (measured on sample ranges, not on this
// run), is within 25 % of the time actually left, later within a factor of two, where the count of
// ranges is off a hundredfold. The later points are bound by the run, not the model: its ranges 2
// to 6 took 1.7 to 2.6 times their single-thread seconds (a load of up to 23 on 15 cores), its
// later ranges 0.7 to 1.4 times, so the rate measured over the first ranges is too slow for the
// rest. And the status line takes its time left from the work when given.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/status_line.hpp"
#include "app/work_estimate.hpp"
#include "support/temp_dir.hpp"

namespace {

// The iq values of the 10-digit class's list, as valdrin-iqlist writes it.
std::vector<uint64_t> class_list(int32_t digits) {
  TempDir dir;
  const ProcessResult r =
      run_process({VALDRIN_IQLIST_BINARY, "--digits", std::to_string(digits), "-o", "list.txt"}, dir.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::ifstream in(dir.path / "list.txt");
  std::vector<uint64_t> iqs;
  for (uint64_t iq = 0, sigma = 0; in >> iq >> sigma;) iqs.push_back(iq);
  return iqs;
}

// The recorded seconds of ranges 0, 1, ... of the class (tests/app/data).
std::vector<double> recorded_times(const std::string& name) {
  std::ifstream in(std::string(VALDRIN_SOURCE_DIR) + "/tests/app/data/" + name);
  std::vector<double> times;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') times.push_back(std::stod(line));
  }
  return times;
}

TEST(WorkEstimate, TimeLeftOfAWholeClassFromItsWork) {
  const std::vector<uint64_t> iqs = class_list(10);
  const std::vector<double> times = recorded_times("class10_range_times.txt");
  ASSERT_EQ(times.size(), 1250u);  // ranges 0 ... 1249, the whole class
  const WorkEstimate work(iqs, digit_class(10));
  const uint64_t last = times.size() - 1;
  double total = 0;
  for (const double t : times) total += t;
  // Recorded on one thread of a quiet machine, the model measured the same day: off by -5, -13, -17
  // and -15 % after 10, 25, 50 and 75 % of the time (with a model of per-range pieces only,
  // measured a day before on a loaded machine, and a recording on three threads at load 14 to 23:
  // +14, +21, +59 and +31 %).
  const struct {
    double share, within;  // of the time actually left
  } points[] = {{0.1, 0.15}, {0.25, 0.15}, {0.5, 0.25}, {0.75, 0.25}};
  for (const auto [share, within] : points) {
    // The ranges in order until their time reaches share of the whole.
    double elapsed = 0;
    uint64_t k = 0;
    while (elapsed < share * total) elapsed += times[k++];
    const double actual = total - elapsed;
    const double by_work = time_left_at_rate(elapsed, work.of(0, k - 1), work.of(0, last));
    const double by_count = time_left_at_rate(elapsed, static_cast<double>(k), static_cast<double>(times.size()));
    SCOPED_TRACE("after " + std::to_string(k) + " ranges, " + std::to_string(elapsed) + " s of " + std::to_string(total));
    EXPECT_LT(std::abs(by_work - actual), within * actual) << by_work << " s estimated, " << actual << " s left";
    EXPECT_GT(std::abs(by_count - actual), 10 * std::abs(by_work - actual)) << by_count << " s by the count";
  }
}

TEST(WorkEstimate, StatusLineTakesTheTimeLeftFromTheWork) {
  StatusCounts c{.done = 1, .total = 10, .cycles = 0, .seconds = 60, .work_done = 3, .work_total = 4};
  EXPECT_EQ(status_line_text(c), "1/10 ranges done (10.0%), 1 ranges/min, 0 cycles, about 20 s left");
  c.work_total = 0;  // no estimate: by the count, 9 ranges at a minute each
  EXPECT_EQ(status_line_text(c), "1/10 ranges done (10.0%), 1 ranges/min, 0 cycles, about 9 min 00 s left");
}

// A class with a measured model of its own takes it; any other the 15-digit model with its pieces
// moved: a range of class D stands for the ranges 10^(15-D) times as far out in the 15-digit class,
// so its work per pair is the same there.
TEST(WorkEstimate, MeasuredClassesTakeTheirOwnModel) {
  const std::vector<uint64_t> iqs = {8, 12, 16, 20};
  for (const int32_t digits : {10, 15, 16, 17}) {
    SCOPED_TRACE(digits);
    const DigitClass bounds = digit_class(digits);
    const RangeCostModel* own = class_cost_model(digits);
    ASSERT_NE(own, nullptr);
    const WorkEstimate work(iqs, bounds);
    for (const uint64_t a : {0ULL, 1ULL, 7ULL, 600ULL, 833ULL, 834ULL}) {
      EXPECT_DOUBLE_EQ(work.of(a, a), estimated_seconds(*own, iqs, a, a, bounds)) << a;
    }
    EXPECT_DOUBLE_EQ(work.of(0, 1249), estimated_seconds(*own, iqs, 0, 1249, bounds));
  }
}

TEST(WorkEstimate, PiecesMoveWithTheClass) {
  const std::vector<uint64_t> iqs = {8, 12, 16};
  ASSERT_EQ(class_cost_model(11), nullptr);
  // A class without a model moves the 15-digit pieces of all iq together.
  const WorkEstimate fifteen(iqs, digit_class(15)), eleven(iqs, digit_class(11));
  const RangeCostModel all{.pieces = fifteen_digit_cost.all_iq_pieces, .seconds_per_range = fifteen_digit_cost.seconds_per_range};
  const auto fifteen_all = [&](uint64_t a) { return estimated_seconds(all, iqs, a, a, digit_class(15)); };
  EXPECT_NEAR(eleven.of(8320, 8320) / eleven.of(8340, 8340), fifteen_all(83200000) / fifteen_all(83400000), 1e-9);
  EXPECT_GT(eleven.of(8320, 8320), 5 * eleven.of(8340, 8340));  // iq = 12 leaves at range 8333
  EXPECT_GT(fifteen.of(83200000, 83200000), 5 * fifteen.of(83400000, 83400000));
  EXPECT_EQ(eleven.of(5, 4), 0.0);
}

}  // namespace
