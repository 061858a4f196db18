// The brute-force enumeration on its own: class 6 against the cycles of s found directly in a
// table of divisor sums, the known content of class 6, and every reported member of the larger
// classes against PARI/GP.
#include <gtest/gtest.h>

#include <algorithm>

#include "class_checks.hpp"
#include "class_enumeration.hpp"

namespace {

// Every cycle of s with all members in [1, m], each rotated to start at the member before its
// maximum, found by walking s over a table of divisor sums (an additive sieve).
std::vector<std::vector<uint64_t>> cycles_up_to(uint32_t m) {
  std::vector<uint32_t> sigma(m + 1, 0);
  for (uint32_t d = 1; d <= m; ++d)
    for (uint32_t k = d; k <= m; k += d) sigma[k] += d;
  std::vector<uint8_t> state(m + 1, 0);  // 0 unseen, 1 on the walk, 2 done
  std::vector<std::vector<uint64_t>> cycles;
  std::vector<uint32_t> walk;
  for (uint32_t x = 1; x <= m; ++x) {
    walk.clear();
    uint64_t y = x;
    while (y >= 1 && y <= m && state[y] == 0) {
      state[y] = 1;
      walk.push_back(static_cast<uint32_t>(y));
      y = sigma[y] - y;
    }
    if (y >= 1 && y <= m && state[y] == 1) {
      const auto start = std::find(walk.begin(), walk.end(), y);
      std::vector<uint64_t> c(start, walk.end());
      const auto top = std::max_element(c.begin(), c.end()) - c.begin();
      std::rotate(c.begin(), c.begin() + (top + c.size() - 1) % c.size(), c.end());
      cycles.push_back(c);
    }
    for (uint32_t w : walk) state[w] = 2;
  }
  return cycles;
}

// The cycles of the class by its definition: two or more members, the one before the maximum
// even and of D digits, every member above the term floor, at most step_limit + 1 members.
std::vector<std::vector<uint64_t>> class_by_definition(const BruteClass& c, uint32_t m) {
  std::vector<std::vector<uint64_t>> out;
  for (const auto& cycle : cycles_up_to(m)) {
    const uint64_t n = cycle[0];
    if (cycle.size() < 2 || n % 2 != 0 || n <= c.n_floor || n > c.n_ceiling) continue;
    if (*std::min_element(cycle.begin(), cycle.end()) <= c.term_floor) continue;
    if (cycle.size() > static_cast<size_t>(c.step_limit) + 1) continue;
    out.push_back(cycle);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(BruteClass, BoundsOfTheClasses) {
  const BruteClass c6 = brute_class(6), c10 = brute_class(10);
  EXPECT_EQ(c6.n_floor, 100000U);
  EXPECT_EQ(c6.n_ceiling, 1000000U);
  EXPECT_EQ(c6.term_floor, 10U);
  EXPECT_EQ(c10.n_ceiling, 10000000000ULL);
  EXPECT_EQ(c10.term_floor, 100000U);
  EXPECT_EQ(c10.step_limit, 1024);
  EXPECT_THROW(brute_class(5), std::invalid_argument);
  EXPECT_THROW(brute_class(18), std::invalid_argument);
  EXPECT_THROW(enumerate_class(brute_class(12), 1), std::invalid_argument);
}

// Class 6: the 24 amicable pairs with an even 6-digit smaller member and Poulet's 28-member
// cycle, whose maximum 629072 follows 295488; the same cycles as the walk over the table.
TEST(BruteClass, ClassSixAgainstTheCyclesOfTheTable) {
  const BruteClass c = brute_class(6);
  const ClassResults r = enumerate_class(c, 2);
  EXPECT_EQ(r.cycles, class_by_definition(c, 5000000));
  EXPECT_EQ(count_of_size(r, 2), 24U);
  EXPECT_EQ(count_of_size(r, 28), 1U);
  EXPECT_EQ(r.cycles.size(), 25U);
  const auto poulet = std::find_if(r.cycles.begin(), r.cycles.end(), [](const auto& x) { return x.size() == 28; });
  ASSERT_NE(poulet, r.cycles.end());
  EXPECT_EQ((*poulet)[0], 295488U);
  EXPECT_EQ((*poulet)[1], 629072U);
  EXPECT_TRUE(std::find(poulet->begin(), poulet->end(), 14316) != poulet->end());
  EXPECT_TRUE(r.too_long.empty());
  expect_true_cycles(c, r);
  // The split over threads changes nothing.
  EXPECT_EQ(enumerate_class(c, 1), r);
  EXPECT_EQ(enumerate_class(c, 5), r);
}

// Class 7: every reported member by PARI (classes 8 to 10 are checked so in class_search_test,
// beside valdrin's search of them).
TEST(BruteClass, ClassSevenMembersByPari) {
  const BruteClass c = brute_class(7);
  const ClassResults r = enumerate_class(c, 2);
  EXPECT_GT(count_of_size(r, 2), 24U);
  expect_true_cycles(c, r);
}

TEST(ClassResults, TextRoundTripAndFaults) {
  ClassResults r;
  r.cycles = {{220, 284}, {1184, 1210}, {12496, 14288, 15472, 14536, 14264}};
  r.too_long = {276, 552};
  std::string error;
  EXPECT_EQ(parse_cycles_text(results_text(r), error), r);
  EXPECT_EQ(error, "");
  EXPECT_EQ(results_text(r).substr(0, 26), "New cycle found!!\n220\n284\n");
  // Repeated reports stay repeated.
  ClassResults twice = parse_cycles_text(results_text(r) + "New cycle found!!\n220\n284\n", error);
  twice.sort();
  EXPECT_NE(twice, r);
  EXPECT_NE(results_difference(r, twice), "");
  for (const std::string bad : {"220\n", "New cycle found!!\n22x\n", "q = 0 is done. Time = 0\n",
                                "New cycle found!!\n220\n -1 produces too long sequence\n"}) {
    error.clear();
    parse_cycles_text(bad, error);
    EXPECT_NE(error, "") << bad;
  }
}
