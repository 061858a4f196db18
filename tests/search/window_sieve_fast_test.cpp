// The fast path's window sieve against the plain path's one: whole windows compared entry by
// entry (which q are kept, q, sigma(q) and the rough rest), and its precondition on the primes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

#include "arith/sieving_primes.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"
#include "search_support.hpp"

namespace {

// One window of a class: its digit count (the class of the even n before the maximum) and range.
struct ClassRange {
  int32_t digits;
  uint64_t range;
};

void PrintTo(const ClassRange& c, std::ostream* os) { *os << "class " << c.digits << ", range " << c.range; }

// Low, middle and top ranges of the 15-digit class (ranges 12 and 83,333,333 are where prime
// powers of 59 reach their highest exponents, 59^4 and 59^7), the last ranges of the 6- and
// 9-digit classes, and a middle and the last range of the 16- and 17-digit classes (q up to
// 1.25 * 10^16, sieving primes up to 1.12 * 10^8).
const ClassRange class_ranges[] = {
    {15, 0},
    {15, 1},
    {15, 2},
    {15, 12},
    {15, 9751890},
    {15, 83333333},
    {15, 124999999},
    {6, class_last_range(digit_class(6).n_ceiling, 12)},
    {9, class_last_range(digit_class(9).n_ceiling, 12)},
    {16, 97518900},
    {16, class_last_range(digit_class(16).n_ceiling, 8)},
    {17, 975189000},
    {17, class_last_range(digit_class(17).n_ceiling, 8)},
};

// The sieving primes of the whole table, built once.
const SievingPrimes& table_primes() {
  static const SievingPrimes primes = [] {
    uint64_t last = 0;
    for (const ClassRange& c : class_ranges) last = std::max(last, c.range);
    return SievingPrimes(static_cast<uint32_t>(sieving_bound_for_range(last)));
  }();
  return primes;
}

class FastWindowSieve : public ::testing::TestWithParam<ClassRange> {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_P(FastWindowSieve, EveryEntryEqualsThePlainSieve) {
  const uint64_t start = range_start(GetParam().range);
  auto plain = rejected_window();
  auto fast = rejected_window();
  sieve_window(*plain, start, test_rough_table());
  sieve_window_fast(*fast, start, table_primes());
  int32_t mismatches = 0;
  for (int32_t k = 0; k < window_size && mismatches < 10; ++k) {
    if (fast->window_rest[k] != plain->window_rest[k] || fast->window_q[k] != plain->window_q[k] ||
        fast->window_sigma[k] != plain->window_sigma[k]) {
      ADD_FAILURE() << "q = " << start + k << ": rest " << fast->window_rest[k] << " (plain " << plain->window_rest[k]
                    << "), q " << fast->window_q[k] << " (" << plain->window_q[k] << "), sigma "
                    << fast->window_sigma[k] << " (" << plain->window_sigma[k] << ")";
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, FastWindowSieve, ::testing::ValuesIn(class_ranges), [](const auto& info) {
  std::string name = "d";
  name += std::to_string(info.param.digits);
  name += "_range_";
  name += std::to_string(info.param.range);
  return name;
});

// The sieve's working memory is kept from window to window: a window after a larger one and
// after a smaller one is the same.
TEST(FastWindowSieveRefill, LeavesNoTraceOfTheEarlierWindow) {
  auto a = rejected_window();
  auto b = rejected_window();
  sieve_window_fast(*a, range_start(3), table_primes());
  sieve_window_fast(*b, range_start(124999999), table_primes());
  sieve_window_fast(*b, range_start(3), table_primes());
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Window)), 0);
  sieve_window_fast(*a, range_start(0), table_primes());
  sieve_window_fast(*a, range_start(3), table_primes());
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Window)), 0);
}

// Primes that end below the square root of the window's largest q cannot factor it: refused.
TEST(FastWindowSievePrimes, TooShortPrimesAreRefused) {
  auto w = rejected_window();
  EXPECT_EQ(sieving_bound_for_range(1000), 31638u);  // floor(sqrt(1,000,999,999))
  const SievingPrimes short_primes(31637);
  EXPECT_THROW(sieve_window_fast(*w, range_start(1000), short_primes), std::logic_error);
  EXPECT_NO_THROW(sieve_window_fast(*w, range_start(999), short_primes));
}

}  // namespace
