// sigma_trial and the primality decisions against PARI/GP on large samples of each kind of
// number that exercises a different path: random 63-bit numbers, even 16-digit numbers,
// semiprimes of two 8-digit primes, prime powers from 1229 up, products of many primes just
// above 1223, and strong pseudoprimes with the Carmichael numbers and base-2 pseudoprimes
// they are found among. All samples come from fixed seeds; PARI computes every expected answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/primality.hpp"
#include "arith/small_primes.hpp"
#include "support/prime_table_once.hpp"
#include "support/pari_oracle.hpp"
#include "test_sizes.hpp"

namespace {

const size_t sample_size = scaled(100000);
const u128 two_to_63 = static_cast<u128>(1) << 63;

class Oracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_prime_table();
  }
};

// Numbers to check, and for the constructed ones the prime factors they were built from (with
// repetition), from which PARI computes sigma after checking them; without factors PARI factors n.
struct sample {
  std::vector<uint64_t> ns;
  std::vector<std::vector<uint64_t>> factors;  // empty, or one list per number
  void add(uint64_t n, std::vector<uint64_t> f) {
    ns.push_back(n);
    factors.push_back(std::move(f));
  }
};

// Compares sigma_trial, is_prime_exact and is_probable_prime on every n with PARI's sigma,
// isprime and its own five-base strong test. sigma_trial is exact mod 2^64 (unsigned
// arithmetic), and equal to sigma whenever sigma < 2^64. Returns the number of n that PARI finds
// composite and a strong probable prime to the five bases.
size_t check_against_pari(const sample& sm) {
  const auto& ns = sm.ns;
  const auto sigma = sm.factors.empty() ? pari_sigma(ns) : pari_sigma_of_factored(ns, sm.factors);
  const auto prime = pari_isprime(ns);
  const auto five = pari_is_strong_prp(ns, {2, 3, 5, 7, 11});
  EXPECT_EQ(sigma.size(), ns.size());
  EXPECT_EQ(prime.size(), ns.size());
  EXPECT_EQ(five.size(), ns.size());
  if (sigma.size() != ns.size() || prime.size() != ns.size() || five.size() != ns.size()) return 0;
  size_t failures = 0, pseudoprimes = 0;
  for (size_t i = 0; i < ns.size() && failures < 20; ++i) {
    const uint64_t n = ns[i];
    const uint64_t ours = sigma_trial(n);
    if (ours != static_cast<uint64_t>(sigma[i])) {
      ADD_FAILURE() << "sigma_trial(" << n << ") = " << ours << ", PARI: " << to_string_u128(sigma[i]);
      ++failures;
    }
    if (is_prime_exact(n) != prime[i]) {
      ADD_FAILURE() << "is_prime_exact(" << n << ") = " << !prime[i] << ", PARI isprime: " << prime[i];
      ++failures;
    }
    if (n >= 2 && is_probable_prime(n) != five[i]) {
      ADD_FAILURE() << "is_probable_prime(" << n << ") = " << !five[i] << ", PARI five-base test: " << five[i];
      ++failures;
    }
    // Where the probable-prime test must be exact: from 13 to the least five-base pseudoprime.
    if (n >= 13 && n < five_base_pseudoprime_floor && five[i] != prime[i]) {
      ADD_FAILURE() << n << ": PARI's five-base test and isprime disagree below the floor";
      ++failures;
    }
    pseudoprimes += five[i] && !prime[i];
  }
  return pseudoprimes;
}

// The least prime >= n (n small enough that one exists below 2^63).
uint64_t next_prime(uint64_t n) {
  while (!is_prime_exact(n)) ++n;
  return n;
}

TEST_F(Oracle, RandomBelow2To63) {
  std::mt19937_64 rng(1001);
  sample sm;
  while (sm.ns.size() < sample_size) sm.ns.push_back(std::max<uint64_t>(rng() >> 1, 1));
  check_against_pari(sm);
}

TEST_F(Oracle, Even16Digit) {
  std::mt19937_64 rng(1002);
  const uint64_t lo = 1000000000000000ULL, half_span = (10 * lo - lo) / 2;
  sample sm;
  while (sm.ns.size() < sample_size) sm.ns.push_back(lo + 2 * (rng() % half_span));
  check_against_pari(sm);
}

TEST_F(Oracle, SemiprimesOfTwo8DigitPrimes) {
  std::mt19937_64 rng(1003);
  std::uniform_int_distribution<uint64_t> in_range(10000000, 100000000);
  auto random_prime = [&] {
    for (;;) {
      const uint64_t p = next_prime(in_range(rng));
      if (p <= 100000000) return p;
    }
  };
  sample sm;
  while (sm.ns.size() < sample_size) {
    const uint64_t p = random_prime(), q = random_prime();
    sm.add(p * q, {p, q});
  }
  check_against_pari(sm);
}

// Every power below 2^63 of the consecutive primes from 1229 on, then random primes (of every
// size up to sqrt(2^63)) to random exponents >= 2.
TEST_F(Oracle, PrimePowersFrom1229) {
  std::mt19937_64 rng(1004);
  sample sm;
  for (int32_t i = 200; sm.ns.size() < sample_size / 2; ++i) {
    const uint64_t p = test_prime_table().primes[i];
    std::vector<uint64_t> f;
    for (u128 pk = p; pk < two_to_63 && sm.ns.size() < sample_size / 2; pk *= p) {
      f.push_back(p);
      sm.add(static_cast<uint64_t>(pk), f);
    }
  }
  std::uniform_real_distribution<double> log_size(std::log(1229.0), std::log(3.0e9));
  while (sm.ns.size() < sample_size) {
    const uint64_t p = next_prime(static_cast<uint64_t>(std::exp(log_size(rng))));
    int max_k = 1;
    for (u128 pk = static_cast<u128>(p) * p; pk < two_to_63; pk *= p) ++max_k;
    if (max_k < 2) continue;
    const int k = 2 + static_cast<int>(rng() % (max_k - 1));
    uint64_t n = 1;
    for (int e = 0; e < k; ++e) n *= p;
    sm.add(n, std::vector<uint64_t>(k, p));
  }
  check_against_pari(sm);
}

