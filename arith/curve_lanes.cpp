// Elliptic curves on many numbers at once: a batch in the kernel set's curve lanes, or one by one
// in the curves of factor_fast.cpp, and the gcds of the results.
#include "arith/curve_lanes.hpp"

#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/kernel_set.hpp"

int curve_lanes_plan(uint64_t n) { return ecm_plan_index(64 - __builtin_clzll(n)); }

int curve_lanes_plan_for(uint64_t n, int curve) { return curve == 0 ? 0 : curve_lanes_plan(n); }

void curve_lanes_run(const KernelSet& kernels, int plan, int count, const uint64_t* n, const int* curve,
                     uint64_t* factor) {
  uint64_t lane_n[curve_lanes_batch], z[curve_lanes_batch], product[curve_lanes_batch];
  int lane_curve[curve_lanes_batch];
  // Idle lanes repeat the first number.
  for (int i = 0; i < curve_lanes_batch; ++i) {
    lane_n[i] = n[i < count ? i : 0];
    lane_curve[i] = curve[i < count ? i : 0];
  }
  if (kernels.curve_batch != nullptr) {
    kernels.curve_batch(plan, lane_n, lane_curve, z, product);
  } else {
    for (int i = 0; i < count; ++i) ecm_curve_values(plan, lane_n[i], lane_curve[i], &z[i], &product[i]);
  }
  for (int i = 0; i < count; ++i) {
    // Where stage 1 reaches the point at infinity modulo a prime p of n, every multiple of it does
    // too and the stage-2 product is 0 mod p: its gcd covers stage 1, unless it is n itself.
    uint64_t g = gcd_binary(product[i], n[i]);
    if (g == n[i]) g = gcd_binary(z[i], n[i]);
    factor[i] = g > 1 && g < n[i] && n[i] % g == 0 ? g : 0;
  }
}
