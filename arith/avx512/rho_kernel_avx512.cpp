// The walks of the rho slots in 512-bit vectors of doubles, eight lanes to a vector: the AVX2
// kernel's exact double-precision reduction (see rho_lanes.cpp; moduli below 2^50), twice as
// wide, with mask registers for the corrections, and the binary gcds of the products with their
// moduli side by side in 64-bit integer lanes.
#include "arith/avx512/avx512_kernels.hpp"

#if defined(__x86_64__)
#include "arith/avx512/ifma_montgomery.hpp"

namespace {

// a b - q n with |result| < n, for integers |a|, |b| <= n < 2^50: h + l = a b exactly, q the
// rounded quotient estimate from the precomputed 1 / n, the remainder formed exactly by a fused
// multiply-add and an addition (the bound is proved in rho_lanes.cpp).
VALDRIN_AVX512_INLINE __m512d mul_mod_signed(__m512d a, __m512d b, __m512d n, __m512d ninv) {
  const __m512d h = _mm512_mul_pd(a, b);
  const __m512d l = _mm512_fmsub_pd(a, b, h);
  const __m512d q = v_round_nearest(_mm512_mul_pd(h, ninv));
  return _mm512_add_pd(_mm512_fnmadd_pd(q, n, h), l);
}

// The walk value is kept signed, y in [2 - n, n], without the correction into [1, n] (two of
// sixteen operations a step): its square is the same mod n, and |y| <= n keeps the bound of
// mul_mod_signed. Then |x - y| < 2n, and the product stays below 2.001 n in magnitude: for
// |a| < 2.001 n, |b| < 2n and n < 2^50, |ab / n| < 4.002 n < 2^52.002, so the quotient estimate
// is off by less than 3.0001 * 2^-53 * 4.002 * 2^50 < 1.501 before rounding, |ab - qn| <
// (0.5 + 1.501) n < 2.001 n, and h - qn (below 2^53) and the sum with l are exact as before.
// value() and anchor_value() give the residues in [0, n); the gcds take |product|.
// a^2 - q n + 1, the same value as mul_mod_signed(a, a, n, ninv) + 1 with the addition of 1
// moved off the chain: l is an integer below 2^48 in magnitude, so l + 1 is exact, and so is
// the sum, an integer below n + 1 in magnitude.
VALDRIN_AVX512_INLINE __m512d square_mod_signed_plus_one(__m512d a, __m512d n, __m512d ninv, __m512d one) {
  const __m512d h = _mm512_mul_pd(a, a);
  const __m512d l1 = _mm512_add_pd(_mm512_fmsub_pd(a, a, h), one);
  const __m512d q = v_round_nearest(_mm512_mul_pd(h, ninv));
  return _mm512_add_pd(_mm512_fnmadd_pd(q, n, h), l1);
}

template <int V>
VALDRIN_AVX512_INLINE void run_vectors(const RhoWalks& s, uint64_t steps) {
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d n[V], ninv[V], x[V], y[V], acc[V];
  for (int v = 0; v < V; ++v) {
    n[v] = _mm512_load_pd(s.n + 8 * v);
    ninv[v] = _mm512_load_pd(s.ninv + 8 * v);
    x[v] = _mm512_load_pd(s.x + 8 * v);
    y[v] = _mm512_load_pd(s.y + 8 * v);
    acc[v] = _mm512_load_pd(s.acc + 8 * v);
  }
  for (uint64_t i = 0; i < steps; ++i) {
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      // y = (y^2 mod n) + 1 in [2 - n, n]; x - y in (-2n, 2n); the product in (-2.001 n, 2.001 n).
      y[v] = square_mod_signed_plus_one(y[v], n[v], ninv[v], one);
      acc[v] = mul_mod_signed(acc[v], _mm512_sub_pd(x[v], y[v]), n[v], ninv[v]);
    }
  }
  for (int v = 0; v < V; ++v) {
    _mm512_store_pd(s.y + 8 * v, y[v]);
    _mm512_store_pd(s.acc + 8 * v, acc[v]);
  }
}

// An integer 0 <= v < 2^52 held in a double, as a 64-bit integer.
VALDRIN_AVX512_INLINE __m512i to_int(__m512d v) { return v_cvttpd_epi64(v); }

// v without its trailing zero bits, for 0 < v < 2^63; 0 for v = 0. The lowest set bit 2^k is
// exact as a double, whose exponent field is 1023 + k; for v = 0 the field is 0 and the count
// 0 - 1023 wraps to a shift past every bit.
VALDRIN_AVX512_INLINE __m512i strip_twos(__m512i v) {
  const __m512i low = _mm512_and_si512(v, _mm512_sub_epi64(_mm512_setzero_si512(), v));
  const __m512i field = v_srli_epi64(_mm512_castpd_si512(v_cvtepu64_pd(low)), 52);
  return v_srlv_epi64(v, _mm512_sub_epi64(field, _mm512_set1_epi64(1023)));
}

