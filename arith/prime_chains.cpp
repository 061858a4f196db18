// The base-2 strong test on up to sixteen numbers at once in interleaved Montgomery chains. One
// Montgomery squaring is three 64-bit multiplications in a dependent chain (some 11 cycles here);
// sixteen independent squarings keep the multiplier busy instead.
// Every lane runs the same bit positions, so the loops have no branch on a lane's bits: a set bit
// selects its value by a mask. Only the lanes of the batch's numbers run.
#include "arith/prime_chains.hpp"

#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"

namespace {

constexpr int lanes = prime_chains_batch;

// a when flag, else b, without a branch.
inline uint64_t select(bool flag, uint64_t a, uint64_t b) {
  const uint64_t mask = 0 - static_cast<uint64_t>(flag);
  return b ^ ((a ^ b) & mask);
}

// The Montgomery operations of montgomery.hpp with their corrections by masks instead of
// conditions: interleaved over sixteen numbers, a mispredicted branch of one would stall all.
inline uint64_t mul(uint64_t a, uint64_t b, const MontModulus& m) {
  const mont_u128 t = static_cast<mont_u128>(a) * b;
  const uint64_t hi = static_cast<uint64_t>(t >> 64);
  const uint64_t q = static_cast<uint64_t>(t) * m.n_inv;
  const uint64_t qn_hi = static_cast<uint64_t>((static_cast<mont_u128>(q) * m.n) >> 64);
  return hi - qn_hi + (m.n & (0 - static_cast<uint64_t>(hi < qn_hi)));
}

inline uint64_t add(uint64_t a, uint64_t b, const MontModulus& m) {
  const uint64_t room = m.n - b;
  return select(a >= room, a - room, a + b);
}

inline uint64_t sub(uint64_t a, uint64_t b, const MontModulus& m) {
  return a - b + (m.n & (0 - static_cast<uint64_t>(a < b)));
}

// The highest set bit of the union of the count exponents, or -1.
int top_bit(const uint64_t* d, int count) {
  uint64_t all = 0;
  for (int i = 0; i < count; ++i) all |= d[i];
  return all == 0 ? -1 : 63 - __builtin_clzll(all);
}

int largest(const int* s, int count) {
  int most = 0;
  for (int i = 0; i < count; ++i) most = s[i] > most ? s[i] : most;
  return most;
}

// The test on the first count of n, in G lanes (count <= G; the lanes past count test 3).
template <int G>
void base2_chains(const uint64_t* n, int count, bool* passes) {
  MontModulus m[G];
  uint64_t d[G], x[G];
  int s[G];
  for (int i = 0; i < G; ++i) {
    const uint64_t ni = i < count ? n[i] : 3;
    m[i] = mont_setup(ni);
    s[i] = __builtin_ctzll(ni - 1);
    d[i] = (ni - 1) >> s[i];
  }
  // 2^d left to right. The top six bit positions at once: x = 2^(d >> (top - 5)), a power below
  // 2^64; a lane with a shorter exponent starts with fewer bits (or with 2^0 = 1), and its leading
  // zero bits below square 1 to 1.
  int bit = top_bit(d, G);
  const int first = bit >= 5 ? bit - 5 : 0;
  for (int i = 0; i < G; ++i) x[i] = mont_from(uint64_t{1} << (d[i] >> first), m[i]);
  for (bit = first - 1; bit >= 0; --bit) {
#pragma GCC unroll 16
    for (int i = 0; i < G; ++i) {
      const uint64_t sq = mul(x[i], x[i], m[i]);
      x[i] = select((d[i] >> bit) & 1, add(sq, sq, m[i]), sq);
    }
  }
  // 2^d = 1 or -1, or one of the next s - 1 squares is -1. A lane counts only while r < its s;
  // once a square is 1 it stays 1 and is never -1, so running on changes no answer.
  bool pass[G];
  uint64_t minus_one[G];
  for (int i = 0; i < G; ++i) {
    minus_one[i] = m[i].n - m[i].one;
    pass[i] = x[i] == m[i].one || x[i] == minus_one[i];
  }
  const int max_s = largest(s, G);
  for (int r = 1; r < max_s; ++r) {
#pragma GCC unroll 16
    for (int i = 0; i < G; ++i) {
      x[i] = mul(x[i], x[i], m[i]);
      pass[i] |= (x[i] == minus_one[i]) & (r < s[i]);
    }
  }
  for (int i = 0; i < count; ++i) passes[i] = pass[i];
}

}  // namespace

void strong_test_base2_chains(const uint64_t* n, int count, bool* passes) {
  if (count <= 4) {
    base2_chains<4>(n, count, passes);
  } else if (count <= 8) {
    base2_chains<8>(n, count, passes);
  } else if (count <= 12) {
    base2_chains<12>(n, count, passes);
  } else {
    base2_chains<16>(n, count, passes);
  }
}
