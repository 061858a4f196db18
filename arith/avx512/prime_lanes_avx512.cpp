// The two halves of Baillie-PSW on many numbers at once (the base-2 test on up to 32, the Lucas
// ladder on 16), in 512-bit vectors of eight lanes with IFMA Montgomery arithmetic: below 2^52
// with one limb (arith/avx512/ifma_montgomery.hpp, R = 2^52), from 2^52 to below 2^63 with two
// (ifma_two_limb.hpp, R = 2^104). The base-2 strong test
// (2^d mod n by left-to-right binary powering, a doubling for each set bit, then the test's
// squarings) and the V-ladder of the strong Lucas test. The same steps as the AVX2 and scalar
// forms; only the representation of the residues differs (x R mod n with R = 2^52), and every
// comparison the tests make (with 1, with -1, with 0, 2 V_(d+1) with V_d) is between residues of
// the same scale, so the answers are those of strong_test_base2 and strong_lucas_test, with
// either R.
#include "arith/avx512/avx512_kernels.hpp"

#if defined(__x86_64__)
#include "arith/avx512/ifma_lanes.hpp"

namespace {

// Numbers per call: the Lucas ladders take avx512_prime_batch (four independent products a bit
// keep the multiplier busy with two vectors), the base-2 tests up to avx512_base2_batch (a chain
// of squarings that waits on each product: with four vectors in flight instead of two a 50-bit
// number takes 18 ns instead of 34 ns, a 56-bit one 43 ns instead of 73 ns, bench_kernels
// BM_base2_batch), in as many vectors as the numbers fill.

VALDRIN_AVX512_INLINE __m512i load(const uint64_t* p) { return _mm512_loadu_si512(p); }

// The largest of the counts s; the counts as vectors.
template <int batch>
VALDRIN_AVX512_INLINE int load_counts(const int* s, __m512i* sv) {
  constexpr int vectors = batch / 8;
  int max_s = 0;
  alignas(64) uint64_t sd[batch];
  for (int i = 0; i < batch; ++i) {
    sd[i] = static_cast<uint64_t>(s[i]);
    max_s = s[i] > max_s ? s[i] : max_s;
  }
  for (int k = 0; k < vectors; ++k) sv[k] = load(sd + 8 * k);
  return max_s;
}

template <class A, int batch>
VALDRIN_AVX512_INLINE void strong_test_base2(const uint64_t* n, int count, bool* passes, uint64_t idle) {
  constexpr int vectors = batch / 8;
  alignas(64) uint64_t nn[batch], d[batch];
  int s[batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < batch; ++i) {
    nn[i] = i < count ? n[i] : idle;  // idle lanes: a harmless modulus
    s[i] = __builtin_ctzll(nn[i] - 1);
    d[i] = (nn[i] - 1) >> s[i];
    all_bits |= d[i];
  }
  typename A::Mod m[vectors];
  load_moduli<A, batch>(nn, m);
  __m512i x[vectors], dv[vectors];
  for (int k = 0; k < vectors; ++k) {
    x[k] = A::one(m[k]);
    dv[k] = load(d + 8 * k);
  }
  // Leading zero bits square 1 to 1, so every lane runs the same bits.
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m512i probe = _mm512_set1_epi64(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __m512i sq = A::sqr(x[k], m[k]);
      x[k] = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(dv[k], probe), sq, A::add(sq, sq, m[k]));
    }
  }
  // 2^d = 1 or -1, or one of the next s - 1 squares is -1 (a lane stops counting once r reaches
  // its s; a square that is 1 stays 1 and is never -1).
  __m512i sv[vectors], minus_one[vectors];
  __mmask8 pass[vectors];
  const int max_s = load_counts<batch>(s, sv);
  for (int k = 0; k < vectors; ++k) {
    minus_one[k] = _mm512_sub_epi64(A::modulus(m[k]), A::one(m[k]));
    pass[k] = _mm512_cmpeq_epi64_mask(x[k], A::one(m[k])) | _mm512_cmpeq_epi64_mask(x[k], minus_one[k]);
  }
  for (int r = 1; r < max_s; ++r) {
    const __m512i rv = _mm512_set1_epi64(r);
    for (int k = 0; k < vectors; ++k) {
      x[k] = A::sqr(x[k], m[k]);
      pass[k] |= _mm512_mask_cmpeq_epi64_mask(_mm512_cmplt_epi64_mask(rv, sv[k]), x[k], minus_one[k]);
    }
  }
  for (int i = 0; i < count; ++i) passes[i] = (pass[i / 8] >> (i % 8)) & 1;
}

