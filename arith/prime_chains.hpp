// The strong probable-prime test to base 2 of is_prime_fast (the first half of its Baillie-PSW
// test) on up to sixteen odd numbers of any size below 2^64 at once, in interleaved scalar
// Montgomery chains: the squarings of different numbers do not wait for each other, so the
// multiplier runs them back to back where one test alone waits for each product. The prime lanes
// use it for the numbers above their vectors' bound. (The Lucas half gains nothing so: its ladder
// already has four independent products per bit.)
#pragma once
#include <cstdint>

constexpr int prime_chains_batch = 16;

// passes[i] = n[i] is a strong probable prime to base 2, for i < count <= prime_chains_batch.
// Domain: every n[i] odd, n[i] >= 3. The answers equal strong_test_base2's.
void strong_test_base2_chains(const uint64_t* n, int count, bool* passes);
