// Montgomery arithmetic on eight odd moduli below 2^63 at once with two 52-bit limbs, in the
// 52-bit integer multiply-add of AVX-512 IFMA, with R = 2^104. Residues are kept fully reduced,
// in [0, n), one to a 64-bit lane, and split into limbs a = a0 + a1 2^52 for the products.
// Included only by the AVX-512 kernel files; every function carries the AVX-512 target.
//
// Exactness of the product (word-by-word REDC with n' = -n^-1 mod 2^52): the columns c0 ... c3 of
// a b (weights 1, 2^52, 2^104, 2^156) are sums of at most three 52-bit halves, well inside a
// 64-bit lane. m0 = c0 n' mod 2^52 makes c0 + m0 n0 a multiple of 2^52 (below 2^53, so its carry
// is 0 or 1); m1 = c1 n' mod 2^52 does the same for the next column (its carry below 8). Then
// a b + (m0 + m1 2^52) n = (c2 + c3 2^52) 2^104 exactly, and with m0 + m1 2^52 < 2^104 the
// result r = c2 + c3 2^52 satisfies r < a b / 2^104 + n. For a, b < 2^63 with b < n that is
// below 2n (and below 2^64), so one conditional subtraction, min(r, r - n), gives a b R^-1 mod n
// in [0, n).
#pragma once
#if defined(__x86_64__)
#include "arith/avx512/ifma_montgomery.hpp"
#include "arith/montgomery.hpp"

// Values up to this bound (exclusive) are valid moduli.
constexpr uint64_t ifma_two_limb_limit = 1ULL << 63;

// R mod n = 2^104 mod n and R^2 mod n = 2^208 mod n for an odd n < 2^63, by 128-by-64 divisions
// (each high word below n).
inline uint64_t two_limb_r_mod(uint64_t n) {
  const uint64_t r64 = (0 - n) % n;
  return mont_mod128(r64 >> 24, r64 << 40, n);
}

inline uint64_t two_limb_r_squared(uint64_t n) {
  const uint64_t r64 = (0 - n) % n;
  const uint64_t r128 = mont_mod128(r64, 0, n);
  const uint64_t r192 = mont_mod128(r128, 0, n);
  return mont_mod128(r192 >> 48, r192 << 16, n);
}

VALDRIN_AVX512_INLINE __m512i v_slli_epi64(__m512i a, unsigned k) { return _mm512_mask_slli_epi64(a, 0xFF, a, k); }

struct IfmaWideModuli {
  __m512i n;       // eight odd moduli below 2^63
  __m512i n0, n1;  // their limbs
  __m512i ninv;    // -n^-1 mod 2^52
};

VALDRIN_AVX512_INLINE IfmaWideModuli ifma_wide_moduli(__m512i n) {
  const __m512i low = _mm512_set1_epi64(ifma_low_mask);
  const __m512i ninv = _mm512_and_si512(_mm512_sub_epi64(_mm512_setzero_si512(), ifma_inverse(n)), low);
  return {n, _mm512_and_si512(n, low), v_srli_epi64(n, 52), ninv};
}

// The REDC of the columns c0 ... c3 of a product (see above): the residue in [0, n).
VALDRIN_AVX512_INLINE __m512i ifma_wide_redc(__m512i c0, __m512i c1, __m512i c2, __m512i c3, const IfmaWideModuli& m) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i low = _mm512_set1_epi64(ifma_low_mask);
  const __m512i minus_one = _mm512_set1_epi64(-1);
  // The low half of m n0 is (2^52 - c mod 2^52) mod 2^52, so the column's carry into the next
  // is c / 2^52 plus one where c mod 2^52 is not 0: a test instead of that product.
  const __m512i m0 = _mm512_madd52lo_epu64(zero, c0, m.ninv);
  c1 = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(c1, m0, m.n0), m0, m.n1);
  c1 = _mm512_mask_sub_epi64(c1, _mm512_test_epi64_mask(c0, low), c1, minus_one);  // c0 < 2^52
  c2 = _mm512_madd52hi_epu64(c2, m0, m.n1);
  const __m512i m1 = _mm512_madd52lo_epu64(zero, c1, m.ninv);  // from the low 52 bits of c1
  c2 = _mm512_add_epi64(_mm512_madd52lo_epu64(_mm512_madd52hi_epu64(c2, m1, m.n0), m1, m.n1), v_srli_epi64(c1, 52));
  c2 = _mm512_mask_sub_epi64(c2, _mm512_test_epi64_mask(c1, low), c2, minus_one);
  c3 = _mm512_madd52hi_epu64(c3, m1, m.n1);
  const __m512i r = _mm512_add_epi64(c2, v_slli_epi64(c3, 52));
  return v_min_epu64(r, _mm512_sub_epi64(r, m.n));
}

// a b R^-1 mod n in [0, n), lane by lane; a < 2^63, b in [0, n). The high limbs are below 2^11,
// so a1 b1 < 2^22 has no high half and the top column c3 starts at 0.
VALDRIN_AVX512_INLINE __m512i ifma_wide_mul(__m512i a, __m512i b, const IfmaWideModuli& m) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i low = _mm512_set1_epi64(ifma_low_mask);
  const __m512i a0 = _mm512_and_si512(a, low), a1 = v_srli_epi64(a, 52);
  const __m512i b0 = _mm512_and_si512(b, low), b1 = v_srli_epi64(b, 52);
  const __m512i c0 = _mm512_madd52lo_epu64(zero, a0, b0);
  const __m512i c1 =
      _mm512_madd52lo_epu64(_mm512_madd52lo_epu64(_mm512_madd52hi_epu64(zero, a0, b0), a0, b1), a1, b0);
  const __m512i c2 =
      _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(_mm512_madd52hi_epu64(zero, a0, b1), a1, b0), a1, b1);
  return ifma_wide_redc(c0, c1, c2, zero, m);  // a1 b1 < 2^22: no high half
}

// a^2 R^-1 mod n in [0, n) for a in [0, n): the two cross products a0 a1 as one, a0 (2 a1), whose
// halves sum to the same column values (2 a1 < 2^12 is a valid 52-bit factor).
VALDRIN_AVX512_INLINE __m512i ifma_wide_sqr(__m512i a, const IfmaWideModuli& m) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i a0 = _mm512_and_si512(a, _mm512_set1_epi64(ifma_low_mask)), a1 = v_srli_epi64(a, 52);
  const __m512i a1x2 = _mm512_add_epi64(a1, a1);
  const __m512i c0 = _mm512_madd52lo_epu64(zero, a0, a0);
  const __m512i c1 = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(zero, a0, a0), a0, a1x2);
  const __m512i c2 = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(zero, a0, a1x2), a1, a1);
  return ifma_wide_redc(c0, c1, c2, zero, m);
}

// a + b mod n; a, b in [0, n): the sum is below 2^64, and s - n wraps above s when s < n.
VALDRIN_AVX512_INLINE __m512i ifma_wide_add(__m512i a, __m512i b, const IfmaWideModuli& m) {
  const __m512i s = _mm512_add_epi64(a, b);
  return v_min_epu64(s, _mm512_sub_epi64(s, m.n));
}

// a - b mod n; a, b in [0, n): a difference below 0 wraps above every residue (n < 2^63).
VALDRIN_AVX512_INLINE __m512i ifma_wide_sub(__m512i a, __m512i b, const IfmaWideModuli& m) {
  const __m512i d = _mm512_sub_epi64(a, b);
  return v_min_epu64(d, _mm512_add_epi64(d, m.n));
}

#endif
