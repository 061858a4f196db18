// The two halves of Baillie-PSW on sixteen numbers below 2^52 at once, in two 512-bit vectors of
// eight lanes with IFMA Montgomery arithmetic (arith/ifma_montgomery.hpp): the base-2 strong test
// (2^d mod n by left-to-right binary powering, a doubling for each set bit, then the test's
// squarings) and the V-ladder of the strong Lucas test. The same steps as the AVX2 and scalar
// forms; only the representation of the residues differs (x R mod n with R = 2^52), and every
// comparison the tests make (with 1, with -1, with 0, 2 V_(d+1) with V_d) is between residues of
// the same scale, so the answers are those of strong_test_base2 and strong_lucas_test.
#include "arith/avx512/avx512_kernels.hpp"

#if defined(__x86_64__)
#include "arith/avx512/ifma_montgomery.hpp"
#include "arith/montgomery.hpp"

namespace {

constexpr int batch = avx512_prime_batch;
constexpr int vectors = batch / 8;

VALDRIN_AVX512_INLINE __m512i load(const uint64_t* p) { return _mm512_loadu_si512(p); }

// The largest of the counts s; the counts as vectors.
VALDRIN_AVX512_INLINE int load_counts(const int* s, __m512i* sv) {
  int max_s = 0;
  alignas(64) uint64_t sd[batch];
  for (int i = 0; i < batch; ++i) {
    sd[i] = static_cast<uint64_t>(s[i]);
    max_s = s[i] > max_s ? s[i] : max_s;
  }
  for (int k = 0; k < vectors; ++k) sv[k] = load(sd + 8 * k);
  return max_s;
}

}  // namespace

VALDRIN_AVX512 void strong_test_base2_avx512(const uint64_t* n, int count, bool* passes) {
  alignas(64) uint64_t nn[batch], d[batch];
  int s[batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < batch; ++i) {
    nn[i] = i < count ? n[i] : 3;  // idle lanes: a harmless modulus
    s[i] = __builtin_ctzll(nn[i] - 1);
    d[i] = (nn[i] - 1) >> s[i];
    all_bits |= d[i];
  }
  IfmaModuli m[vectors];
  __m512i x[vectors], dv[vectors];
  for (int k = 0; k < vectors; ++k) {
    m[k] = ifma_moduli(load(nn + 8 * k));
    x[k] = m[k].one;
    dv[k] = load(d + 8 * k);
  }
  // Leading zero bits square 1 to 1, so every lane runs the same bits.
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m512i probe = _mm512_set1_epi64(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __m512i sq = ifma_mul(x[k], x[k], m[k]);
      x[k] = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(dv[k], probe), sq, ifma_add(sq, sq, m[k]));
    }
  }
  // 2^d = 1 or -1, or one of the next s - 1 squares is -1 (a lane stops counting once r reaches
  // its s; a square that is 1 stays 1 and is never -1).
  __m512i sv[vectors], minus_one[vectors];
  __mmask8 pass[vectors];
  const int max_s = load_counts(s, sv);
  for (int k = 0; k < vectors; ++k) {
    minus_one[k] = _mm512_sub_epi64(m[k].n, m[k].one);
    pass[k] = _mm512_cmpeq_epi64_mask(x[k], m[k].one) | _mm512_cmpeq_epi64_mask(x[k], minus_one[k]);
  }
  for (int r = 1; r < max_s; ++r) {
    const __m512i rv = _mm512_set1_epi64(r);
    for (int k = 0; k < vectors; ++k) {
      x[k] = ifma_mul(x[k], x[k], m[k]);
      pass[k] |= _mm512_mask_cmpeq_epi64_mask(_mm512_cmplt_epi64_mask(rv, sv[k]), x[k], minus_one[k]);
    }
  }
  for (int i = 0; i < count; ++i) passes[i] = (pass[i / 8] >> (i % 8)) & 1;
}

