// Pollard-Brent rho on sixteen numbers at once: the per-slot control of the walks (stages,
// gcds, budgets, the replay of a batch whose product hides the factor) and two kernels that
// advance all sixteen walks together, one in exact double-precision arithmetic, four lanes to a
// 256-bit vector (AVX2 and FMA, chosen at run time), one in scalar Montgomery arithmetic.
#include "arith/rho_lanes.hpp"

#include "arith/double_modular.hpp"

#include <cassert>

#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/montgomery.hpp"
#include "arith/vector_kernels.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#define VALDRIN_RHO_VECTORS 1
#else
#define VALDRIN_RHO_VECTORS 0
#endif

namespace {

// Each walk is x_0 = 2, x_(i+1) = x_i^2 + 1 mod n, in Brent's form without the skipped first
// half: at the start of a stage the anchor x takes the current value and every step of the
// stage multiplies x - y into the product. The gcds of the product with n fall on one clock for
// all slots, every rho_lanes_batch steps of the RhoLanes, so that every block of the kernel runs
// a whole batch and the gcds of all busy slots run together. A slot started between two gcd
// points has a first stage up to the next one; the further stages have rho_lanes_batch steps,
// then twice as many each, and end at gcd points too. A gcd costs about as much as 60 steps of
// one slot.

// The modulus of an idle lane: its walk runs along and is never looked at.
constexpr uint64_t idle_modulus = 1229ULL * 1231;

// x^2 + 1 mod n and (a - b) mod n in 128-bit remainders, for the replay.
uint64_t plain_step(uint64_t x, uint64_t n) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * x + 1) % n);
}

uint64_t plain_diff(uint64_t a, uint64_t b, uint64_t n) { return a >= b ? a - b : a + n - b; }

// a[i] = gcd(a[i], n[i]) for four pairs with n[i] odd, by the binary method as in gcd_binary,
// side by side: one binary gcd is a chain of dependent operations (for 50-bit numbers about 70
// rounds of some 6 cycles, as long as 200 steps of one walk in the vector kernel), and the
// chains of four pairs overlap in the pipeline. A finished pair (a = b) stays as it is.
inline void gcd4_round(uint64_t& a, uint64_t& b, bool& running) {
  const uint64_t lo = a < b ? a : b;
  const uint64_t d = (a < b ? b : a) - lo;
  a = lo;
  // Without a branch (d = 0 ends the pair: b = lo): which pair ends when is not predictable.
  b = (d >> __builtin_ctzll(d | (1ULL << 63))) + (lo & (0 - static_cast<uint64_t>(d == 0)));
  running |= d != 0;
}

void gcd4(uint64_t* a, const uint64_t* n) {
  uint64_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
  uint64_t b0 = n[0], b1 = n[1], b2 = n[2], b3 = n[3];
  a0 = a0 == 0 ? b0 : a0 >> __builtin_ctzll(a0);
  a1 = a1 == 0 ? b1 : a1 >> __builtin_ctzll(a1);
  a2 = a2 == 0 ? b2 : a2 >> __builtin_ctzll(a2);
  a3 = a3 == 0 ? b3 : a3 >> __builtin_ctzll(a3);
  for (bool running = true; running;) {
    running = false;
    gcd4_round(a0, b0, running);
    gcd4_round(a1, b1, running);
    gcd4_round(a2, b2, running);
    gcd4_round(a3, b3, running);
  }
  a[0] = a0;
  a[1] = a1;
  a[2] = a2;
  a[3] = a3;
}

// ---------------------------------------------------------------------------------------------
// The scalar kernel: Montgomery residues in the lazy form (mont_mul_lazy, n < 2^60). A walk value
// y stays below 3n (a product below 2n plus one < n), the difference x + 3n - y below 6n, the
// product below 2n, so every multiplication has operands with a*b < 16 n^2. In ordinary terms
// the walk is the same as the one above: with c = R mod n, (yR)^2 R^-1 + R = (y^2 + 1) R.

struct MontLanes {
  MontModulus m[rho_lane_slots];
  uint64_t x[rho_lane_slots], y[rho_lane_slots], acc[rho_lane_slots];

  void load(int s, uint64_t n) {
    m[s] = mont_setup(n);
    y[s] = x[s] = mont_from(2, m[s]);
    acc[s] = m[s].one;
  }
  void anchor(int s) { x[s] = y[s]; }
  uint64_t product(int s) const { return acc[s]; }  // congruent to the product times R
  // REDC of a value below 3n < R is already below n.
  uint64_t value(int s) const { return mont_to(y[s], m[s]); }
  uint64_t anchor_value(int s) const { return mont_to(x[s], m[s]); }

