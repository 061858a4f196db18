// Factor search for odd composite 64-bit numbers: Brent's rho and the elliptic curve method in
// Montgomery arithmetic, with trial division as the exact last resort.
#include "arith/factor_fast.hpp"

#include <array>
#include <type_traits>

#include "arith/ecm_plan.hpp"
#include "arith/gcd.hpp"

namespace {

// ---------------------------------------------------------------------------------------------
// Arithmetic of the searches, in two flavours: L = true is the lazy form for n < 2^60 (values
// below 6n, products below 16 n^2, see mont_mul_lazy), L = false the fully reduced form.

template <bool L>
inline uint64_t f_mul(uint64_t a, uint64_t b, const MontModulus& m) {
  if constexpr (L) {
    return mont_mul_lazy(a, b, m);
  } else {
    return mont_mul(a, b, m);
  }
}

// a + b; lazy: a, b below 2n give a sum below 4n.
template <bool L>
inline uint64_t f_add(uint64_t a, uint64_t b, const MontModulus& m) {
  if constexpr (L) {
    return a + b;
  } else {
    return mont_add(a, b, m);
  }
}

// a - b; lazy: b below 2n, the result a + 2n - b is below a + 2n.
template <bool L>
inline uint64_t f_sub(uint64_t a, uint64_t b, const MontModulus& m) {
  if constexpr (L) {
    return a + 2 * m.n - b;
  } else {
    return mont_sub(a, b, m);
  }
}

// ---------------------------------------------------------------------------------------------
// Montgomery-curve arithmetic on X:Z coordinates of B y^2 = x^3 + A x^2 + x, with
// (A + 2) / 4 = a24n / a24d kept as a fraction, so that no inversion modulo n is needed. In the
// lazy form every coordinate stays below 2n (it is the output of a product).

struct XZ {
  uint64_t x, z;
};

struct Curve {
  uint64_t a24n, a24d;  // (A + 2) / 4 = a24n / a24d
};

// 2P = (a24d ss dd : t (a24d dd + a24n t)) with ss = (X + Z)^2, dd = (X - Z)^2, t = ss - dd.
template <bool L>
inline XZ xdbl(XZ p, const Curve& c, const MontModulus& m) {
  const uint64_t ss = f_mul<L>(f_add<L>(p.x, p.z, m), f_add<L>(p.x, p.z, m), m);
  const uint64_t dd = f_mul<L>(f_sub<L>(p.x, p.z, m), f_sub<L>(p.x, p.z, m), m);
  const uint64_t t = f_sub<L>(ss, dd, m);
  const uint64_t e = f_mul<L>(c.a24d, dd, m);
  return XZ{f_mul<L>(e, ss, m), f_mul<L>(t, f_add<L>(e, f_mul<L>(c.a24n, t, m), m), m)};
}

// P + Q from P, Q and their difference D = P - Q: (Z_D (u + v)^2 : X_D (u - v)^2) with
// u = (X_P - Z_P)(X_Q + Z_Q), v = (X_P + Z_P)(X_Q - Z_Q).
template <bool L>
inline XZ xadd(XZ p, XZ q, XZ diff, const MontModulus& m) {
  const uint64_t u = f_mul<L>(f_sub<L>(p.x, p.z, m), f_add<L>(q.x, q.z, m), m);
  const uint64_t v = f_mul<L>(f_add<L>(p.x, p.z, m), f_sub<L>(q.x, q.z, m), m);
  const uint64_t a = f_add<L>(u, v, m);
  const uint64_t b = f_sub<L>(u, v, m);
  return XZ{f_mul<L>(diff.z, f_mul<L>(a, a, m), m), f_mul<L>(diff.x, f_mul<L>(b, b, m), m)};
}

// Exchanges a and b when flag is 1, without a branch.
inline void cswap(XZ& a, XZ& b, uint64_t flag) {
  const uint64_t mask = 0 - flag;
  const uint64_t tx = (a.x ^ b.x) & mask;
  const uint64_t tz = (a.z ^ b.z) & mask;
  a.x ^= tx;
  b.x ^= tx;
  a.z ^= tz;
  b.z ^= tz;
}

// Stage 1: k P for the stage-1 multiplier k, by the Montgomery ladder (difference P throughout).
template <bool L, class P>
XZ ecm_stage1(XZ p, const Curve& c, const MontModulus& m) {
  constexpr const Stage1Scalar& k = P::scalar;
  XZ r0 = p;
  XZ r1 = xdbl<L>(p, c, m);
  for (int bit = k.bits - 2; bit >= 0; --bit) {
    const uint64_t b = (k.words[bit >> 6] >> (bit & 63)) & 1;
    cswap(r0, r1, b);
    r1 = xadd<L>(r1, r0, p, m);
    r0 = xdbl<L>(r0, c, m);
    cswap(r0, r1, b);
  }
  return r0;
}

// Stage 2 from Q = k P: the product over the planned pairs (m, j) of X_mD Z_j - X_j Z_mD, whose
// gcd with n reveals a prime p for which the order of Q modulo p is a prime in (B1, B2].
template <bool L, class P>
uint64_t ecm_stage2(XZ q, const Curve& c, const MontModulus& mod) {
  constexpr const Stage2Plan& plan = P::plan;
  constexpr int half = plan.d / 2;
  // Odd multiples 1, 3, 5, ... of Q up to half + 1.
  std::array<XZ, plan.d / 4 + 2> odd{};
  const XZ q2 = xdbl<L>(q, c, mod);
  odd[0] = q;
  odd[1] = xadd<L>(q2, q, q, mod);
  for (int i = 2; 2 * i + 1 <= half + 1; ++i) odd[i] = xadd<L>(odd[i - 1], q2, odd[i - 2], mod);
  // The giant step G = D Q.
  XZ g;
  if constexpr (half % 2 == 0) {
    g = xadd<L>(odd[half / 2], odd[half / 2 - 1], q2, mod);  // (half+1)Q + (half-1)Q
  } else {
    g = xdbl<L>(odd[half / 2], c, mod);  // 2 * half Q
  }
  std::array<uint64_t, max_babies> baby_x{}, baby_z{}, baby_xz{};
  for (int b = 0; b < plan.baby_count; ++b) {
    const XZ& p = odd[plan.babies[b] / 2];
    baby_x[b] = p.x;
    baby_z[b] = p.z;
    baby_xz[b] = f_mul<L>(p.x, p.z, mod);
  }
  // Two accumulators, so that consecutive products do not wait for each other.
  uint64_t acc[2] = {mod.one, mod.one};
  int lane = 0;
  XZ prev{mod.one, 0};  // 0 Q, the point at infinity
  XZ cur = prev;
  for (int gm = 0; gm <= plan.giant_last; ++gm) {
    uint32_t mask = plan.masks[gm];
    if (mask != 0) {
      const uint64_t xz = f_mul<L>(cur.x, cur.z, mod);
      while (mask != 0) {
        const int b = __builtin_ctz(mask);
        mask &= mask - 1;
        // X_m Z_j - X_j Z_m = (X_m - X_j)(Z_m + Z_j) - X_m Z_m + X_j Z_j
        const uint64_t t =
            f_mul<L>(f_sub<L>(cur.x, baby_x[b], mod), f_add<L>(cur.z, baby_z[b], mod), mod);
        acc[lane] = f_mul<L>(acc[lane], f_sub<L>(f_add<L>(t, baby_xz[b], mod), xz, mod), mod);
        lane ^= 1;
      }
    }
    XZ next;
    if (gm == 0) {
      next = g;
    } else if (gm == 1) {
      next = xdbl<L>(g, c, mod);
    } else {
      next = xadd<L>(cur, g, prev, mod);
    }
    prev = cur;
    cur = next;
  }
  return f_mul<L>(acc[0], acc[1], mod);
}

// One curve of one parameter set: a proper divisor or 0.
template <bool L, class P>
uint64_t ecm_curve(int index, const MontModulus& m) {
  const SuyamaCurve& s = suyama_table[index];
  const Curve c{mont_from_signed(s.a24n, m), mont_from_signed(s.a24d, m)};
  const XZ p{mont_from_signed(s.x, m), mont_from_signed(s.z, m)};
  const XZ q = ecm_stage1<L, P>(p, c, m);
  uint64_t g = gcd_binary(q.z, m.n);
  if (g > 1) return g < m.n ? g : 0;
  g = gcd_binary(ecm_stage2<L, P>(q, c, m), m.n);
  return g > 1 && g < m.n ? g : 0;
}

template <class P>
uint64_t ecm_curves(const MontModulus& m, int curves) {
  if (curves > suyama_curve_count) curves = suyama_curve_count;
  for (int c = 0; c < curves; ++c) {
    const uint64_t g = m.n < mont_lazy_limit ? ecm_curve<true, P>(c, m) : ecm_curve<false, P>(c, m);
    if (g != 0) return g;
  }
  return 0;
}

// Brent's rho on x -> x^2 + c; see rho_brent_factor. In the lazy form x stays below 3n and the
// differences below 6n.
template <bool L>
uint64_t rho_brent(const MontModulus& m, uint64_t c, uint64_t x0, uint64_t step_limit) {
  constexpr uint64_t batch = 128;
  const auto step = [&](uint64_t v) {
    if constexpr (L) {
      return mont_mul_lazy(v, v, m) + c;
    } else {
      return mont_add(mont_sqr(v, m), c, m);
    }
  };
  const auto diff = [&](uint64_t a, uint64_t b) {
    if constexpr (L) {
      return a + 3 * m.n - b;
    } else {
      return mont_sub(a, b, m);
    }
  };
  // The stages shorter than first_gcd_stage take no gcd of their own: their products are carried
  // into the first gcd, at the end of that stage.
  constexpr uint64_t first_gcd_stage = 32;
  uint64_t y = x0, x = x0, ys = x0;
  uint64_t q = m.one;
  uint64_t g = 1;
  uint64_t r = 1;
  for (; g == 1; r *= 2) {
    if (r > step_limit) return 0;
    x = y;
    for (uint64_t i = 0; i < r; ++i) y = step(y);
    for (uint64_t k = 0; k < r && g == 1; k += batch) {
      ys = y;
      const uint64_t steps = r - k < batch ? r - k : batch;
      for (uint64_t i = 0; i < steps; ++i) {
        y = step(y);
        q = f_mul<L>(q, diff(x, y), m);
      }
      if (r >= first_gcd_stage) g = gcd_binary(q, m.n);
    }
  }
  if (g == m.n) {
    r /= 2;  // the stage of the gcd
    if (r == first_gcd_stage) {
      // The product of the first stages hid the factor: replay them all, one gcd a step.
      y = x0;
      for (uint64_t s = 1; s <= r; s *= 2) {
        x = y;
        for (uint64_t i = 0; i < s; ++i) y = step(y);
        for (uint64_t i = 0; i < s; ++i) {
          y = step(y);
          g = gcd_binary(diff(x, y), m.n);
          if (g != 1) return g < m.n ? g : 0;
        }
      }
      return 0;
    }
    // The batch hid the factor: replay it one step at a time.
    do {
      ys = step(ys);
      g = gcd_binary(diff(x, ys), m.n);
    } while (g == 1);
  }
  return g < m.n ? g : 0;
}

// The least prime factor of an odd composite n by trial division over odd numbers.
uint64_t trial_factor(uint64_t n) {
  for (uint64_t d = 3; d <= n / d; d += 2) {
    if (n % d == 0) return d;
  }
  return 0;  // not reached for a composite n
}

}  // namespace

