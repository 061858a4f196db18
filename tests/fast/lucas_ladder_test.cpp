// strong_lucas_test (a V-sequence ladder in Montgomery form) against a reference strong Lucas test
// written independently: the U, V doubling formulas of Baillie and Wagstaff in plain 128-bit
// remainders, with a textbook Jacobi symbol. On every odd number up to 3,000,000 (which holds the
// first strong Lucas pseudoprimes 5459, 5777, 10877, ...), on random odd numbers of every size
// and at the top of the 64-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "arith/primality_fast.hpp"
#include "arith/test_sizes.hpp"

namespace {

using u128 = unsigned __int128;

uint64_t mul(uint64_t a, uint64_t b, uint64_t n) { return static_cast<uint64_t>(static_cast<u128>(a) * b % n); }
uint64_t add(uint64_t a, uint64_t b, uint64_t n) { return static_cast<uint64_t>((static_cast<u128>(a) + b) % n); }
uint64_t sub(uint64_t a, uint64_t b, uint64_t n) { return a >= b ? a - b : static_cast<uint64_t>(static_cast<u128>(a) + n - b); }
uint64_t half(uint64_t a, uint64_t n) { return a % 2 == 0 ? a / 2 : static_cast<uint64_t>((static_cast<u128>(a) + n) / 2); }
uint64_t residue(int64_t v, uint64_t n) {
  const uint64_t a = static_cast<uint64_t>(v < 0 ? -v : v) % n;
  return v >= 0 || a == 0 ? a : n - a;
}

// (a/n) for odd n > 0 by the textbook rules on the reduced residue.
int jacobi_reference(int64_t a_signed, uint64_t n) {
  uint64_t a = residue(a_signed, n);
  int t = 1;
  while (a != 0) {
    while (a % 2 == 0) {
      a /= 2;
      if (n % 8 == 3 || n % 8 == 5) t = -t;
    }
    std::swap(a, n);
    if (a % 4 == 3 && n % 4 == 3) t = -t;
    a %= n;
  }
  return n == 1 ? t : 0;
}

bool is_square_reference(uint64_t n) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (static_cast<u128>(r) * r > n) --r;
  while (static_cast<u128>(r + 1) * (r + 1) <= n) ++r;
  return static_cast<u128>(r) * r == n;
}

// Selfridge's method A, P = 1: U_d = 0 or V_(d 2^r) = 0 for some r < s, n + 1 = d 2^s.
bool strong_lucas_reference(uint64_t n) {
  if (n == UINT64_MAX || is_square_reference(n)) return false;
  int64_t D = 5;
  for (;;) {
    const int j = jacobi_reference(D, n);
    if (j == -1) break;
    if (j == 0) return static_cast<uint64_t>(D < 0 ? -D : D) == n;
    D = D > 0 ? -(D + 2) : -D + 2;
  }
  const uint64_t Q = residue((1 - D) / 4, n), Dn = residue(D, n);
  uint64_t d = n + 1;
  int s = 0;
  while (d % 2 == 0) {
    d /= 2;
    ++s;
  }
  uint64_t U = 1 % n, V = 1 % n, Qk = Q;
  for (int bit = 62 - __builtin_clzll(d); bit >= 0; --bit) {
    U = mul(U, V, n);
    V = sub(mul(V, V, n), add(Qk, Qk, n), n);
    Qk = mul(Qk, Qk, n);
    if ((d >> bit) & 1) {
      const uint64_t u1 = half(add(U, V, n), n);
      V = half(add(mul(Dn, U, n), V, n), n);
      U = u1;
      Qk = mul(Qk, Q, n);
    }
  }
  if (U == 0 || V == 0) return true;
  for (int r = 1; r < s; ++r) {
    V = sub(mul(V, V, n), add(Qk, Qk, n), n);
    if (V == 0) return true;
    Qk = mul(Qk, Qk, n);
  }
  return false;
}