// From k = 0 (V_0 = 2, V_1 = P = 1, Q^0 = 1, Q^1 = Q), so leading zero bits leave a lane where it
// is and every lane runs the same bits. Per bit, with the set bits choosing which of V_k, V_(k+1)
// is squared: V_(2k+1) = V_k V_(k+1) - Q^k, Q^(2k+1) = Q^k Q^(k+1), and the square V^2 - 2 Q',
// Q'^2 of the chosen pair.
VALDRIN_AVX512 void lucas_ladder_avx512(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                                        bool* passes) {
  IfmaModuli m[vectors];
  __m512i v0[vectors], v1[vectors], q0[vectors], q1[vectors], dv[vectors];
  alignas(64) uint64_t r2[batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < batch; ++i) {
    // R^2 mod n = (R mod n) 2^52 mod n, by one 128-by-64 division (the high word is below n).
    const uint64_t r1 = (uint64_t{1} << 52) % n[i];
    r2[i] = mont_mod128(r1 >> 12, r1 << 52, n[i]);
    all_bits |= d[i];
  }
  for (int k = 0; k < vectors; ++k) {
    m[k] = ifma_moduli(load(n + 8 * k));
    v1[k] = m[k].one;
    v0[k] = ifma_add(v1[k], v1[k], m[k]);
    q0[k] = m[k].one;
    q1[k] = ifma_mul(load(q + 8 * k), load(r2 + 8 * k), m[k]);  // Q R mod n
    dv[k] = load(d + 8 * k);
  }
  for (int bit = 63 - __builtin_clzll(all_bits); bit >= 0; --bit) {
    const __m512i probe = _mm512_set1_epi64(int64_t{1} << bit);
    for (int k = 0; k < vectors; ++k) {
      const __mmask8 set = _mm512_test_epi64_mask(dv[k], probe);
      const __m512i mid = ifma_sub(ifma_mul(v0[k], v1[k], m[k]), q0[k], m[k]);
      const __m512i qmid = ifma_mul(q0[k], q1[k], m[k]);
      const __m512i vs = _mm512_mask_blend_epi64(set, v0[k], v1[k]);
      const __m512i qs = _mm512_mask_blend_epi64(set, q0[k], q1[k]);
      const __m512i vsq = ifma_sub(ifma_mul(vs, vs, m[k]), ifma_add(qs, qs, m[k]), m[k]);
      const __m512i qsq = ifma_mul(qs, qs, m[k]);
      v0[k] = _mm512_mask_blend_epi64(set, vsq, mid);
      v1[k] = _mm512_mask_blend_epi64(set, mid, vsq);
      q0[k] = _mm512_mask_blend_epi64(set, qsq, qmid);
      q1[k] = _mm512_mask_blend_epi64(set, qmid, qsq);
    }
  }
  // V_d = 0, or U_d = 0 (2 V_(d+1) = V_d), or one of V_(2d), V_(4d), ..., V_(2^(s-1) d) is 0.
  __m512i sv[vectors];
  __mmask8 pass[vectors];
  const int max_s = load_counts(s, sv);
  const __m512i zero = _mm512_setzero_si512();
  for (int k = 0; k < vectors; ++k) {
    pass[k] = _mm512_cmpeq_epi64_mask(v0[k], zero) |
              _mm512_cmpeq_epi64_mask(ifma_add(v1[k], v1[k], m[k]), v0[k]);
  }
  for (int r = 1; r < max_s; ++r) {
    const __m512i rv = _mm512_set1_epi64(r);
    for (int k = 0; k < vectors; ++k) {
      v0[k] = ifma_sub(ifma_mul(v0[k], v0[k], m[k]), ifma_add(q0[k], q0[k], m[k]), m[k]);
      q0[k] = ifma_mul(q0[k], q0[k], m[k]);
      pass[k] |= _mm512_mask_cmpeq_epi64_mask(_mm512_cmplt_epi64_mask(rv, sv[k]), v0[k], zero);
    }
  }
  for (int i = 0; i < batch; ++i) passes[i] = (pass[i / 8] >> (i % 8)) & 1;
}

#endif
