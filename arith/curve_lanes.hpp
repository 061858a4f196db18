// Elliptic curves on many numbers at once: one curve on each of a batch of numbers in the kernel
// set's curve lanes (kernel_set.hpp, curve_batch; the avx512 set: sixteen lanes of two-limb IFMA
// arithmetic), with the gcds that turn the curves' values into factors. The curves are those of
// ecm_factor (factor_fast.hpp, ecm_plan.hpp); a set without curve lanes runs them one by one.
#pragma once
#include <cstdint>

#include "arith/ecm_plan.hpp"

struct KernelSet;

// Numbers per batch; a batch takes one parameter set.
constexpr int curve_lanes_batch = 16;

// The parameter set of n (odd, below 2^63) by its size: the one ecm_factor takes.
int curve_lanes_plan(uint64_t n);

// The parameter set of a part's curve in the search's lanes: the first curve (curve 0) takes the
// smallest set (most parts have a factor it finds, at about half the cost of the set of their
// size: range 975189000 of the 17-digit class about 6 % faster), the further curves the set of
// the part's size.
int curve_lanes_plan_for(uint64_t n, int curve);

// For i < count (1 <= count <= curve_lanes_batch): factor[i] is a divisor d of n[i] with
// 1 < d < n[i] found by curve curve[i] (< suyama_curve_count) of the parameter set `plan`, or 0
// when that curve finds none (or only n[i]). Every n[i] odd and composite, without a prime factor
// up to 3, below kernels.curve_limit when the set has curve lanes (else below 2^63), and of that
// plan. A factor is the gcd of n[i] with a value of the curve, and is checked by division: it is
// exact whatever the kernel computed.
void curve_lanes_run(const KernelSet& kernels, int plan, int count, const uint64_t* n, const int* curve,
                     uint64_t* factor);
