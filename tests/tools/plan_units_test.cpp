// The cutting of valdrin-plan on costs of its own: every block of every range of the span lies in
// exactly one unit, the count is the one asked for, and the units are about equal where the
// costs allow it; and the slices of one range cut at equal weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include "tools/plan_units.hpp"

namespace {

// Costs from a table of range seconds (ranges first, first + 1, ...) with every block of a range
// weighted alike, or by the weights given for some ranges.
struct TableCosts {
  uint64_t first = 0;
  std::vector<double> seconds;
  std::map<uint64_t, std::vector<double>> weights;

  PlanCosts costs() const {
    PlanCosts c;
    c.span_seconds = [this](uint64_t a, uint64_t b) {
      double s = 0;
      for (uint64_t r = a; r <= b; ++r) s += seconds[r - first];
      return s;
    };
    c.block_weights = [this](uint64_t a) {
      const auto it = weights.find(a);
      return it != weights.end() ? it->second : std::vector<double>(plan_range_blocks, 1.0);
    };
    return c;
  }
};

// Every block of ranges first ... last in exactly one unit, in order: each unit either whole
// ranges right after the one before, or a slice continuing the one before within its range.
void expect_exact_cover(const std::vector<PlanUnit>& units, uint64_t first, uint64_t last) {
  uint64_t range = first;  // the range of the next block not yet covered
  int32_t block = 0;       // and that block
  for (const PlanUnit& u : units) {
    ASSERT_EQ(u.first, range) << "unit " << u.first << "-" << u.last;
    ASSERT_EQ(u.first_block, block) << "unit " << u.first << " at block " << u.first_block;
    ASSERT_LE(u.first, u.last);
    if (u.slice()) {
      ASSERT_EQ(u.first, u.last);
      ASSERT_LT(u.first_block, u.end_block);
      ASSERT_LE(u.end_block, plan_range_blocks);
    }
    if (u.end_block == plan_range_blocks) {
      range = u.last + 1;
      block = 0;
    } else {
      block = u.end_block;
    }
  }
  EXPECT_EQ(range, last + 1);
  EXPECT_EQ(block, 0);
}

double spread_of(const std::vector<PlanUnit>& units) {
  double total = 0;
  for (const PlanUnit& u : units) total += u.seconds;
  if (total == 0) return 0;
  const double mean = total / static_cast<double>(units.size());
  double most = 0;
  for (const PlanUnit& u : units) most = std::max(most, std::abs(u.seconds - mean) / mean);
  return most;
}

struct CutCase {
  const char* name;
  TableCosts table;
  uint64_t units;
  double spread;  // the units may stray at most this far from their mean
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutPlan : public testing::TestWithParam<CutCase> {};

TEST_P(CutPlan, CoversEveryBlockOnceInEvenUnits) {
  const CutCase& c = GetParam();
  const uint64_t last = c.table.first + c.table.seconds.size() - 1;
  const std::vector<PlanUnit> units = cut_plan(c.table.costs(), c.table.first, last, c.units);
  ASSERT_EQ(units.size(), c.units);
  expect_exact_cover(units, c.table.first, last);
  double total = 0;
  for (const PlanUnit& u : units) total += u.seconds;
  EXPECT_NEAR(total, c.table.costs().span_seconds(c.table.first, last), 1e-6 * total);
  EXPECT_LE(spread_of(units), c.spread);
}

// Falling costs like a class's: range r costs 1000 / (r + 1), range 0 heavy.
TableCosts falling(uint64_t ranges) {
  TableCosts t;
  for (uint64_t r = 0; r < ranges; ++r) t.seconds.push_back(1000.0 / static_cast<double>(r + 1));
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutPlan,
    testing::Values(CutCase{"even_ranges_in_even_spans", {5, std::vector<double>(100, 2.0), {}}, 10, 1e-9},
                    CutCase{"one_range", {7, {3.0}, {}}, 1, 1e-9},
                    CutCase{"one_range_in_slices", {7, {3.0}, {}}, 16, 0.01},
                    // Mean 272.6: whole ranges 2, 3, 4 of 333, 250 and 200 (4 and 5 together 367)
                    // keep any cut at least 0.265 from it.
                    CutCase{"falling_costs", falling(2000), 30, 0.4},
                    CutCase{"falling_costs_few_units", falling(2000), 3, 0.25},
                    CutCase{"more_units_than_ranges", {0, {10, 1, 1, 1}, {}}, 13, 0.25},
                    // Block weights of range 0 all in its first half: its slices cut there.
                    CutCase{"uneven_blocks", {0, {8, 1, 1}, {{0, [] {
                                                   std::vector<double> w(plan_range_blocks, 0.0);
                                                   std::fill(w.begin(), w.begin() + 5000, 1.0);
                                                   return w;
                                                 }()}}},
                            10, 0.01},
                    CutCase{"every_block_its_own_unit", {0, {1.0}, {}}, plan_range_blocks, 1e-9},
                    CutCase{"nothing_to_do", {0, {0, 0, 0}, {}}, 2, 1.0}),
    [](const testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

TEST(CutPlan, HeavyRangeSlicedWhereItsWeightLies) {
  TableCosts t{0, {8, 1, 1}, {}};
  std::vector<double> w(plan_range_blocks, 0.0);
  std::fill(w.begin(), w.begin() + 5000, 1.0);
  t.weights[0] = w;
  const std::vector<PlanUnit> units = cut_plan(t.costs(), 0, 2, 10);
  // Range 0 in 8 slices of 625 blocks over its first half; the last slice takes the empty half.
  ASSERT_EQ(units.size(), 10u);
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(units[j].first, 0u);
    EXPECT_EQ(units[j].first_block, 625 * j);
    EXPECT_NEAR(units[j].seconds, 1.0, 1e-9);
  }
  EXPECT_EQ(units[7].end_block, plan_range_blocks);
  EXPECT_EQ(units[8], (PlanUnit{1, 1, 0, plan_range_blocks, 1}));
  EXPECT_EQ(units[9], (PlanUnit{2, 2, 0, plan_range_blocks, 1}));
}

TEST(SliceCuts, EqualWeightAndAtLeastOneBlockEach) {
  std::vector<double> w(plan_range_blocks, 1.0);
  EXPECT_EQ(slice_cuts(w, 4), (std::vector<int32_t>{0, 2500, 5000, 7500, 10000}));
  // All the weight in block 0: every slice still gets a block, the rest go to the last.
  std::vector<double> one(plan_range_blocks, 0.0);
  one[0] = 1;
  EXPECT_EQ(slice_cuts(one, 3), (std::vector<int32_t>{0, 1, 2, 10000}));
  // No weight at all: equal blocks.
  EXPECT_EQ(slice_cuts(std::vector<double>(plan_range_blocks, 0.0), 2), (std::vector<int32_t>{0, 5000, 10000}));
  // A cut goes to the nearer block boundary.
  std::vector<double> two(plan_range_blocks, 0.0);
  two[10] = 1;
  two[20] = 3;
  EXPECT_EQ(slice_cuts(two, 2), (std::vector<int32_t>{0, 20, 10000}));
}

TEST(MostPlanUnits, EveryBlockOfTheSpan) {
  EXPECT_EQ(most_plan_units(0, 0), 10000u);
  EXPECT_EQ(most_plan_units(3, 12), 100000u);
}

}  // namespace
