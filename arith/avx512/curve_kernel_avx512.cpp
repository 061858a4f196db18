// Elliptic curves in lanes: one curve of the elliptic curve method on each of sixteen odd numbers
// below 2^63, two vectors of eight, in two-limb IFMA Montgomery arithmetic (ifma_two_limb.hpp),
// or in one limb (ifma_montgomery.hpp) when all sixteen are below 2^52. Every lane runs the
// stage-1 ladder and the stage 2 of ecm_factor's curves (factor_fast.cpp) with the same plan
// (ecm_plan.hpp), the same formulas in the same order, so the points and products are the same
// residues; only R differs (2^104 or 2^52 here, 2^64 there), and the ordinary values given back
// do not depend on it.
#include "arith/avx512/avx512_kernels.hpp"

#if defined(__x86_64__)
#include "arith/avx512/ifma_lanes.hpp"
#include "arith/ecm_plan.hpp"

namespace {

constexpr int V = avx512_curve_batch / 8;

// The arithmetic (ifma_lanes.hpp): TwoLimb for moduli below 2^63, OneLimb (about a quarter of
// the multiplications' cost) when all sixteen moduli of a batch are below 2^52.

// V vectors of eight residues, and the moduli of their lanes.
struct Lanes {
  __m512i v[V];
};

template <class A>
struct Moduli {
  typename A::Mod m[V];
};

template <class A>
VALDRIN_AVX512_INLINE Lanes mul(const Lanes& a, const Lanes& b, const Moduli<A>& m) {
  Lanes r;
  for (int i = 0; i < V; ++i) r.v[i] = A::mul(a.v[i], b.v[i], m.m[i]);
  return r;
}

template <class A>
VALDRIN_AVX512_INLINE Lanes sqr(const Lanes& a, const Moduli<A>& m) {
  Lanes r;
  for (int i = 0; i < V; ++i) r.v[i] = A::sqr(a.v[i], m.m[i]);
  return r;
}

template <class A>
VALDRIN_AVX512_INLINE Lanes add(const Lanes& a, const Lanes& b, const Moduli<A>& m) {
  Lanes r;
  for (int i = 0; i < V; ++i) r.v[i] = A::add(a.v[i], b.v[i], m.m[i]);
  return r;
}

template <class A>
VALDRIN_AVX512_INLINE Lanes sub(const Lanes& a, const Lanes& b, const Moduli<A>& m) {
  Lanes r;
  for (int i = 0; i < V; ++i) r.v[i] = A::sub(a.v[i], b.v[i], m.m[i]);
  return r;
}

struct Point {
  Lanes x, z;
};

struct CurveLanes {
  Lanes a24n, a24d;
};

// The formulas of factor_fast.cpp's xdbl and xadd, operation for operation.
template <class A>
VALDRIN_AVX512_INLINE Point xdbl(const Point& p, const CurveLanes& c, const Moduli<A>& m) {
  const Lanes s = add(p.x, p.z, m);
  const Lanes d = sub(p.x, p.z, m);
  const Lanes ss = sqr(s, m);
  const Lanes dd = sqr(d, m);
  const Lanes t = sub(ss, dd, m);
  const Lanes e = mul(c.a24d, dd, m);
  return Point{mul(e, ss, m), mul(t, add(e, mul(c.a24n, t, m), m), m)};
}

template <class A>
VALDRIN_AVX512_INLINE Point xadd(const Point& p, const Point& q, const Point& diff, const Moduli<A>& m) {
  const Lanes u = mul(sub(p.x, p.z, m), add(q.x, q.z, m), m);
  const Lanes v = mul(add(p.x, p.z, m), sub(q.x, q.z, m), m);
  const Lanes a = add(u, v, m);
  const Lanes b = sub(u, v, m);
  return Point{mul(diff.z, sqr(a, m), m), mul(diff.x, sqr(b, m), m)};
}

// Stage 1: k P by the Montgomery ladder. Every lane takes the same bit of k, so the exchange of
// the scalar ladder is a branch here; both forms compute R0 + R1 with the arguments in the same
// order and double the same point.
template <class P, class A>
VALDRIN_AVX512 Point stage1(const Point& p, const CurveLanes& c, const Moduli<A>& m) {
  constexpr const Stage1Scalar& k = P::scalar;
  Point r0 = p;
  Point r1 = xdbl(p, c, m);
  for (int bit = k.bits - 2; bit >= 0; --bit) {
    if ((k.words[bit >> 6] >> (bit & 63)) & 1) {
      r0 = xadd(r0, r1, p, m);
      r1 = xdbl(r1, c, m);
    } else {
      r1 = xadd(r1, r0, p, m);
      r0 = xdbl(r0, c, m);
    }
  }
  return r0;
}

// Stage 2 from Q as ecm_stage2: the product of X_mD Z_j - X_j Z_mD over the planned pairs.
template <class P, class A>
VALDRIN_AVX512 Lanes stage2(const Point& q, const CurveLanes& c, const Lanes& one, const Moduli<A>& mod) {
  constexpr const Stage2Plan& plan = P::plan;
  constexpr int half = plan.d / 2;
  Point odd[plan.d / 4 + 2];
  const Point q2 = xdbl(q, c, mod);
  odd[0] = q;
  odd[1] = xadd(q2, q, q, mod);
  for (int i = 2; 2 * i + 1 <= half + 1; ++i) odd[i] = xadd(odd[i - 1], q2, odd[i - 2], mod);
  Point g;
  if constexpr (half % 2 == 0) {
    g = xadd(odd[half / 2], odd[half / 2 - 1], q2, mod);
  } else {
    g = xdbl(odd[half / 2], c, mod);
  }
  Lanes baby_x[plan.baby_count], baby_z[plan.baby_count], baby_xz[plan.baby_count];
  for (int b = 0; b < plan.baby_count; ++b) {
    const Point& p = odd[plan.babies[b] / 2];
    baby_x[b] = p.x;
    baby_z[b] = p.z;
    baby_xz[b] = mul(p.x, p.z, mod);
  }
  Lanes acc[2] = {one, one};
  int lane = 0;
  Lanes zero;
  for (int i = 0; i < V; ++i) zero.v[i] = _mm512_setzero_si512();
  Point prev{one, zero};
  Point cur = prev;
  for (int gm = 0; gm <= plan.giant_last; ++gm) {
    uint32_t mask = plan.masks[gm];
    if (mask != 0) {
      const Lanes xz = mul(cur.x, cur.z, mod);
      while (mask != 0) {
        const int b = __builtin_ctz(mask);
        mask &= mask - 1;
        const Lanes t = mul(sub(cur.x, baby_x[b], mod), add(cur.z, baby_z[b], mod), mod);
        acc[lane] = mul(acc[lane], sub(add(t, baby_xz[b], mod), xz, mod), mod);
        lane ^= 1;
      }
    }
    Point next;
    if (gm == 0) {
      next = g;
    } else if (gm == 1) {
      next = xdbl(g, c, mod);
    } else {
      next = xadd(cur, g, prev, mod);
    }
    prev = cur;
    cur = next;
  }
  return mul(acc[0], acc[1], mod);
}

VALDRIN_AVX512_INLINE Lanes load(const uint64_t* p) {
  Lanes r;
  for (int i = 0; i < V; ++i) r.v[i] = _mm512_load_si512(p + 8 * i);
  return r;
}

// The Montgomery forms of the curve's small signed constants, lane by lane: |v| R^2 R^-1, negated
// mod n for a negative v (|v| < 2^56 is a valid first factor of the product).
template <class A>
VALDRIN_AVX512_INLINE Lanes from_signed(const uint64_t* abs_values, const uint64_t* negative, const Lanes& r2,
                                        const Moduli<A>& m) {
  const Lanes a = mul(load(abs_values), r2, m);
  Lanes r;
  for (int i = 0; i < V; ++i) {
    const __mmask8 neg = _mm512_test_epi64_mask(_mm512_load_si512(negative + 8 * i), _mm512_load_si512(negative + 8 * i));
    // n - a for a negative value, and 0 stays 0.
    const __m512i minus = A::sub(_mm512_setzero_si512(), a.v[i], m.m[i]);
    r.v[i] = _mm512_mask_mov_epi64(a.v[i], neg, minus);
  }
  return r;
}

template <class P, class A>
VALDRIN_AVX512 void curves(const uint64_t* n, const int* curve, uint64_t* stage1_z, uint64_t* stage2_product) {
  alignas(64) uint64_t nn[avx512_curve_batch], r2[avx512_curve_batch];
  alignas(64) uint64_t val[4][avx512_curve_batch], neg[4][avx512_curve_batch];
  for (int l = 0; l < avx512_curve_batch; ++l) {
    nn[l] = n[l];
    r2[l] = A::r_squared(n[l]);  // takes an ordinary value into Montgomery form
    const SuyamaCurve& s = suyama_table[curve[l]];
    const int64_t v[4] = {s.x, s.z, s.a24n, s.a24d};
    for (int k = 0; k < 4; ++k) {
      neg[k][l] = v[k] < 0;
      // |v| mod n: a residue, as the one-limb product takes (the constants reach 2^56).
      val[k][l] = (v[k] < 0 ? 0 - static_cast<uint64_t>(v[k]) : static_cast<uint64_t>(v[k])) % n[l];
    }
  }
  Moduli<A> m;
  load_moduli<A, avx512_curve_batch>(nn, m.m);
  const Lanes r2v = load(r2);
  const Point p{from_signed(val[0], neg[0], r2v, m), from_signed(val[1], neg[1], r2v, m)};
  const CurveLanes c{from_signed(val[2], neg[2], r2v, m), from_signed(val[3], neg[3], r2v, m)};
  Lanes unit;
  for (int i = 0; i < V; ++i) unit.v[i] = _mm512_set1_epi64(1);
  const Lanes one = mul(unit, r2v, m);  // R mod n
  const Point q = stage1<P>(p, c, m);
  const Lanes product = stage2<P>(q, c, one, m);
  // Ordinary values: a R^-1 = a * 1 R^-1.
  const Lanes z = mul(q.z, unit, m);
  const Lanes pr = mul(product, unit, m);
  for (int i = 0; i < V; ++i) {
    _mm512_storeu_si512(stage1_z + 8 * i, z.v[i]);
    _mm512_storeu_si512(stage2_product + 8 * i, pr.v[i]);
  }
}

template <class A>
VALDRIN_AVX512 void curves_of_plan(int plan, const uint64_t* n, const int* curve, uint64_t* stage1_z,
                                   uint64_t* stage2_product) {
  switch (plan) {
    case 0: curves<EcmPlan0, A>(n, curve, stage1_z, stage2_product); break;
    case 1: curves<EcmPlan1, A>(n, curve, stage1_z, stage2_product); break;
    case 2: curves<EcmPlan2, A>(n, curve, stage1_z, stage2_product); break;
    case 3: curves<EcmPlan3, A>(n, curve, stage1_z, stage2_product); break;
    default: curves<EcmPlan4, A>(n, curve, stage1_z, stage2_product); break;
  }
}

}  // namespace

VALDRIN_AVX512 void curve_batch_avx512(int plan, const uint64_t* n, const int* curve, uint64_t* stage1_z,
                                       uint64_t* stage2_product) {
  bool narrow = true;
  for (int l = 0; l < avx512_curve_batch; ++l) narrow &= n[l] < avx512_curve_narrow_limit;
  if (narrow) {
    curves_of_plan<OneLimb>(plan, n, curve, stage1_z, stage2_product);
  } else {
    curves_of_plan<TwoLimb>(plan, n, curve, stage1_z, stage2_product);
  }
}

#endif
