// Montgomery arithmetic and the Baillie-PSW test: against 128-bit remainders, a sieve, and PARI
// (which also computes the strong base-2 and strong Lucas tests on its own for comparison).
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"
#include "support/prime_table_once.hpp"
#include "arith/small_prime_inverses.hpp"
#include "arith/test_sizes.hpp"
#include "number_classes.hpp"
#include "support/pari_oracle.hpp"

namespace {

uint64_t mulmod_128(uint64_t a, uint64_t b, uint64_t n) {
  return static_cast<uint64_t>(static_cast<u128>(a) * b % n);
}

// Moduli at the edges of the domain and random ones of every size.
std::vector<uint64_t> test_moduli() {
  std::vector<uint64_t> ns = {3, 5, 7, 1229, (1ULL << 32) - 5, (1ULL << 32) + 15, (1ULL << 60) - 93,
                              (1ULL << 60) + 33, (1ULL << 63) - 25, (1ULL << 63) + 29, UINT64_MAX - 58,
                              UINT64_MAX};
  std::mt19937_64 rng(5);
  for (int bits = 2; bits <= 64; ++bits) {
    for (int i = 0; i < 4; ++i) ns.push_back(((rng() >> (64 - bits)) | (1ULL << (bits - 1)) | 1) | 3);
  }
  return ns;
}

TEST(Montgomery, ProductsMatchTheRemainderOf128BitProducts) {
  std::mt19937_64 rng(6);
  for (uint64_t n : test_moduli()) {
    SCOPED_TRACE(n);
    const MontModulus m = mont_setup(n);
    ASSERT_EQ(n * m.n_inv, 1u);
    ASSERT_EQ(m.one, static_cast<uint64_t>((static_cast<u128>(1) << 64) % n));
    ASSERT_EQ(m.r2, static_cast<uint64_t>((static_cast<u128>(m.one) << 64) % n));
    for (int i = 0; i < 2000; ++i) {
      uint64_t a = rng() % n, b = rng() % n;
      if (i == 0) a = b = n - 1;  // the largest product
      const uint64_t am = mont_from(a, m), bm = mont_from(b, m);
      ASSERT_LT(am, n);
      ASSERT_EQ(mont_to(am, m), a);
      ASSERT_EQ(mont_to(mont_mul(am, bm, m), m), mulmod_128(a, b, n)) << a << " * " << b;
      ASSERT_EQ(mont_to(mont_add(am, bm, m), m), static_cast<uint64_t>((static_cast<u128>(a) + b) % n));
      ASSERT_EQ(mont_to(mont_sub(am, bm, m), m), static_cast<uint64_t>((static_cast<u128>(a) + n - b) % n));
      ASSERT_EQ(mulmod_128(mont_to(mont_half(am, m), m), 2, n), a);
      if (n < mont_lazy_limit) {
        // Lazy products of representatives below 4n: a representative in (0, 2n).
        const uint64_t al = am + 2 * n * (i & 1), bl = bm + n * ((i >> 1) & 3);
        const uint64_t lazy = mont_mul_lazy(al, bl, m);
        ASSERT_GT(lazy, 0u);
        ASSERT_LT(lazy, 2 * n);
        ASSERT_EQ(mont_to(lazy % n, m), mulmod_128(a, b, n));
      }
    }
  }
}

TEST(SmallPrimeInverses, DivisibilityAndQuotientForEveryPrime) {
  std::mt19937_64 rng(7);
  for (int i = 1; i < trial_prime_count; ++i) {
    const PrimeInverse& e = small_prime_inverses[i];
    ASSERT_EQ(e.p * e.inverse, 1u);
    for (int k = 0; k < 3000; ++k) {
      uint64_t n = rng() >> (k % 64);
      if (k % 3 == 0) n = (n / e.p) * e.p;  // many multiples
      if (k == 1) n = UINT64_MAX / e.p * e.p;
      if (k == 2) n = 0;
      uint64_t q;
      const bool divides = divides_by_inverse(e, n, &q);
      ASSERT_EQ(divides, n % e.p == 0) << n << " by " << e.p;
      if (divides) {
        ASSERT_EQ(q, n / e.p);
      }
    }
  }
}

// Every n up to 2 * 10^7 against the sieve of the prime table.
TEST(IsPrimeFast, ExhaustiveSmallRange) {
  const uint8_t* prime_flags = test_prime_table().prime_flags;
  const uint64_t limit = scaled(20000000);
  for (uint64_t n = 0; n <= limit; ++n) ASSERT_EQ(is_prime_fast(n), prime_flags[n] == 1) << n;
}

// Composites that pass strong tests, numbers near 2^63 and 2^64, prime squares, and random
// numbers of every size: PARI's isprime decides.
TEST(IsPrimeFast, AgreesWithPariOnHardAndRandomNumbers) {
  std::vector<uint64_t> ns = strong_pseudoprimes();
  for (uint64_t k = 1; k < 400; k += 2) {
    ns.push_back(UINT64_MAX - k + 1);
    ns.push_back((1ULL << 63) - k);
    ns.push_back((1ULL << 63) + k);
  }
  for (uint64_t p : {1229ULL, 65521ULL, 4294967291ULL, 3037000493ULL}) ns.push_back(p * p);
  std::mt19937_64 rng(8);
  for (size_t i = 0; i < scaled(40000); ++i) ns.push_back((rng() >> (i % 60)) | 1);
  const auto pari = pari_isprime(ns);
  ASSERT_EQ(pari.size(), ns.size());
  size_t primes = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    ASSERT_EQ(is_prime_fast(ns[i]), pari[i]) << ns[i];
    primes += pari[i];
  }
  EXPECT_GT(primes, ns.size() / 100);  // the sample holds primes of every size
}