// From k = 0 (V_0 = 2, V_1 = P = 1, Q^0 = 1, Q^1 = Q), so leading zero bits leave a lane where it
// is and every lane runs the same bits. Per bit, with the set bits choosing which of V_k, V_(k+1)
// is squared: V_(2k+1) = V_k V_(k+1) - Q^k, Q^(2k+1) = Q^k Q^(k+1), and the square V^2 - 2 Q',
// Q'^2 of the chosen pair.
template <class A, int batch>
VALDRIN_AVX512_INLINE void lucas_ladder(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                                        bool* passes) {
  constexpr int vectors = batch / 8;
  typename A::Mod m[vectors];
  __m512i v0[vectors], v1[vectors], q0[vectors], q1[vectors], dv[vectors];
  alignas(64) uint64_t r2[batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < batch; ++i) {
    r2[i] = A::r_squared(n[i]);
    all_bits |= d[i];
  }
  load_moduli<A, batch>(n, m);
  for (int k = 0; k < vectors; ++k) {
    v1[k] = A::one(m[k]);
    v0[k] = A::add(v1[k], v1[k], m[k]);
    q0[k] = A::one(m[k]);
    q1[k] = A::mul(load(q + 8 * k), load(r2 + 8 * k), m[k]);  // Q R mod n
    dv[k] = load(d + 8 * k);
  }
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m512i probe = _mm512_set1_epi64(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __mmask8 set = _mm512_test_epi64_mask(dv[k], probe);
      const __m512i mid = A::sub(A::mul(v0[k], v1[k], m[k]), q0[k], m[k]);
      const __m512i qmid = A::mul(q0[k], q1[k], m[k]);
      const __m512i vs = _mm512_mask_blend_epi64(set, v0[k], v1[k]);
      const __m512i qs = _mm512_mask_blend_epi64(set, q0[k], q1[k]);
      const __m512i vsq = A::sub(A::sqr(vs, m[k]), A::add(qs, qs, m[k]), m[k]);
      const __m512i qsq = A::sqr(qs, m[k]);
      v0[k] = _mm512_mask_blend_epi64(set, vsq, mid);
      v1[k] = _mm512_mask_blend_epi64(set, mid, vsq);
      q0[k] = _mm512_mask_blend_epi64(set, qsq, qmid);
      q1[k] = _mm512_mask_blend_epi64(set, qmid, qsq);
    }
  }
  // V_d = 0, or U_d = 0 (2 V_(d+1) = V_d), or one of V_(2d), V_(4d), ..., V_(2^(s-1) d) is 0.
  __m512i sv[vectors];
  __mmask8 pass[vectors];
  const int max_s = load_counts<batch>(s, sv);
  const __m512i zero = _mm512_setzero_si512();
  for (int k = 0; k < vectors; ++k) {
    pass[k] = _mm512_cmpeq_epi64_mask(v0[k], zero) |
              _mm512_cmpeq_epi64_mask(A::add(v1[k], v1[k], m[k]), v0[k]);
  }
  for (int r = 1; r < max_s; ++r) {
    const __m512i rv = _mm512_set1_epi64(r);
    for (int k = 0; k < vectors; ++k) {
      v0[k] = A::sub(A::sqr(v0[k], m[k]), A::add(q0[k], q0[k], m[k]), m[k]);
      q0[k] = A::sqr(q0[k], m[k]);
      pass[k] |= _mm512_mask_cmpeq_epi64_mask(_mm512_cmplt_epi64_mask(rv, sv[k]), v0[k], zero);
    }
  }
  for (int i = 0; i < batch; ++i) passes[i] = (pass[i / 8] >> (i % 8)) & 1;
}

// The base-2 test in as many vectors as count needs: an idle vector costs as much as a full one.
template <class A>
VALDRIN_AVX512_INLINE void strong_test_base2_fitted(const uint64_t* n, int count, bool* passes, uint64_t idle) {
  static_assert(avx512_base2_batch == 32);
  switch ((count + 7) / 8) {
    case 1:
      strong_test_base2<A, 8>(n, count, passes, idle);
      break;
    case 2:
      strong_test_base2<A, 16>(n, count, passes, idle);
      break;
    case 3:
      strong_test_base2<A, 24>(n, count, passes, idle);
      break;
    default:
      strong_test_base2<A, 32>(n, count, passes, idle);
      break;
  }
}

}  // namespace

VALDRIN_AVX512 void strong_test_base2_avx512(const uint64_t* n, int count, bool* passes) {
  strong_test_base2_fitted<OneLimb>(n, count, passes, 3);
}

VALDRIN_AVX512 void lucas_ladder_avx512(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                                        bool* passes) {
  lucas_ladder<OneLimb, avx512_prime_batch>(n, q, d, s, passes);
}

// Idle lanes of the wide base-2 test: the first number again.
VALDRIN_AVX512 void strong_test_base2_wide_avx512(const uint64_t* n, int count, bool* passes) {
  strong_test_base2_fitted<TwoLimb>(n, count, passes, n[0]);
}

VALDRIN_AVX512 void lucas_ladder_wide_avx512(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                                             bool* passes) {
  lucas_ladder<TwoLimb, avx512_prime_batch>(n, q, d, s, passes);
}

#endif
