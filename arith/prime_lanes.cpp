// The base-2 strong test on up to sixteen numbers at once: 2^d mod n by left-to-right binary
// powering in four vectors of four lanes (a doubling instead of a multiplication for each set bit),
// then the squarings of the strong test one number at a time.
#include "arith/prime_lanes.hpp"

#include "arith/double_modular.hpp"
#include "arith/fast_primality.hpp"
#include "arith/montgomery.hpp"

namespace {

bool vectors_on = cpu_has_avx2_fma();

bool strong_test_one(uint64_t n) { return strong_test_base2(mont_setup(n)); }

// The strong test's end for n - 1 = d 2^s, given x = 2^d mod n.
bool strong_finish(uint64_t n, uint64_t x, int s) {
  if (x == 1 || x == n - 1) return true;
  for (int r = 1; r < s; ++r) {
    x = static_cast<uint64_t>(static_cast<unsigned __int128>(x) * x % n);
    if (x == n - 1) return true;
  }
  return false;
}

VALDRIN_AVX2 void strong_test_vectors(const uint64_t* n, int count, bool* passes) {
  constexpr int vectors = prime_lanes_batch / 4;
  alignas(32) uint64_t nn[prime_lanes_batch];
  uint64_t d[prime_lanes_batch];
  int s[prime_lanes_batch];
  uint64_t all_bits = 0;
  for (int i = 0; i < prime_lanes_batch; ++i) {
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
  alignas(32) double xs[prime_lanes_batch];
  for (int k = 0; k < vectors; ++k) _mm256_store_pd(xs + 4 * k, x[k]);
  for (int i = 0; i < count; ++i) {
    passes[i] = n[i] < prime_lanes_limit ? strong_finish(n[i], static_cast<uint64_t>(xs[i]), s[i])
                                         : strong_test_one(n[i]);
  }
}

// (a - b) mod n for a, b < n.
inline uint64_t sub_mod(uint64_t a, uint64_t b, uint64_t n) { return a >= b ? a - b : a + (n - b); }

inline uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t n) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % n);
}

// The strong Lucas test's end for n + 1 = d 2^s, given V_d, V_(d+1) and Q^d (P = 1): as in
// strong_lucas_test.
bool lucas_finish(uint64_t n, uint64_t v0, uint64_t v1, uint64_t q0, int s) {
  if (v0 == 0 || (v1 + v1) % n == v0) return true;  // V_d = 0, or U_d = 0
  for (int r = 1; r < s; ++r) {
    v0 = sub_mod(mul_mod(v0, v0, n), (q0 + q0) % n, n);  // V_(2k)
    if (v0 == 0) return true;
    q0 = mul_mod(q0, q0, n);
  }
  return false;
}

// The V-ladder of the strong Lucas test on four vectors of four numbers below 2^50, each with its
// Q (as a residue) and its d; from k = 0 (V_0 = 2, V_1 = P = 1, Q^0 = 1, Q^1 = Q), so leading zero
// bits leave a lane where it is and every lane runs the same bits. Per bit, with the set bits
// choosing which of V_k, V_(k+1) is squared: V_(2k+1) = V_k V_(k+1) - Q^k, Q^(2k+1) = Q^k Q^(k+1),
// and the square V^2 - 2 Q', Q'^2 of the chosen pair.
VALDRIN_AVX2 void lucas_vectors(const uint64_t* n, const uint64_t* q, const uint64_t* d, uint64_t* out_v0,
                                uint64_t* out_v1, uint64_t* out_q0) {
  constexpr int vectors = prime_lanes_batch / 4;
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
  for (int i = 0; i < prime_lanes_batch; ++i) all_bits |= d[i];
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
  for (int k = 0; k < vectors; ++k) {
    alignas(32) double a[4], b[4], c[4];
    _mm256_store_pd(a, v0[k]);
    _mm256_store_pd(b, v1[k]);
    _mm256_store_pd(c, q0[k]);
    for (int j = 0; j < 4; ++j) {
      out_v0[4 * k + j] = static_cast<uint64_t>(a[j]);
      out_v1[4 * k + j] = static_cast<uint64_t>(b[j]);
      out_q0[4 * k + j] = static_cast<uint64_t>(c[j]);
    }
  }
}

bool lucas_one(uint64_t n) { return strong_lucas_test(mont_setup(n)); }

}  // namespace

void strong_lucas_test_lanes(const uint64_t* n, int count, bool* passes) {
  if (!vectors_on) {
    for (int i = 0; i < count; ++i) passes[i] = lucas_one(n[i]);
    return;
  }
  uint64_t nn[prime_lanes_batch], q[prime_lanes_batch], d[prime_lanes_batch];
  int s[prime_lanes_batch];
  bool in_vector[prime_lanes_batch];
  for (int i = 0; i < prime_lanes_batch; ++i) {
    nn[i] = 3;  // idle lanes: a harmless modulus
    q[i] = 1;
    d[i] = 1;
    s[i] = 0;
    in_vector[i] = false;
    if (i >= count) continue;
    if (n[i] >= prime_lanes_limit) {
      passes[i] = lucas_one(n[i]);
      continue;
    }
    int64_t D = 0;
    const LucasStart start = lucas_parameter(n[i], &D);
    if (start != LucasStart::ladder) {
      passes[i] = start == LucasStart::prime;
      continue;
    }
    const int64_t Q = (1 - D) / 4;
    nn[i] = n[i];
    q[i] = Q >= 0 ? static_cast<uint64_t>(Q) % n[i] : (n[i] - static_cast<uint64_t>(-Q) % n[i]) % n[i];
    s[i] = __builtin_ctzll(n[i] + 1);
    d[i] = (n[i] + 1) >> s[i];
    in_vector[i] = true;
  }
  uint64_t v0[prime_lanes_batch], v1[prime_lanes_batch], q0[prime_lanes_batch];
  lucas_vectors(nn, q, d, v0, v1, q0);
  for (int i = 0; i < count; ++i) {
    if (in_vector[i]) passes[i] = lucas_finish(nn[i], v0[i], v1[i], q0[i], s[i]);
  }
}

void strong_test_base2_lanes(const uint64_t* n, int count, bool* passes) {
  if (vectors_on) {
    bool any_small = false;
    for (int i = 0; i < count; ++i) any_small |= n[i] < prime_lanes_limit;
    if (any_small) {
      // Lanes of numbers at or above the limit get a stand-in modulus and are redone one by one.
      uint64_t m[prime_lanes_batch];
      for (int i = 0; i < count; ++i) m[i] = n[i] < prime_lanes_limit ? n[i] : 3;
      strong_test_vectors(m, count, passes);
      for (int i = 0; i < count; ++i) {
        if (n[i] >= prime_lanes_limit) passes[i] = strong_test_one(n[i]);
      }
      return;
    }
  }
  for (int i = 0; i < count; ++i) passes[i] = strong_test_one(n[i]);
}

bool prime_lanes_use_vectors(bool on) {
  vectors_on = on && cpu_has_avx2_fma();
  return vectors_on;
}
