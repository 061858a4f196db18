// The rho kernel of the avx2 set: the walks sixteen at a time in four 256-bit vectors of doubles (AVX2 and
// FMA), moduli below 2^50, and their gcds side by side in the same vectors.
#include "arith/avx2/avx2_kernels.hpp"
#include "arith/avx2/double_modular.hpp"

namespace {

// Every value is an integer held exactly in a double. The product a*b of two
// integers with |a|, |b| <= n < 2^50 is reduced as follows (all operations rounded to nearest):
//
//   h = fl(a*b), l = fma(a, b, -h)      a*b = h + l exactly (the error of a product is a double)
//   q = round(fl(h * ninv))             ninv = fl(1/n)
//   r = fma(-q, n, h) + l               = a*b - q*n, exactly
//
// Bound: h = ab(1 + e1), ninv = (1 + e2)/n, fl(h*ninv) = h*ninv*(1 + e3) with |ei| <= u = 2^-53,
// so fl(h*ninv) = (ab/n)(1 + e) with |e| < 3u + 3u^2 + u^3 < 3.0001 * 2^-53. As |ab/n| <= n
// < 2^50, fl(h*ninv) differs from ab/n by less than 3.0001 * 2^-3 < 0.38; after rounding to the
// nearest integer, |q - ab/n| < 1/2 + 0.38 < 1, that is |ab - qn| < n. The fma gives h - qn
// exactly: it is an integer (h >= 2^53 is an integer, a smaller h is ab itself) of magnitude at
// most |ab - qn| + |l| < n + 2^46 < 2^53. Adding l again is exact for the same reason. So r is
// ab mod n up to a multiple of n, with |r| < n; r < 0 is lifted by one n where a result in
// [0, n) is wanted.
//
// The walk value y is kept in [1, n] (the reduced square plus 1), the anchor x likewise, so the
// difference x - y lies in [-n, n] and needs no correction; the product is kept in (-n, n)
// (signed: its gcd with n is that of its absolute value). This is floating-point modular
// multiplication with a precomputed inverse as in V. Shoup's NTL (MulMod with a floating-point
// quotient estimate), here with the fma giving the exact low half of the product.

struct alignas(32) VectorLanes {
  alignas(32) double n[rho_lane_slots];
  alignas(32) double ninv[rho_lane_slots];
  alignas(32) double x[rho_lane_slots];
  alignas(32) double y[rho_lane_slots];
  alignas(32) double acc[rho_lane_slots];
};

#define VALDRIN_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

// a*b - q*n with |result| < n; see above.
VALDRIN_AVX2_INLINE __m256d mul_mod_signed(__m256d a, __m256d b, __m256d n, __m256d ninv) {
  return double_mulmod_signed(a, b, DoubleModuli{n, ninv});
}

// The walks sixteen at a time, in four vectors (as many as the sixteen 256-bit registers hold
// with their moduli, inverses, anchors and products; more would spill to memory every step).
__attribute__((target("avx2,fma"))) void run_vectors(VectorLanes& s, uint64_t steps) {
  static_assert(rho_lane_slots % 16 == 0);
  constexpr int vecs = 4;
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  for (int group = 0; group < rho_lane_slots; group += 16) {
    __m256d n[vecs], ninv[vecs], x[vecs], y[vecs], acc[vecs];
    for (int v = 0; v < vecs; ++v) {
      n[v] = _mm256_load_pd(s.n + group + 4 * v);
      ninv[v] = _mm256_load_pd(s.ninv + group + 4 * v);
      x[v] = _mm256_load_pd(s.x + group + 4 * v);
      y[v] = _mm256_load_pd(s.y + group + 4 * v);
      acc[v] = _mm256_load_pd(s.acc + group + 4 * v);
    }
    for (uint64_t i = 0; i < steps; ++i) {
      // The four vectors are independent: their chains interleave in the pipeline.
#pragma GCC unroll 4
      for (int v = 0; v < vecs; ++v) {
        const __m256d r = mul_mod_signed(y[v], y[v], n[v], ninv[v]);
        y[v] = _mm256_add_pd(_mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), n[v])), one);
        acc[v] = mul_mod_signed(acc[v], _mm256_sub_pd(x[v], y[v]), n[v], ninv[v]);
      }
    }
    for (int v = 0; v < vecs; ++v) {
      _mm256_store_pd(s.y + group + 4 * v, y[v]);
      _mm256_store_pd(s.acc + group + 4 * v, acc[v]);
    }
  }
}

