// The prime-lane kernels of the avx2 set: the base-2 strong test (2^d mod n by left-to-right
// binary powering, a doubling for each set bit, then the test's squarings) and the strong Lucas
// test (the V-ladder, then its squarings) on sixteen numbers below 2^50 at once, in four vectors
// of four lanes of exact double-precision arithmetic (double_modular.hpp).
#include "arith/avx2/avx2_kernels.hpp"
#include "arith/avx2/double_modular.hpp"
#include "arith/prime_lanes.hpp"

namespace {

// The counts s of sixteen lanes as four vectors of doubles; returns the largest.
VALDRIN_AVX2 int load_counts(const int* s, __m256d* sv) {
  int max_s = 0;
  for (int k = 0; k < prime_kernel_batch / 4; ++k) {
    alignas(32) double sd[4];
    for (int j = 0; j < 4; ++j) {
      sd[j] = s[4 * k + j];
      max_s = s[4 * k + j] > max_s ? s[4 * k + j] : max_s;
    }
    sv[k] = _mm256_load_pd(sd);
  }
  return max_s;
}

}  // namespace

VALDRIN_AVX2 void strong_test_base2_avx2(const uint64_t* n, int count, bool* passes) {
  constexpr int vectors = prime_kernel_batch / 4;
  alignas(32) uint64_t nn[prime_kernel_batch];
  uint64_t d[prime_kernel_batch];
  int s[prime_kernel_batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < prime_kernel_batch; ++i) {
    nn[i] = i < count ? n[i] : 3;  // idle lanes: a harmless modulus
    s[i] = __builtin_ctzll(nn[i] - 1);
    d[i] = (nn[i] - 1) >> s[i];
    all_bits |= d[i];
  }
  DoubleModuli m[vectors];
  __m256d x[vectors];
  __m256i dv[vectors];
  const __m256d one = _mm256_set1_pd(1.0);
  for (int k = 0; k < vectors; ++k) {
    m[k] = double_moduli(nn + 4 * k);
    x[k] = one;
    dv[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * k));
  }
  // Leading zero bits square 1 to 1, so every lane runs the same bits.
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m256i probe = _mm256_set1_epi64x(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __m256d sq = double_mulmod(x[k], x[k], m[k]);
      const __m256d dbl = double_addmod(sq, sq, m[k]);
      const __m256i set = _mm256_cmpeq_epi64(_mm256_and_si256(dv[k], probe), probe);
      x[k] = _mm256_blendv_pd(sq, dbl, _mm256_castsi256_pd(set));
    }
  }
  // The end of the strong test for n - 1 = d 2^s in the vectors too: 2^d = 1 or -1, or one of
  // the next s - 1 squares is -1 (a lane stops counting once r reaches its s).
  __m256d pass[vectors], minus_one[vectors], sv[vectors];
  const int max_s = load_counts(s, sv);
  const __m256d one_v = _mm256_set1_pd(1.0);
  for (int k = 0; k < vectors; ++k) {
    minus_one[k] = _mm256_sub_pd(m[k].n, one_v);
    pass[k] = _mm256_or_pd(_mm256_cmp_pd(x[k], one_v, _CMP_EQ_OQ), _mm256_cmp_pd(x[k], minus_one[k], _CMP_EQ_OQ));
  }
  for (int r = 1; r < max_s; ++r) {
    const __m256d rv = _mm256_set1_pd(r);
    for (int k = 0; k < vectors; ++k) {
      x[k] = double_mulmod(x[k], x[k], m[k]);
      const __m256d hit = _mm256_and_pd(_mm256_cmp_pd(x[k], minus_one[k], _CMP_EQ_OQ), _mm256_cmp_pd(rv, sv[k], _CMP_LT_OQ));
      pass[k] = _mm256_or_pd(pass[k], hit);
    }
  }
  for (int k = 0; k < vectors; ++k) {
    const int bits = _mm256_movemask_pd(pass[k]);
    for (int j = 0; j < 4 && 4 * k + j < count; ++j) passes[4 * k + j] = (bits >> j) & 1;
  }
}

