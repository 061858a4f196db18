// Factor search for odd composite 64-bit numbers in Montgomery arithmetic: Pollard-Brent rho
// for small numbers, the elliptic curve method (Montgomery curves, stage 1 and stage 2) for
// large ones, and trial division as the last resort that cannot fail.
#pragma once
#include <cstdint>

#include "arith/montgomery.hpp"

// Brent's variant of Pollard's rho on x -> x^2 + c (in Montgomery form) from x0, with products
// of up to 64 differences between gcds and a replay when a batch hides the factor. Gives up
// after about step_limit steps. Result: a divisor d with 1 < d < n, or 0 (nothing found, or only
// n). Domain: m set up for an odd composite n; 0 < c < n, x0 < n.
uint64_t rho_brent_factor(const MontModulus& m, uint64_t c, uint64_t x0, uint64_t step_limit);

// The elliptic curve method with up to `curves` curves of Suyama's family (sigma = 6, 7, ...),
// stage-1 bound and stage-2 bound chosen from the size of n. Result: a divisor d with
// 1 < d < n, or 0. Domain: m set up for an odd composite n that is not divisible by 2 or 3.
uint64_t ecm_factor(const MontModulus& m, int curves);

// One curve of the elliptic curve method as ecm_factor runs it: curve `curve` of Suyama's family
// (0 <= curve < suyama_curve_count) with the parameter set `plan` (ecm_plan.hpp), on an odd
// n < 2^63. The ordinary values (in [0, n)) of Z of the stage-1 point and of the stage-2 product,
// whose gcds with n are what the curve finds: the reference of the curves in lanes.
void ecm_curve_values(int plan, uint64_t n, int curve, uint64_t* stage1_z, uint64_t* stage2_product);

// A divisor d with 1 < d < n (not necessarily prime) of an odd composite n < 2^63 that has no
// prime factor up to 1223 (so n >= 1229^2). Always exact: when the fast searches give up, trial
// division finds the least prime factor.
uint64_t find_factor(uint64_t n);