uint64_t rho_brent_factor(const MontModulus& m, uint64_t c, uint64_t x0, uint64_t step_limit) {
  return m.n < mont_lazy_limit ? rho_brent<true>(m, c, x0, step_limit) : rho_brent<false>(m, c, x0, step_limit);
}

uint64_t ecm_factor(const MontModulus& m, int curves) {
  const int bits = 64 - __builtin_clzll(m.n);
  return with_ecm_plan(ecm_plan_index(bits), [&](auto plan) { return ecm_curves<decltype(plan)>(m, curves); });
}

void ecm_curve_values(int plan, uint64_t n, int curve, uint64_t* stage1_z, uint64_t* stage2_product) {
  const MontModulus m = mont_setup(n);
  const auto ordinary = [&](uint64_t v) { return mont_to(v >= n ? v - n : v, m); };
  with_ecm_plan(plan, [&](auto p) {
    using P = decltype(p);
    const auto run = [&](auto lazy) {
      constexpr bool L = decltype(lazy)::value;
      const SuyamaCurve& s = suyama_table[curve];
      const Curve c{mont_from_signed(s.a24n, m), mont_from_signed(s.a24d, m)};
      const XZ q = ecm_stage1<L, P>(XZ{mont_from_signed(s.x, m), mont_from_signed(s.z, m)}, c, m);
      *stage1_z = ordinary(q.z);
      *stage2_product = ordinary(ecm_stage2<L, P>(q, c, m));
    };
    if (n < mont_lazy_limit) {
      run(std::true_type{});
    } else {
      run(std::false_type{});
    }
  });
}

uint64_t find_factor(uint64_t n) {
  const MontModulus m = mont_setup(n);
  const int bits = 64 - __builtin_clzll(n);
  uint64_t d = 0;
  // Rho alone up to 44 bits; above, a short rho first (it finds the small factors most rests of
  // the search have: stages up to 512 steps below 2^46, 128 above), then the curves. The bounds
  // were chosen on the rough rests of the terms the search follows.
  if (bits <= 44) {
    d = rho_brent_factor(m, m.one, mont_add(m.one, m.one, m), 1ULL << 22);
  } else {
    d = rho_brent_factor(m, m.one, mont_add(m.one, m.one, m), bits <= 46 ? 512 : 128);
    if (d == 0) d = ecm_factor(m, 100);
  }
  // Further rho searches with other constants, then trial division, which cannot fail.
  for (uint64_t c = 2; d == 0 && c < 6; ++c) d = rho_brent_factor(m, mont_from(c, m), m.one, 1ULL << 26);
  if (d == 0) d = trial_factor(n);
  return d;
}
