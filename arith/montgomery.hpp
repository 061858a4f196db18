// Montgomery (REDC) arithmetic modulo an odd 64-bit modulus: the multiplication used by the fast
// primality test and the fast factor searches. A residue x is kept as x*R mod n with R = 2^64;
// a product then costs three 64-bit multiplications and no division.
#pragma once
#include <cstdint>

using mont_u128 = unsigned __int128;

// The constants of one odd modulus n. Every function below takes residues in [0, n).
struct MontModulus {
  uint64_t n;      // the modulus: odd, n >= 3 (any odd n < 2^64 works)
  uint64_t n_inv;  // n^-1 mod 2^64
  uint64_t one;    // R mod n: the Montgomery form of 1
  uint64_t r2;     // R^2 mod n: converts into Montgomery form
};

// n^-1 mod 2^64 for odd n, by Newton's iteration (each step doubles the correct low bits).
constexpr uint64_t mont_inverse_2_64(uint64_t n) {
  uint64_t x = (3 * n) ^ 2;  // correct to 5 bits
  x *= 2 - n * x;            // 10
  x *= 2 - n * x;            // 20
  x *= 2 - n * x;            // 40
  x *= 2 - n * x;            // 80
  return x;
}

// (hi * 2^64 + lo) mod n for hi < n: one hardware 128-by-64 division where there is one.
inline uint64_t mont_mod128(uint64_t hi, uint64_t lo, uint64_t n) {
#if defined(__x86_64__)
  uint64_t quot, rem;
  __asm__("divq %4" : "=a"(quot), "=d"(rem) : "a"(lo), "d"(hi), "rm"(n) : "cc");
  (void)quot;
  return rem;
#else
  return static_cast<uint64_t>(((static_cast<mont_u128>(hi) << 64) | lo) % n);
#endif
}

// The constants for the odd modulus n >= 3.
inline MontModulus mont_setup(uint64_t n) {
  MontModulus m;
  m.n = n;
  m.n_inv = mont_inverse_2_64(n);
  m.one = (0 - n) % n;                    // 2^64 mod n
  m.r2 = mont_mod128(m.one, 0, n);        // 2^128 mod n
  return m;
}

// REDC: t * R^-1 mod n for t < n * 2^64. The low word of t - q*n is zero by the choice of q, so
// the result is the difference of the high words, corrected by n when it is negative.
inline uint64_t mont_redc(mont_u128 t, const MontModulus& m) {
  const uint64_t lo = static_cast<uint64_t>(t);
  const uint64_t hi = static_cast<uint64_t>(t >> 64);
  const uint64_t q = lo * m.n_inv;
  const uint64_t qn_hi = static_cast<uint64_t>((static_cast<mont_u128>(q) * m.n) >> 64);
  const uint64_t r = hi - qn_hi;
  return hi < qn_hi ? r + m.n : r;
}

// Montgomery product a*b*R^-1 mod n.
inline uint64_t mont_mul(uint64_t a, uint64_t b, const MontModulus& m) {
  return mont_redc(static_cast<mont_u128>(a) * b, m);
}

inline uint64_t mont_sqr(uint64_t a, const MontModulus& m) { return mont_mul(a, a, m); }

// (a + b) mod n without overflow for every n < 2^64.
inline uint64_t mont_add(uint64_t a, uint64_t b, const MontModulus& m) {
  const uint64_t room = m.n - b;
  return a >= room ? a - room : a + b;
}

// (a - b) mod n.
inline uint64_t mont_sub(uint64_t a, uint64_t b, const MontModulus& m) {
  const uint64_t r = a - b;
  return a < b ? r + m.n : r;
}

// a / 2 mod n (n odd): exact halving, adding n first when a is odd, without overflow.
inline uint64_t mont_half(uint64_t a, const MontModulus& m) {
  return (a >> 1) + ((a & 1) ? (m.n >> 1) + 1 : 0);
}

// Montgomery form of an ordinary value x < 2^64 (reduced modulo n first by REDC itself:
// x * R^2 < 2^64 * n, so x needs no reduction).
inline uint64_t mont_from(uint64_t x, const MontModulus& m) { return mont_mul(x, m.r2, m); }

// Montgomery form of a small signed integer v, |v| < 2^63.
inline uint64_t mont_from_signed(int64_t v, const MontModulus& m) {
  if (v >= 0) return mont_from(static_cast<uint64_t>(v), m);
  const uint64_t a = mont_from(static_cast<uint64_t>(-v), m);
  return a == 0 ? 0 : m.n - a;
}

// Ordinary value of a Montgomery residue.
inline uint64_t mont_to(uint64_t a, const MontModulus& m) { return mont_redc(a, m); }

// The lazy variant for moduli n < 2^60, used by the factor searches: residues are not fully
// reduced but only kept below a small multiple of n, which saves the final corrections.
inline constexpr uint64_t mont_lazy_limit = 1ULL << 60;

// A representative of a*b*R^-1 mod n in (0, 2n). Domain: n < 2^60 and a*b < 16 n^2 (for example
// both factors below 4n). Then a*b < n*R, and the difference of the high words lies in (-n, n).
inline uint64_t mont_mul_lazy(uint64_t a, uint64_t b, const MontModulus& m) {
  const mont_u128 t = static_cast<mont_u128>(a) * b;
  const uint64_t lo = static_cast<uint64_t>(t);
  const uint64_t hi = static_cast<uint64_t>(t >> 64);
  const uint64_t q = lo * m.n_inv;
  const uint64_t qn_hi = static_cast<uint64_t>((static_cast<mont_u128>(q) * m.n) >> 64);
  return hi + m.n - qn_hi;
}