  void run(uint64_t steps) {
    for (uint64_t i = 0; i < steps; ++i) {
      // The slots are independent chains of multiplications: the out-of-order core overlaps them.
      for (int s = 0; s < rho_lane_slots; ++s) {
        const MontModulus& mm = m[s];
        const uint64_t v = mont_mul_lazy(y[s], y[s], mm) + mm.one;
        y[s] = v;
        acc[s] = mont_mul_lazy(acc[s], x[s] + 3 * mm.n - v, mm);
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The vector kernel: every value is an integer held exactly in a double. The product a*b of two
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

  void load(int s, uint64_t modulus) {
    n[s] = static_cast<double>(modulus);
    ninv[s] = 1.0 / n[s];
    x[s] = y[s] = 2.0;
    acc[s] = 1.0;
  }
  void anchor(int s) { x[s] = y[s]; }
  uint64_t product(int s) const {
    const int64_t a = static_cast<int64_t>(acc[s]);
    return static_cast<uint64_t>(a < 0 ? -a : a);
  }
  // x and y lie in [1, n].
  uint64_t value(int s) const { return y[s] == n[s] ? 0 : static_cast<uint64_t>(y[s]); }
  uint64_t anchor_value(int s) const { return x[s] == n[s] ? 0 : static_cast<uint64_t>(x[s]); }

  void run(uint64_t steps);
  // g[s] = gcd(product(s), n[s]) for all sixteen lanes.
  void gcds(uint64_t* g) const;
};

#if VALDRIN_RHO_VECTORS

#define VALDRIN_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

// a*b - q*n with |result| < n; see above.
VALDRIN_AVX2_INLINE __m256d mul_mod_signed(__m256d a, __m256d b, __m256d n, __m256d ninv) {
  return double_mulmod_signed(a, b, DoubleModuli{n, ninv});
}

__attribute__((target("avx2,fma"))) void run_vectors(VectorLanes& s, uint64_t steps) {
  constexpr int vecs = rho_lane_slots / 4;
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  __m256d n[vecs], ninv[vecs], x[vecs], y[vecs], acc[vecs];
  for (int v = 0; v < vecs; ++v) {
    n[v] = _mm256_load_pd(s.n + 4 * v);
    ninv[v] = _mm256_load_pd(s.ninv + 4 * v);
    x[v] = _mm256_load_pd(s.x + 4 * v);
    y[v] = _mm256_load_pd(s.y + 4 * v);
    acc[v] = _mm256_load_pd(s.acc + 4 * v);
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
    _mm256_store_pd(s.y + 4 * v, y[v]);
    _mm256_store_pd(s.acc + 4 * v, acc[v]);
  }
}

void VectorLanes::run(uint64_t steps) { run_vectors(*this, steps); }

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

void VectorLanes::gcds(uint64_t* g) const { gcds_vectors(*this, g); }

#else

void VectorLanes::run(uint64_t) {}  // never chosen: rho_lanes_vectors_supported() is false
void VectorLanes::gcds(uint64_t*) const {}

#endif

}  // namespace

bool rho_lanes_vectors_supported() {
#if VALDRIN_RHO_VECTORS
  return cpu_has_avx2_fma();
#else
  return false;
#endif
}

struct RhoLanes::Impl {
  struct Slot {
    uint64_t n = 0;
    uint64_t budget = 0;
    uint64_t result = 0;
    uint64_t started = 0;      // the clock at start()
    uint64_t batch_start = 0;  // the clock at the last gcd (or at start())
    uint64_t stage_end = 0;    // the clock at which the anchor next takes the walk value
    uint64_t next_stage = 0;   // the length of the stage after that
    uint64_t x_saved = 0;      // anchor and walk value (ordinary, mod n) at the last gcd
    uint64_t y_saved = 0;
    bool busy = false;
  };

  bool vectors = false;
  int busy_count = 0;
  uint64_t clock = 0;  // steps taken by the busy slots since construction
  Slot slots[rho_lane_slots];
  VectorLanes vec;
  MontLanes mont;

  void load(int s, uint64_t n) {
    if (vectors) {
      vec.load(s, n);
    } else {
      mont.load(s, n);
    }
  }
  uint64_t product(int s) const { return vectors ? vec.product(s) : mont.product(s); }
  uint64_t value(int s) const { return vectors ? vec.value(s) : mont.value(s); }
  uint64_t anchor_value(int s) const { return vectors ? vec.anchor_value(s) : mont.anchor_value(s); }
  void anchor(int s) {
    if (vectors) {
      vec.anchor(s);
    } else {
      mont.anchor(s);
    }
  }
  void run(uint64_t steps) {
    if (vectors) {
      vec.run(steps);
    } else {
      mont.run(steps);
    }
  }

  void finish(int s, uint64_t result) {
    Slot& sl = slots[s];
    sl.result = result;
    sl.busy = false;
    --busy_count;
    load(s, idle_modulus);
  }

  // The product of the last batch is 0 mod n: walk the batch again from the saved values in plain
  // arithmetic (the same for both kernels), a gcd per 16 steps, and one a step in the 16 steps
  // whose product is 0 mod n. Result: a proper divisor, or 0 when one step meets n itself.
  static uint64_t replay(const Slot& sl, uint64_t steps) {
    constexpr uint64_t chunk = 16;
    const uint64_t n = sl.n;
    uint64_t y = sl.y_saved;
    for (uint64_t done = 0; done < steps; done += chunk) {
      const uint64_t len = steps - done < chunk ? steps - done : chunk;
      const uint64_t y_chunk = y;
      uint64_t p = 1;
      for (uint64_t i = 0; i < len; ++i) {
        y = plain_step(y, n);
        p = static_cast<uint64_t>(static_cast<unsigned __int128>(p) * plain_diff(sl.x_saved, y, n) % n);
      }
      const uint64_t g = gcd_binary(p, n);
      if (g == 1) continue;
      if (g < n) return g;
      y = y_chunk;
      for (uint64_t i = 0; i < len; ++i) {
        y = plain_step(y, n);
        const uint64_t gi = gcd_binary(plain_diff(sl.x_saved, y, n), n);
        if (gi != 1) return gi < n ? gi : 0;
      }
      return 0;  // not reached: some step of the chunk shares a factor with n
    }
    return 0;  // not reached: some step of the batch shares a factor with n
  }

  // The end of a batch at a gcd point of the clock, with g the gcd of the product with n: either
  // the end of the search or the next batch.
  void batch_end(int s, uint64_t g) {
    Slot& sl = slots[s];
    if (g == sl.n) {
      finish(s, replay(sl, clock - sl.batch_start));
      return;
    }
    if (g != 1) {
      finish(s, g);
      return;
    }
    if (clock - sl.started >= sl.budget) {
      finish(s, 0);
      return;
    }
    if (clock == sl.stage_end) {
      anchor(s);
      sl.stage_end = clock + sl.next_stage;
      sl.next_stage *= 2;
    }
    sl.batch_start = clock;
    sl.x_saved = anchor_value(s);
    sl.y_saved = value(s);
  }
};

RhoLanes::RhoLanes() : impl_(std::make_unique<Impl>()) {
  impl_->vectors = vector_kernels() && rho_lanes_vectors_supported();
  for (int s = 0; s < rho_lane_slots; ++s) impl_->load(s, idle_modulus);
}

RhoLanes::~RhoLanes() = default;

bool RhoLanes::busy(int slot) const { return impl_->slots[slot].busy; }

void RhoLanes::start(int slot, uint64_t n, uint64_t step_budget) {
  assert(slot >= 0 && slot < rho_lane_slots && !busy(slot));
  assert(n % 2 == 1 && n < rho_lanes_limit && n >= 1229ULL * 1229 && step_budget >= 1);
  Impl& im = *impl_;
  Impl::Slot& sl = im.slots[slot];
  sl = Impl::Slot{};
  sl.n = n;
  sl.budget = step_budget;
  sl.started = sl.batch_start = im.clock;
  // The first stage runs to the next gcd point, however short; the next ones are whole batches,
  // doubling.
  sl.stage_end = im.clock - im.clock % rho_lanes_batch + rho_lanes_batch;
  sl.next_stage = rho_lanes_batch;
  sl.x_saved = sl.y_saved = 2;
  sl.busy = true;
  im.load(slot, n);
  ++im.busy_count;
}

uint32_t RhoLanes::advance(int steps) {
  Impl& im = *impl_;
  uint32_t ended = 0;
  uint64_t left = steps < 1 ? 1 : static_cast<uint64_t>(steps);
  while (left > 0 && im.busy_count > 0) {
    // Up to the next gcd point of the clock, which all busy slots share.
    const uint64_t to_gcd = rho_lanes_batch - im.clock % rho_lanes_batch;
    const uint64_t block = left < to_gcd ? left : to_gcd;
    im.run(block);
    im.clock += block;
    left -= block;
    if (block != to_gcd) break;
    // The gcds of all busy slots: in the vector kernel all sixteen lanes side by side, in the
    // scalar one four at a time (the last group padded).
    uint64_t a[rho_lane_slots + 3], n[rho_lane_slots + 3];
    int at_end[rho_lane_slots];
    int count = 0;
    if (im.vectors) {
      im.vec.gcds(a);
      for (int s = 0; s < rho_lane_slots; ++s) {
        if (im.slots[s].busy) {
          a[count] = a[s];
          at_end[count++] = s;
        }
      }
    } else {
      for (int s = 0; s < rho_lane_slots; ++s) {
        if (!im.slots[s].busy) continue;
        a[count] = im.product(s);
        n[count] = im.slots[s].n;
        at_end[count++] = s;
      }
      for (int i = count; i % 4 != 0; ++i) a[i] = n[i] = 1;
      for (int i = 0; i < count; i += 4) gcd4(a + i, n + i);
    }
    for (int i = 0; i < count; ++i) {
      const int s = at_end[i];
      im.batch_end(s, a[i]);
      if (!im.slots[s].busy) ended |= 1u << s;
    }
  }
  return ended;
}

uint64_t RhoLanes::result(int slot) const { return impl_->slots[slot].result; }

int RhoLanes::busy_count() const { return impl_->busy_count; }

bool RhoLanes::uses_vectors() const { return impl_->vectors; }

uint64_t RhoLanes::walk_steps(int slot) const { return impl_->clock - impl_->slots[slot].started; }

uint64_t RhoLanes::walk_value(int slot) const { return impl_->value(slot); }
