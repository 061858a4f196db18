// The kernels of the avx512 set (AVX-512 F, DQ, BW, VL and IFMA), one file per family beside this
// header, and the set's table: the trial division by the small primes, the two halves of
// Baillie-PSW and the rho walks, each giving the answers of its scalar form. Each kernel is
// compiled for its instructions by its target attribute; it may run only where the processor and
// the operating system run them.
#pragma once
#include <cstdint>
#include <memory>

#include "arith/kernel_set.hpp"
#include "arith/rho_kernel.hpp"

// Sixteen numbers per Lucas ladder, two vectors of eight; up to thirty-two per base-2 test (the
// set's base2_batch), in as many vectors of eight as they fill.
constexpr int avx512_prime_batch = 16;
constexpr int avx512_base2_batch = 32;
// The primality kernels take odd moduli 3 <= n < 2^52 (IFMA Montgomery arithmetic, R = 2^52).
constexpr uint64_t avx512_prime_limit = 1ULL << 52;

// passes[i] = n[i] is a strong probable prime to base 2, for i < count <= avx512_base2_batch.
void strong_test_base2_avx512(const uint64_t* n, int count, bool* passes);

// The V-ladder and the squarings of the strong Lucas test (P = 1) on a full batch: for every i,
// n[i] odd below 2^52, q[i] = Q mod n[i], n[i] + 1 = d[i] 2^s[i] (idle lanes: n = 3, q = 1,
// d = 1, s = 0). passes[i] as strong_lucas_test's ladder gives it.
void lucas_ladder_avx512(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s, bool* passes);

// The same two tests from 2^52 to below 2^63, in two-limb IFMA Montgomery arithmetic (R = 2^104),
// with the same batches; idle lanes of the base-2 test repeat n[0].
constexpr uint64_t avx512_wide_prime_limit = 1ULL << 63;
void strong_test_base2_wide_avx512(const uint64_t* n, int count, bool* passes);
void lucas_ladder_wide_avx512(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s, bool* passes);

// Bit i of mask[i / 64] is set when the i-th of the 200 small primes (small_primes.hpp) divides
// n, for odd n < 2^64.
void small_prime_mask_avx512(uint64_t n, uint64_t mask[4]);

// The walks of rho slots in exact double-precision arithmetic, eight lanes to a vector, as the
// AVX2 kernel's but signed (every value an integer held in a double, moduli below 2^50, the walk
// value y and the anchor x in [2 - n, n], the product below 2.001 n in magnitude), so the walks
// and products are the same numbers mod n. The walks of `slots` slots (a multiple of 8, at most
// avx512_rho_max_slots) are held in arrays of that many doubles, 64-byte aligned.
constexpr uint64_t avx512_rho_limit = 1ULL << 50;
constexpr int avx512_rho_max_slots = rho_lane_slots;
struct RhoWalks {
  double* n;     // the moduli
  double* ninv;  // 1 / n, rounded
  double* x;     // the anchors
  double* y;     // the walk values
  double* acc;   // the products
};

// Every slot takes `steps` steps y -> y^2 + 1 mod n, multiplying (x - y) into acc.
void rho_run_avx512(const RhoWalks& w, int slots, uint64_t steps);

// g[i] = gcd(|acc[i]|, n[i]) for every slot (gcd(0, n) = n).
void rho_gcds_avx512(const RhoWalks& w, int slots, uint64_t* g);

// The set's rho kernel: rho_lane_slots walks in these arrays (rho_kernel_avx512.cpp).
std::unique_ptr<RhoKernel> make_avx512_rho_kernel();

// Elliptic curves in lanes (curve_kernel_avx512.cpp): sixteen numbers, two vectors of eight, in
// two-limb IFMA Montgomery arithmetic (R = 2^104) for odd moduli below 2^63, and in one limb
// (R = 2^52, a quarter of the cost) when all sixteen moduli are below the narrow limit.
constexpr int avx512_curve_batch = 16;
constexpr uint64_t avx512_curve_limit = 1ULL << 63;
constexpr uint64_t avx512_curve_narrow_limit = 1ULL << 52;

// For every lane i < avx512_curve_batch: curve curve[i] of Suyama's family with the parameter
// set `plan` (ecm_plan.hpp) on the odd n[i] < 2^63, as ecm_curve_values computes it: the ordinary
// values of Z of the stage-1 point and of the stage-2 product.
void curve_batch_avx512(int plan, const uint64_t* n, const int* curve, uint64_t* stage1_z, uint64_t* stage2_product);

// avx512_kernels.cpp: the set.
const KernelSet& avx512_kernels();