// The V-ladder of the strong Lucas test on four vectors of four numbers below 2^50, each with its
// Q (as a residue) and its d; from k = 0 (V_0 = 2, V_1 = P = 1, Q^0 = 1, Q^1 = Q), so leading zero
// bits leave a lane where it is and every lane runs the same bits. Per bit, with the set bits
// choosing which of V_k, V_(k+1) is squared: V_(2k+1) = V_k V_(k+1) - Q^k, Q^(2k+1) = Q^k Q^(k+1),
// and the square V^2 - 2 Q', Q'^2 of the chosen pair.
VALDRIN_AVX2 void lucas_ladder_avx2(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                                    bool* passes) {
  constexpr int vectors = prime_kernel_batch / 4;
  DoubleModuli m[vectors];
  __m256d v0[vectors], v1[vectors], q0[vectors], q1[vectors];
  __m256i dv[vectors];
  uint64_t all_bits = 0;
  for (int k = 0; k < vectors; ++k) {
    m[k] = double_moduli(n + 4 * k);
    v0[k] = _mm256_set1_pd(2.0);
    v1[k] = _mm256_set1_pd(1.0);
    q0[k] = _mm256_set1_pd(1.0);
    alignas(32) double qd[4];
    for (int j = 0; j < 4; ++j) qd[j] = static_cast<double>(q[4 * k + j]);
    q1[k] = _mm256_load_pd(qd);
    dv[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * k));
  }
  for (int i = 0; i < prime_kernel_batch; ++i) all_bits |= d[i];
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m256i probe = _mm256_set1_epi64x(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __m256d set = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(dv[k], probe), probe));
      const __m256d mid = double_submod(double_mulmod(v0[k], v1[k], m[k]), q0[k], m[k]);
      const __m256d qmid = double_mulmod(q0[k], q1[k], m[k]);
      const __m256d vs = _mm256_blendv_pd(v0[k], v1[k], set);
      const __m256d qs = _mm256_blendv_pd(q0[k], q1[k], set);
      const __m256d vsq = double_submod(double_mulmod(vs, vs, m[k]), double_addmod(qs, qs, m[k]), m[k]);
      const __m256d qsq = double_mulmod(qs, qs, m[k]);
      v0[k] = _mm256_blendv_pd(vsq, mid, set);
      v1[k] = _mm256_blendv_pd(mid, vsq, set);
      q0[k] = _mm256_blendv_pd(qsq, qmid, set);
      q1[k] = _mm256_blendv_pd(qmid, qsq, set);
    }
  }
  // The end of the strong Lucas test for n + 1 = d 2^s: V_d = 0, or U_d = 0 (2 V_(d+1) = V_d), or
  // one of V_(2d), V_(4d), ..., V_(2^(s-1) d) is 0 (a lane stops counting once r reaches its s).
  __m256d pass[vectors], sv[vectors];
  const int max_s = load_counts(s, sv);
  const __m256d zero = _mm256_setzero_pd();
  for (int k = 0; k < vectors; ++k) {
    pass[k] = _mm256_or_pd(_mm256_cmp_pd(v0[k], zero, _CMP_EQ_OQ),
                           _mm256_cmp_pd(double_addmod(v1[k], v1[k], m[k]), v0[k], _CMP_EQ_OQ));
  }
  for (int r = 1; r < max_s; ++r) {
    const __m256d rv = _mm256_set1_pd(r);
    for (int k = 0; k < vectors; ++k) {
      v0[k] = double_submod(double_mulmod(v0[k], v0[k], m[k]), double_addmod(q0[k], q0[k], m[k]), m[k]);
      q0[k] = double_mulmod(q0[k], q0[k], m[k]);
      const __m256d hit = _mm256_and_pd(_mm256_cmp_pd(v0[k], zero, _CMP_EQ_OQ), _mm256_cmp_pd(rv, sv[k], _CMP_LT_OQ));
      pass[k] = _mm256_or_pd(pass[k], hit);
    }
  }
  for (int k = 0; k < vectors; ++k) {
    const int bits = _mm256_movemask_pd(pass[k]);
    for (int j = 0; j < 4; ++j) passes[4 * k + j] = (bits >> j) & 1;
  }
}
