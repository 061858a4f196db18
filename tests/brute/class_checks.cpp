// Checks shared by the brute-force tests.
#include "class_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/pari_oracle.hpp"

void expect_true_cycles(const BruteClass& c, const ClassResults& r) {
  std::vector<uint64_t> members;
  for (const auto& cycle : r.cycles) {
    // Fatal because cycle[1] is read below; a failure leaves only this function, and the calling
    // test runs on.
    ASSERT_GE(cycle.size(), 2U);
    EXPECT_EQ(cycle[0] % 2, 0U);
    EXPECT_GT(cycle[0], c.n_floor);
    EXPECT_LE(cycle[0], c.n_ceiling);
    EXPECT_EQ(*std::max_element(cycle.begin(), cycle.end()), cycle[1]);
    EXPECT_GT(*std::min_element(cycle.begin(), cycle.end()), c.term_floor);
    members.insert(members.end(), cycle.begin(), cycle.end());
  }
  const std::vector<u128> sigma = pari_sigma(members);
  ASSERT_EQ(sigma.size(), members.size());
  // k runs on across the cycles, since sigma is one flat list in the order the members were
  // appended.
  size_t k = 0;
  for (const auto& cycle : r.cycles) {
    for (size_t i = 0; i < cycle.size(); ++i, ++k) {
      // The modulus wraps the last member to the first: a pair {n, t} checks s(n) = t, then s(t) =
      // n.
      EXPECT_EQ(sigma[k] - cycle[i], cycle[(i + 1) % cycle.size()]) << "member " << cycle[i];
    }
  }
}

size_t count_of_size(const ClassResults& r, size_t members) {
  return static_cast<size_t>(
      std::count_if(r.cycles.begin(), r.cycles.end(), [&](const auto& c) { return c.size() == members; }));
}

bool exhaustive_wanted(int digits) {
  const char* env = std::getenv("VALDRIN_EXHAUSTIVE");
  // The null test comes first because std::string must not be built from an unset variable.
  return digits < 9 || (env != nullptr && std::string(env) == "1");
}

int brute_threads() {
  const char* env = std::getenv("VALDRIN_BRUTE_THREADS");
  // Non-numeric text gives 0 from atoi, so it falls back to 2 like zero and negative values.
  return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 2;
}