// Products of the primes from 1229 to about 1700 (five or six of them below 2^63, repeats
// allowed), half of them after a part made of the primes up to 1223: the rho search meets
// several factors in one gcd, and the replay and both finishes come into play.
TEST_F(Oracle, ManyPrimeFactorsJustAbove1223) {
  std::mt19937_64 rng(1005);
  sample sm;
  while (sm.ns.size() < sample_size) {
    u128 n = 1;
    std::vector<uint64_t> f;
    if (rng() % 2) {
      const int small_factors = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < small_factors; ++i) f.push_back(small_primes[rng() % trial_prime_count]);
    }
    for (uint64_t p : f) n *= p;
    for (;;) {
      const uint64_t p = test_prime_table().primes[200 + rng() % 70];
      if (n * p >= two_to_63) break;
      n *= p;
      f.push_back(p);
    }
    sm.add(static_cast<uint64_t>(n), f);
  }
  check_against_pari(sm);
}

// Carmichael numbers (a*m + 1)(b*m + 1)(c*m + 1) with three prime factors, a < b < c <= c_max:
// Korselt's criterion, k*m | n - 1 for each k of a, b, c, is m*(b*c) = -(b + c) (mod a) and its
// two rotations.
void add_three_prime_carmichael_numbers(uint64_t c_max, sample& out) {
  auto korselt = [](uint64_t m, uint64_t k, uint64_t u, uint64_t v) { return ((m % k) * u % k * v + u + v) % k == 0; };
  for (uint64_t a = 1; a <= c_max; ++a) {
    for (uint64_t b = a + 1; b <= c_max; ++b) {
      const uint64_t lab = a / std::gcd(a, b) * b;
      for (uint64_t c = b + 1; c <= c_max; ++c) {
        if (std::gcd(std::gcd(a, b), c) != 1) continue;  // else the same n comes with a larger m
        for (uint64_t r = 0; r < lab; ++r) {
          if (!korselt(r, a, b, c) || !korselt(r, b, a, c)) continue;
          for (uint64_t m = r == 0 ? lab : r;; m += lab) {
            const u128 n = static_cast<u128>(a * m + 1) * (b * m + 1) * (c * m + 1);
            if (n >= two_to_63) break;
            if (!korselt(m, c, a, b)) continue;
            if (is_prime_exact(a * m + 1) && is_prime_exact(b * m + 1) && is_prime_exact(c * m + 1))
              out.add(static_cast<uint64_t>(n), {a * m + 1, b * m + 1, c * m + 1});
          }
        }
      }
    }
  }
}

// Strong pseudoprimes to base 2 of the form p*(k*(p - 1) + 1), both factors prime, 2 <= k <= 8,
// p from the prime table.
void add_two_prime_base2_pseudoprimes(int32_t prime_limit, sample& out) {
  for (int32_t i = 1; i < prime_limit; ++i) {
    const uint64_t p = test_prime_table().primes[i];
    for (uint64_t k = 2; k <= 8; ++k) {
      const uint64_t q = k * (p - 1) + 1;
      const u128 n = static_cast<u128>(p) * q;
      if (n >= two_to_63) break;
      if (is_sprp(2, static_cast<uint64_t>(n)) && is_prime_exact(q)) out.add(static_cast<uint64_t>(n), {p, q});
    }
  }
}

// The strong pseudoprimes to the five bases among the Carmichael numbers and the base-2
// pseudoprimes above, together with a fixed-seed sample of the others (hard cases for the
// strong test: each passes Fermat's test to some or all bases).
TEST_F(Oracle, StrongPseudoprimes) {
  sample pool;
  add_three_prime_carmichael_numbers(sample_size >= 100000 ? 100 : 30, pool);
  add_two_prime_base2_pseudoprimes(sample_size >= 100000 ? test_prime_table().prime_count : test_prime_table().prime_count / 10, pool);
  // The least strong pseudoprimes to the first 5, 6, 7 and 9 prime bases; PARI factors them.
  sample sm;
  for (uint64_t n : {2152302898747ULL, 3474749660383ULL, 341550071728321ULL, 3825123056546413051ULL}) sm.add(n, {});
  std::vector<size_t> others;
  for (size_t i = 0; i < pool.ns.size(); ++i) {
    if (is_probable_prime(pool.ns[i])) {
      sm.add(pool.ns[i], pool.factors[i]);
    } else {
      others.push_back(i);
    }
  }
  const size_t pseudoprimes_chosen = sm.ns.size();
  std::shuffle(others.begin(), others.end(), std::mt19937_64(1006));
  for (size_t i = 0; i < others.size() && sm.ns.size() < sample_size; ++i) sm.add(pool.ns[others[i]], pool.factors[others[i]]);
  const size_t pseudoprimes = check_against_pari(sm);
  // PARI must find the five-base pseudoprimes the sample was built around, and there are many.
  EXPECT_GE(pseudoprimes, pseudoprimes_chosen);
  EXPECT_GE(pseudoprimes, sample_size >= 100000 ? 50u : 10u);
  std::printf("%zu numbers, %zu of them strong pseudoprimes to 2, 3, 5, 7 and 11\n", sm.ns.size(), pseudoprimes);
}

}  // namespace