// The binary gcd as in gcd_binary, on V vectors of eight pairs: per round the smaller of a and b
// stays in a, the odd part of the difference goes to b; a finished pair (a = b, so d = 0) keeps
// b = a.
template <int V>
VALDRIN_AVX512_INLINE void gcd_vectors(const RhoWalks& s, uint64_t* g) {
  const __m512d abs_mask = _mm512_castsi512_pd(_mm512_set1_epi64(0x7fffffffffffffffLL));
  const __m512i zero = _mm512_setzero_si512();
  __m512i a[V], b[V];
  for (int v = 0; v < V; ++v) {
    b[v] = to_int(_mm512_load_pd(s.n + 8 * v));
    const __m512i p = to_int(_mm512_and_pd(_mm512_load_pd(s.acc + 8 * v), abs_mask));
    a[v] = _mm512_mask_mov_epi64(strip_twos(p), _mm512_cmpeq_epi64_mask(p, zero), b[v]);  // gcd(0, n) = n
  }
  for (;;) {
    __mmask8 running = 0;
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const __m512i lo = v_min_epu64(a[v], b[v]);
      const __m512i d = _mm512_sub_epi64(v_max_epu64(a[v], b[v]), lo);
      const __mmask8 live = _mm512_test_epi64_mask(d, d);
      a[v] = lo;
      b[v] = _mm512_mask_mov_epi64(lo, live, strip_twos(d));
      running |= live;
    }
    if (running == 0) break;
  }
  for (int v = 0; v < V; ++v) _mm512_storeu_si512(g + 8 * v, a[v]);
}

}  // namespace

VALDRIN_AVX512 void rho_run_avx512(const RhoWalks& s, int slots, uint64_t steps) {
  switch (slots / 8) {
    case 1: run_vectors<1>(s, steps); break;
    case 2: run_vectors<2>(s, steps); break;
    case 3: run_vectors<3>(s, steps); break;
    default: run_vectors<4>(s, steps); break;
  }
}

VALDRIN_AVX512 void rho_gcds_avx512(const RhoWalks& s, int slots, uint64_t* g) {
  switch (slots / 8) {
    case 1: gcd_vectors<1>(s, g); break;
    case 2: gcd_vectors<2>(s, g); break;
    case 3: gcd_vectors<3>(s, g); break;
    default: gcd_vectors<4>(s, g); break;
  }
}

namespace {

// The rho kernel of the avx512 set: the rho_lane_slots walks in four vectors of eight.
class Avx512RhoKernel final : public RhoKernel {
  // v mod n in [0, n) for an integer v in (-n, n] held in a double; without branches (the sign
  // is a coin toss, and every busy slot asks at every gcd point).
  static uint64_t residue(double v, double n) {
    const int64_t i = static_cast<int64_t>(v), m = static_cast<int64_t>(n);
    const int64_t r = i + (m & (i >> 63));  // in [0, n]
    return static_cast<uint64_t>(r == m ? 0 : r);
  }

 public:
  Avx512RhoKernel() : w_{n_, ninv_, x_, y_, acc_} {}
  void load(int s, uint64_t modulus) override {
    n_[s] = static_cast<double>(modulus);
    ninv_[s] = 1.0 / n_[s];
    x_[s] = y_[s] = 2.0;
    acc_[s] = 1.0;
  }
  void anchor(int s) override { x_[s] = y_[s]; }
  // x and y lie in [2 - n, n] (2 at the start).
  uint64_t value(int s) const override { return residue(y_[s], n_[s]); }
  uint64_t anchor_value(int s) const override { return residue(x_[s], n_[s]); }
  void run(uint64_t steps) override { rho_run_avx512(w_, rho_lane_slots, steps); }
  // All lanes at once, busy or not.
  void gcds(uint32_t, uint64_t* g) const override { rho_gcds_avx512(w_, rho_lane_slots, g); }

 private:
  alignas(64) double n_[rho_lane_slots];
  alignas(64) double ninv_[rho_lane_slots];
  alignas(64) double x_[rho_lane_slots];
  alignas(64) double y_[rho_lane_slots];
  alignas(64) double acc_[rho_lane_slots];
  RhoWalks w_;
};

}  // namespace

std::unique_ptr<RhoKernel> make_avx512_rho_kernel() { return std::make_unique<Avx512RhoKernel>(); }

#endif
