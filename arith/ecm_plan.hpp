// The plans of the elliptic curve method, made at compile time: the stage-1 multiplier (the
// product of the prime powers up to B1), the stage-2 pairs of baby and giant steps for the primes
// from B1 to B2, one parameter set per size of n, and Suyama's family of curves. Shared by the
// curves one at a time (factor_fast.cpp) and the curves in lanes (curve_lanes.hpp), which follow
// the same plans step by step.
#pragma once
#include <array>
#include <cstdint>
#include <numeric>

constexpr bool small_is_prime(int n) {
  if (n < 2) return false;
  for (int d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The stage-1 multiplier: the product of the largest power of every prime p <= B1 that does not
// exceed B1, as little-endian 64-bit words.
struct Stage1Scalar {
  std::array<uint64_t, 8> words{};
  int bits = 0;
};

constexpr Stage1Scalar stage1_scalar(int b1) {
  Stage1Scalar s;
  s.words[0] = 1;
  for (int p = 2; p <= b1; ++p) {
    if (!small_is_prime(p)) continue;
    uint64_t pe = p;
    while (pe * p <= static_cast<uint64_t>(b1)) pe *= p;
    uint64_t carry = 0;
    for (auto& w : s.words) {
      const unsigned __int128 t = static_cast<unsigned __int128>(w) * pe + carry;
      w = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
  }
  for (int i = 7; i >= 0; --i) {
    if (s.words[i] != 0) {
      s.bits = 64 * i + 64 - __builtin_clzll(s.words[i]);
      break;
    }
  }
  return s;
}

inline constexpr int max_babies = 32;
inline constexpr int max_giants = 160;

// Stage 2 by baby steps j (1 <= j < D/2, coprime to D) and giant steps m*D: every prime p with
// B1 < p <= B2 is m*D + j or m*D - j, and the pair (m, j) is covered by one product term.
struct Stage2Plan {
  int d = 0;
  int baby_count = 0;
  std::array<int, max_babies> babies{};
  int giant_last = 0;                           // giants m = 0 ... giant_last
  std::array<uint32_t, max_giants> masks{};     // bit b of masks[m]: pair (m, babies[b]) used
};

constexpr Stage2Plan stage2_plan(int b1, int b2, int d) {
  Stage2Plan plan;
  plan.d = d;
  int index_of[512] = {};
  for (int j = 1; j < d / 2; ++j) {
    if (std::gcd(j, d) == 1) {
      index_of[j] = plan.baby_count;
      plan.babies[plan.baby_count++] = j;
    }
  }
  for (int p = b1 + 1; p <= b2; ++p) {
    if (!small_is_prime(p)) continue;
    const int m = (p + d / 2) / d;   // nearest multiple of d
    const int r = p - m * d;
    const int j = r < 0 ? -r : r;
    plan.masks[m] |= 1u << index_of[j];
    if (m > plan.giant_last) plan.giant_last = m;
  }
  return plan;
}

// One parameter set: the plans are built at compile time.
template <int B1, int B2, int D>
struct EcmParams {
  static_assert(D % 6 == 0 && D <= 2 * 510, "baby steps need D a multiple of 6");
  static constexpr Stage1Scalar scalar = stage1_scalar(B1);
  static constexpr Stage2Plan plan = stage2_plan(B1, B2, D);
  static_assert(plan.baby_count <= max_babies && plan.giant_last < max_giants, "plan too large");
};

// Suyama's curves: for sigma, u = sigma^2 - 5 and v = 4 sigma, the point (u^3 : v^3) on the
// curve with (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v). The group order is a multiple of 12
// modulo every prime not dividing the discriminant. The constants are small integers.
struct SuyamaCurve {
  int64_t x, z, a24n, a24d;
};

inline constexpr int suyama_curve_count = 96;

constexpr std::array<SuyamaCurve, suyama_curve_count> suyama_curves() {
  std::array<SuyamaCurve, suyama_curve_count> out{};
  for (int i = 0; i < suyama_curve_count; ++i) {
    const int64_t sigma = 6 + i;
    const int64_t u = sigma * sigma - 5, v = 4 * sigma;
    out[i] = SuyamaCurve{u * u * u, v * v * v, (v - u) * (v - u) * (v - u) * (3 * u + v), 16 * u * u * u * v};
  }
  return out;
}

inline constexpr std::array<SuyamaCurve, suyama_curve_count> suyama_table = suyama_curves();


// The parameter sets by the size of n: the plan index is what the curves in lanes share.
using EcmPlan0 = EcmParams<47, 1200, 60>;    // n up to 44 bits
using EcmPlan1 = EcmParams<70, 1750, 60>;    // to 50 bits
using EcmPlan2 = EcmParams<85, 2500, 120>;   // to 56 bits
using EcmPlan3 = EcmParams<125, 3750, 120>;  // to 60 bits
using EcmPlan4 = EcmParams<165, 5000, 210>;  // to 63 bits
inline constexpr int ecm_plan_count = 5;

// The plan of an n of that many bits.
constexpr int ecm_plan_index(int bits) {
  return bits <= 44 ? 0 : bits <= 50 ? 1 : bits <= 56 ? 2 : bits <= 60 ? 3 : 4;
}

// f(EcmPlanK{}) for the plan of that index (0 <= plan < ecm_plan_count).
template <class F>
decltype(auto) with_ecm_plan(int plan, F&& f) {
  switch (plan) {
    case 0: return f(EcmPlan0{});
    case 1: return f(EcmPlan1{});
    case 2: return f(EcmPlan2{});
    case 3: return f(EcmPlan3{});
    default: return f(EcmPlan4{});
  }
}
