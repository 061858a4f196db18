// The two halves of the Baillie-PSW test of is_prime_fast (the strong probable-prime test to base
// 2, the strong Lucas test) on many numbers at once, in the lane kernels of a kernel set where it
// has them (kernel_set.hpp).
#pragma once
#include <cstdint>

struct KernelSet;

// The numbers of one call, at most. Numbers below the set's base2_limit and lucas_limit go to its
// lane kernels; larger ones have their base-2 test in interleaved Montgomery chains
// (arith/prime_chains.hpp) and their Lucas test one by one. The kernels take prime_kernel_batch
// numbers a call (a set's base-2 kernels its base2_batch), so a call runs them as often as needed.
constexpr int prime_lanes_batch = 32;
constexpr int prime_kernel_batch = 16;

// passes[i] = n[i] is a strong probable prime to base 2, for i < count <= prime_lanes_batch.
// Domain: every n[i] odd, n[i] >= 3. The answers equal strong_test_base2's.
void strong_test_base2_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes);

// passes[i] = n[i] is a strong Lucas probable prime with Selfridge's parameters, for
// i < count <= prime_lanes_batch; the answers equal strong_lucas_test's. Domain: every n[i] odd,
// n[i] >= 3.
void strong_lucas_test_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes);