// An integer 0 <= v < 2^52 held in a double, as a 64-bit integer: the bits of v + 2^52 less those
// of 2^52 (the sum is exact, and its mantissa is v).
VALDRIN_AVX2_INLINE __m256i to_int(__m256d v) {
  const __m256d magic = _mm256_set1_pd(4503599627370496.0);  // 2^52
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(v, magic)), _mm256_castpd_si256(magic));
}

// v with its trailing zero bits removed, for 0 < v < 2^52; 0 for v = 0. The lowest set bit 2^k
// is exact as a double (2^52 + 2^k less 2^52), whose exponent field is 1023 + k; for v = 0 the
// field is 0 and the shift by 2^64 - 1023 gives 0.
VALDRIN_AVX2_INLINE __m256i strip_twos(__m256i v) {
  const __m256i low = _mm256_and_si256(v, _mm256_sub_epi64(_mm256_setzero_si256(), v));
  const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);  // the bits of 2^52
  const __m256d low_d = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(low, magic)), _mm256_castsi256_pd(magic));
  const __m256i k = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(low_d), 52), _mm256_set1_epi64x(1023));
  return _mm256_srlv_epi64(v, k);
}

// The binary gcd of gcd4 on sixteen pairs in four vectors: per round the smaller of a and b
// stays in a, the difference without its factors of 2 goes to b; a finished pair (a = b, so
// d = 0) keeps b = a. All values stay below 2^50, so the signed 64-bit comparison is exact.
__attribute__((target("avx2,fma"))) void gcds_vectors(const VectorLanes& s, uint64_t* g) {
  constexpr int vecs = rho_lane_slots / 4;
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256i zero = _mm256_setzero_si256();
  __m256i a[vecs], b[vecs];
  for (int v = 0; v < vecs; ++v) {
    b[v] = to_int(_mm256_load_pd(s.n + 4 * v));
    const __m256i p = to_int(_mm256_and_pd(_mm256_load_pd(s.acc + 4 * v), abs_mask));
    const __m256i p_odd = strip_twos(p);
    a[v] = _mm256_blendv_epi8(p_odd, b[v], _mm256_cmpeq_epi64(p, zero));  // gcd(0, n) = n
  }
  for (;;) {
    __m256i running = zero;
#pragma GCC unroll 4
    for (int v = 0; v < vecs; ++v) {
      const __m256i gt = _mm256_cmpgt_epi64(a[v], b[v]);
      const __m256i lo = _mm256_blendv_epi8(a[v], b[v], gt);
      const __m256i d = _mm256_sub_epi64(_mm256_blendv_epi8(b[v], a[v], gt), lo);
      const __m256i done = _mm256_cmpeq_epi64(d, zero);
      a[v] = lo;
      b[v] = _mm256_add_epi64(strip_twos(d), _mm256_and_si256(lo, done));
      running = _mm256_or_si256(running, d);
    }
    if (_mm256_testz_si256(running, running)) break;
  }
  for (int v = 0; v < vecs; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + 4 * v), a[v]);
}

class Avx2RhoKernel final : public RhoKernel {
 public:
  void load(int s, uint64_t modulus) override {
    l_.n[s] = static_cast<double>(modulus);
    l_.ninv[s] = 1.0 / l_.n[s];
    l_.x[s] = l_.y[s] = 2.0;
    l_.acc[s] = 1.0;
  }
  void anchor(int s) override { l_.x[s] = l_.y[s]; }
  // x and y lie in [1, n].
  uint64_t value(int s) const override { return l_.y[s] == l_.n[s] ? 0 : static_cast<uint64_t>(l_.y[s]); }
  uint64_t anchor_value(int s) const override { return l_.x[s] == l_.n[s] ? 0 : static_cast<uint64_t>(l_.x[s]); }
  void run(uint64_t steps) override { run_vectors(l_, steps); }
  // All lanes at once, busy or not.
  void gcds(uint32_t, uint64_t* g) const override { gcds_vectors(l_, g); }

 private:
  VectorLanes l_;
};

}  // namespace

std::unique_ptr<RhoKernel> make_avx2_rho_kernel() { return std::make_unique<Avx2RhoKernel>(); }
