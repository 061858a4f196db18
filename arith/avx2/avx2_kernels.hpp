// The kernels of the avx2 set (AVX2 and FMA, 256-bit vectors of four doubles, exact below 2^50),
// one file per family beside this header, and the set's table. Each kernel is compiled for AVX2
// and FMA by its target attribute; it may run only where the processor has them.
#pragma once
#include <cstdint>
#include <memory>

#include "arith/kernel_set.hpp"
#include "arith/rho_kernel.hpp"

// trial_division_avx2.cpp: KernelSet::small_prime_mask.
void small_prime_mask_avx2(uint64_t n, uint64_t mask[4]);

// prime_lanes_avx2.cpp: KernelSet::strong_test_base2 and lucas_ladder, below 2^50.
void strong_test_base2_avx2(const uint64_t* n, int count, bool* passes);
void lucas_ladder_avx2(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s, bool* passes);

// rho_kernel_avx2.cpp: sixteen walks in four vectors, moduli below 2^50.
std::unique_ptr<RhoKernel> make_avx2_rho_kernel();

// avx2_kernels.cpp: the set.
const KernelSet& avx2_kernels();