// The two halves of the test separately, against PARI's own version of each on every odd n in
// a range (which holds the first strong pseudoprimes of both kinds) and on the pseudoprime set.
std::vector<uint64_t> odd_range_and_pseudoprimes() {
  std::vector<uint64_t> ns;
  for (uint64_t n = 3; n < 120000; n += 2) ns.push_back(n);  // holds a dozen of each kind
  for (uint64_t n : strong_pseudoprimes()) ns.push_back(n);
  return ns;
}

std::vector<bool> gp_map(const std::vector<uint64_t>& ns, const std::string& functions, const std::string& fn) {
  std::ostringstream s;
  s << functions << "\nv = [";
  for (size_t i = 0; i < ns.size(); ++i) s << (i ? "," : "") << ns[i];
  s << "];\nfor(i = 1, #v, print(" << fn << "(v[i])))";
  const auto lines = gp_run(s.str());
  std::vector<bool> out;
  for (const auto& l : lines) out.push_back(l == "1");
  return out;
}

TEST(StrongTestBase2, AgreesWithPari) {
  const auto ns = odd_range_and_pseudoprimes();
  const auto pari = gp_map(ns,
                           "spsp2(n) = my(s = valuation(n - 1, 2), x = Mod(2, n)^((n - 1) >> s));"
                           " if(x == 1 || x == -1, return(1)); for(i = 1, s - 1, x = x^2; if(x == -1, return(1))); 0",
                           "spsp2");
  ASSERT_EQ(pari.size(), ns.size());
  size_t pseudoprimes = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    ASSERT_EQ(strong_test_base2(mont_setup(ns[i])), pari[i]) << ns[i];
    pseudoprimes += pari[i] && !is_prime_fast(ns[i]);
  }
  EXPECT_GT(pseudoprimes, 10u);
}

// PARI side: Selfridge's D, then U_k by powers of the matrix [P, -Q; 1, 0] and V_k = 2 U_(k+1) - P U_k.
TEST(StrongLucasTest, AgreesWithPari) {
  const auto ns = odd_range_and_pseudoprimes();
  const auto pari = gp_map(
      ns,
      "slpsp(n) = if(issquare(n), return(0)); my(D = 5); while(kronecker(D, n) != -1,"
      " if(kronecker(D, n) == 0, return(abs(D) == n)); D = if(D > 0, -D - 2, -D + 2));"
      " my(Q = (1 - D) / 4, s = valuation(n + 1, 2), d = (n + 1) >> s, M = Mod([1, -Q; 1, 0], n),"
      " U(k) = (M^k)[2, 1], V(k) = 2 * U(k + 1) - U(k)); if(U(d) == 0, return(1));"
      " for(r = 0, s - 1, if(V(d << r) == 0, return(1))); 0",
      "slpsp");
  ASSERT_EQ(pari.size(), ns.size());
  size_t pseudoprimes = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    ASSERT_EQ(strong_lucas_test(mont_setup(ns[i])), pari[i]) << ns[i];
    pseudoprimes += pari[i] && !is_prime_fast(ns[i]);
  }
  EXPECT_GT(pseudoprimes, 10u);  // 5459, 5777, 10877, ... are in the range
}

}  // namespace
