// Montgomery arithmetic on eight odd moduli below 2^52 at once, in the 52-bit integer
// multiply-add of AVX-512 IFMA (vpmadd52luq / vpmadd52huq), with R = 2^52. Included only by the
// AVX-512 kernel files: every function carries the AVX-512 target itself, so the rest of the
// program is built for plain x86-64 and runs these only where the processor has them.
//
// Exactness of the product (a, b in [0, n), n odd, n < 2^52): lo = ab mod 2^52 and
// hi = floor(ab / 2^52) (the two halves of the 104-bit product); q = lo * n' mod 2^52 with
// n' = n^-1 mod 2^52, so that qn = lo (mod 2^52); as lo and the low half of qn both lie in
// [0, 2^52) they are equal, and ab - qn = (hi - floor(qn / 2^52)) 2^52 exactly. With ab < n 2^52
// and qn < n 2^52 both high halves are below n, so r = hi - floor(qn / 2^52) lies in (-n, n) and
// is ab R^-1 mod n up to one n: r < 0 (a huge unsigned value) is lifted by min(r, r + n).
#pragma once
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define VALDRIN_AVX512_TARGET "avx512f,avx512dq,avx512bw,avx512vl,avx512ifma"
#define VALDRIN_AVX512 __attribute__((target(VALDRIN_AVX512_TARGET)))
#define VALDRIN_AVX512_INLINE __attribute__((target(VALDRIN_AVX512_TARGET), always_inline)) inline

// Forms of the few intrinsics whose unmasked versions start from an undefined register (GCC 12
// warns about it): the same instructions with every lane selected.
VALDRIN_AVX512_INLINE __m512i v_min_epu64(__m512i a, __m512i b) { return _mm512_mask_min_epu64(a, 0xFF, a, b); }
VALDRIN_AVX512_INLINE __m512i v_max_epu64(__m512i a, __m512i b) { return _mm512_mask_max_epu64(a, 0xFF, a, b); }
VALDRIN_AVX512_INLINE __m512d v_round_nearest(__m512d a) {
  return _mm512_mask_roundscale_pd(a, 0xFF, a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
VALDRIN_AVX512_INLINE __m512i v_cvttpd_epi64(__m512d a) {
  return _mm512_mask_cvttpd_epi64(_mm512_setzero_si512(), 0xFF, a);
}
VALDRIN_AVX512_INLINE __m512d v_cvtepu64_pd(__m512i a) { return _mm512_mask_cvtepu64_pd(_mm512_setzero_pd(), 0xFF, a); }
VALDRIN_AVX512_INLINE __m512i v_srli_epi64(__m512i a, unsigned k) { return _mm512_mask_srli_epi64(a, 0xFF, a, k); }
VALDRIN_AVX512_INLINE __m512i v_srlv_epi64(__m512i a, __m512i k) { return _mm512_mask_srlv_epi64(a, 0xFF, a, k); }

// Values up to this bound (exclusive) are valid moduli.
constexpr uint64_t ifma_modulus_limit = 1ULL << 52;
constexpr uint64_t ifma_low_mask = (1ULL << 52) - 1;

struct IfmaModuli {
  __m512i n;     // eight odd moduli below 2^52
  __m512i ninv;  // n^-1 mod 2^52
  __m512i one;   // R mod n = 2^52 mod n: the Montgomery form of 1
};

// n^-1 mod 2^64 lane by lane (Newton's iteration as mont_inverse_2_64).
VALDRIN_AVX512_INLINE __m512i ifma_inverse(__m512i n) {
  const __m512i two = _mm512_set1_epi64(2);
  __m512i x = _mm512_xor_si512(_mm512_mullo_epi64(n, _mm512_set1_epi64(3)), two);  // 5 bits
  for (int i = 0; i < 4; ++i) x = _mm512_mullo_epi64(x, _mm512_sub_epi64(two, _mm512_mullo_epi64(n, x)));
  return x;
}

// 2^52 mod n lane by lane, for odd 3 <= n < 2^52: the quotient from a double division is within
// one of floor(2^52 / n) (n and 2^52 are exact doubles, the division is rounded once, and the
// quotient is below 2^51), so 2^52 - q n lies in [-n, 2n) and one correction either way ends it.
VALDRIN_AVX512_INLINE __m512i ifma_r_mod(__m512i n) {
  const __m512i r52 = _mm512_set1_epi64(int64_t{1} << 52);
  const __m512d q = _mm512_div_pd(_mm512_set1_pd(4503599627370496.0), v_cvtepu64_pd(n));
  const __m512i qi = v_cvttpd_epi64(q);
  __m512i r = _mm512_sub_epi64(r52, _mm512_mullo_epi64(qi, n));
  r = _mm512_mask_add_epi64(r, _mm512_cmplt_epi64_mask(r, _mm512_setzero_si512()), r, n);
  r = _mm512_mask_sub_epi64(r, _mm512_cmpge_epi64_mask(r, n), r, n);
  return r;
}

VALDRIN_AVX512_INLINE IfmaModuli ifma_moduli(__m512i n) {
  return {n, _mm512_and_si512(ifma_inverse(n), _mm512_set1_epi64(ifma_low_mask)), ifma_r_mod(n)};
}

// a b R^-1 mod n lane by lane; a, b in [0, n).
VALDRIN_AVX512_INLINE __m512i ifma_mul(__m512i a, __m512i b, const IfmaModuli& m) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = _mm512_madd52lo_epu64(zero, a, b);
  const __m512i hi = _mm512_madd52hi_epu64(zero, a, b);
  const __m512i q = _mm512_madd52lo_epu64(zero, lo, m.ninv);
  const __m512i r = _mm512_sub_epi64(hi, _mm512_madd52hi_epu64(zero, q, m.n));
  return v_min_epu64(r, _mm512_add_epi64(r, m.n));
}

// a + b mod n; a, b in [0, n): the sum is below 2^53, and s - n wraps above s when s < n.
VALDRIN_AVX512_INLINE __m512i ifma_add(__m512i a, __m512i b, const IfmaModuli& m) {
  const __m512i s = _mm512_add_epi64(a, b);
  return v_min_epu64(s, _mm512_sub_epi64(s, m.n));
}

// a - b mod n; a, b in [0, n): a difference below 0 wraps above every residue.
VALDRIN_AVX512_INLINE __m512i ifma_sub(__m512i a, __m512i b, const IfmaModuli& m) {
  const __m512i d = _mm512_sub_epi64(a, b);
  return v_min_epu64(d, _mm512_add_epi64(d, m.n));
}

#endif