// Selfridge's parameter by the textbook search: the start the test takes and D.
LucasStart lucas_parameter_reference(uint64_t n, int64_t* D_out) {
  if (n == UINT64_MAX || is_square_reference(n)) return LucasStart::composite;
  for (int64_t D = 5;; D = D > 0 ? -(D + 2) : -D + 2) {
    const int j = jacobi_reference(D, n);
    if (j == 0) return static_cast<uint64_t>(D < 0 ? -D : D) == n ? LucasStart::prime : LucasStart::composite;
    if (j == -1) {
      *D_out = D;
      return LucasStart::ladder;
    }
  }
}

void expect_same_parameter(uint64_t n) {
  int64_t D = 0, want_D = 0;
  const LucasStart got = lucas_parameter(n, &D);
  ASSERT_EQ(got, lucas_parameter_reference(n, &want_D)) << n;
  if (got == LucasStart::ladder) {
    ASSERT_EQ(D, want_D) << n;
  }
}

// The parameter search (squares rejected first, the symbols of the first candidates from tables
// by reciprocity) against the textbook search: every small odd number, random odd numbers of
// every size, squares and their neighbours up to the top, and numbers whose D lies beyond the
// tabled candidates (|D| > 35).
TEST(LucasLadder, SelfridgeParameterEqualsTheTextbookSearch) {
  for (uint64_t n = 3; n < scaled(400000); n += 2) expect_same_parameter(n);
  std::mt19937_64 rng(2024);
  int beyond_table = 0;
  for (int i = 0; i < static_cast<int>(scaled(200000)); ++i) {
    const int bits = 3 + static_cast<int>(rng() % 61);
    const uint64_t n = (rng() & ((1ULL << bits) - 1)) | (1ULL << (bits - 1)) | 1;
    expect_same_parameter(n);
    const uint64_t r = (rng() >> (33 + rng() % 30)) | 1;  // odd roots up to 2^31
    for (const uint64_t m : {r * r, r * r + 2, r * r - 2 + (r == 1 ? 4 : 0)}) expect_same_parameter(m);
  }
  for (const uint64_t r : {4294967295ULL, 4294967293ULL, 3037000499ULL, 3037000493ULL, 67108863ULL, 33554431ULL}) {
    for (const uint64_t m : {r * r, r * r + 2, r * r - 2}) expect_same_parameter(m);
  }
  for (uint64_t n = 1000001; beyond_table < 20; n += 2) {
    int64_t D = 0;
    if (lucas_parameter_reference(n, &D) == LucasStart::ladder && (D > 35 || D < -35)) {
      ++beyond_table;
      expect_same_parameter(n);
    }
  }
}

TEST(LucasLadder, EveryOddNumberUpTo3Million) {
  size_t passing_composites = 0;
  for (uint64_t n = 3; n < scaled(3000000); n += 2) {
    const bool want = strong_lucas_reference(n);
    ASSERT_EQ(strong_lucas_test(mont_setup(n)), want) << n;
    passing_composites += want && !is_prime_fast(n);
  }
  EXPECT_GE(passing_composites, 10u);
}

TEST(LucasLadder, RandomOddNumbersOfEverySizeAndTheTop) {
  std::mt19937_64 rng(910);
  size_t passing = 0;
  for (int i = 0; i < static_cast<int>(scaled(300000)); ++i) {
    const int bits = 3 + static_cast<int>(rng() % 61);  // 3 ... 63
    const uint64_t n = (rng() & ((1ULL << bits) - 1)) | (1ULL << (bits - 1)) | 1;
    const bool want = strong_lucas_reference(n);
    ASSERT_EQ(strong_lucas_test(mont_setup(n)), want) << n;
    passing += want;
  }
  for (uint64_t k = 1; k < 40000; k += 2) {
    const uint64_t n = 0 - k;  // 2^64 - k
    ASSERT_EQ(strong_lucas_test(mont_setup(n)), strong_lucas_reference(n)) << n;
  }
  EXPECT_GT(passing, 1000u);
}

}  // namespace
