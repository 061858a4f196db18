// Modular arithmetic on four moduli below 2^50 at once, in 256-bit vectors of doubles with fused
// multiply-add. Every value is an integer in [0, n) held exactly in a double. The product a b
// (below 2^100) is split exactly into h + l by one multiplication and one fused
// multiply-subtract; the quotient estimate round(h / n), taken as round(h * (1/n)), is floor(ab/n)
// or floor(ab/n) + 1 (its relative error is below 3 * 2^-53 and ab/n < 2^50, so the absolute error
// is below 1/2); the remainder h - q n + l is then an integer of magnitude below 2^51, computed
// exactly by a fused multiply-add and an addition, and lies in [-n, n): one conditional addition
// of n brings it to [0, n). This is the floating-point modular multiplication with a precomputed
// inverse (Shoup; Montgomery's and Brent's remarks on double-precision arithmetic), applied lane
// by lane. The functions are compiled for AVX2 and FMA only (the target attribute; the rest of the
// program is built for the baseline processor); only the avx2 kernel set calls them, on processors
// that have the instructions (kernel_set.hpp).
#pragma once
#include <immintrin.h>

#include <cstdint>

// Values up to this bound (exclusive) are valid moduli.
constexpr uint64_t double_modulus_limit = 1ULL << 50;

#define VALDRIN_AVX2 __attribute__((target("avx2,fma")))

struct DoubleModuli {
  __m256d n;     // four odd moduli below 2^50
  __m256d ninv;  // 1.0 / n, rounded
};

VALDRIN_AVX2 inline DoubleModuli double_moduli(const uint64_t* n4) {
  alignas(32) double nd[4], ni[4];
  for (int i = 0; i < 4; ++i) {
    nd[i] = static_cast<double>(n4[i]);
    ni[i] = 1.0 / nd[i];
  }
  return {_mm256_load_pd(nd), _mm256_load_pd(ni)};
}

// a b - q n lane by lane, in (-n, n), for integers |a|, |b| <= n (a b = q n + result).
VALDRIN_AVX2 inline __attribute__((always_inline)) __m256d double_mulmod_signed(__m256d a, __m256d b,
                                                                               const DoubleModuli& m) {
  const __m256d h = _mm256_mul_pd(a, b);
  const __m256d l = _mm256_fmsub_pd(a, b, h);
  const __m256d q = _mm256_round_pd(_mm256_mul_pd(h, m.ninv), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  return _mm256_add_pd(_mm256_fnmadd_pd(q, m.n, h), l);
}

// a b mod n lane by lane; a, b in [0, n).
VALDRIN_AVX2 inline __m256d double_mulmod(__m256d a, __m256d b, const DoubleModuli& m) {
  const __m256d r = double_mulmod_signed(a, b, m);
  return _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), m.n));
}

// a + b mod n lane by lane; a, b in [0, n).
VALDRIN_AVX2 inline __m256d double_addmod(__m256d a, __m256d b, const DoubleModuli& m) {
  const __m256d s = _mm256_add_pd(a, b);
  return _mm256_sub_pd(s, _mm256_and_pd(_mm256_cmp_pd(s, m.n, _CMP_GE_OQ), m.n));
}

// a - b mod n lane by lane; a, b in [0, n).
VALDRIN_AVX2 inline __m256d double_submod(__m256d a, __m256d b, const DoubleModuli& m) {
  const __m256d s = _mm256_sub_pd(a, b);
  return _mm256_add_pd(s, _mm256_and_pd(_mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_LT_OQ), m.n));
}
