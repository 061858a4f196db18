// The two halves of Baillie-PSW on up to sixteen numbers at once: the numbers below the kernel
// set's bounds go to its lane kernels (kernel_set.hpp), the others, and all of them with a set
// without lane kernels, have their base-2 test in the interleaved Montgomery chains of
// prime_chains and their Lucas test one by one. The Selfridge parameters of the Lucas test are
// found here, for every set alike.
#include "arith/prime_lanes.hpp"

#include "arith/kernel_set.hpp"
#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_chains.hpp"

namespace {

// Runs test on the numbers of n from limit on (all of them for limit 0); their lanes in the
// kernel's batch are marked off in in_vector. Returns whether any number is left for the kernel.
template <class RestTest>
bool test_the_rest(uint64_t limit, const uint64_t* n, int count, bool* passes, bool* in_vector, RestTest test) {
  uint64_t rest[prime_lanes_batch];
  int at[prime_lanes_batch];
  int rest_count = 0;
  for (int i = 0; i < count; ++i) {
    in_vector[i] = n[i] < limit;
    if (!in_vector[i]) {
      at[rest_count] = i;
      rest[rest_count++] = n[i];
    }
  }
  if (rest_count > 0) {
    bool rest_passes[prime_lanes_batch];
    test(rest, rest_count, rest_passes);
    for (int k = 0; k < rest_count; ++k) passes[at[k]] = rest_passes[k];
  }
  return rest_count < count;
}

// The Lucas test one number at a time.
void lucas_one_by_one(const uint64_t* n, int count, bool* passes) {
  for (int i = 0; i < count; ++i) passes[i] = strong_lucas_test(mont_setup(n[i]));
}

}  // namespace

void strong_lucas_test_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes) {
  bool in_vector[prime_lanes_batch];
  if (!test_the_rest(kernels.lucas_limit, n, count, passes, in_vector, lucas_one_by_one)) return;
  uint64_t nn[prime_lanes_batch], q[prime_lanes_batch], d[prime_lanes_batch];
  int s[prime_lanes_batch];
  for (int i = 0; i < prime_lanes_batch; ++i) {
    nn[i] = 3;  // idle lanes: a harmless modulus
    q[i] = 1;
    d[i] = 1;
    s[i] = 0;
    if (i >= count || !in_vector[i]) continue;
    int64_t D = 0;
    const LucasStart start = lucas_parameter(n[i], &D);
    if (start != LucasStart::ladder) {
      passes[i] = start == LucasStart::prime;
      in_vector[i] = false;
      continue;
    }
    const int64_t Q = (1 - D) / 4;
    nn[i] = n[i];
    q[i] = Q >= 0 ? static_cast<uint64_t>(Q) % n[i] : (n[i] - static_cast<uint64_t>(-Q) % n[i]) % n[i];
    s[i] = __builtin_ctzll(n[i] + 1);
    d[i] = (n[i] + 1) >> s[i];
  }
  bool vector_passes[prime_lanes_batch];
  kernels.lucas_ladder(nn, q, d, s, vector_passes);
  for (int i = 0; i < count; ++i) {
    if (in_vector[i]) passes[i] = vector_passes[i];
  }
}

void strong_test_base2_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes) {
  bool in_vector[prime_lanes_batch];
  static_assert(prime_chains_batch == prime_lanes_batch);
  if (!test_the_rest(kernels.base2_limit, n, count, passes, in_vector, strong_test_base2_chains)) return;
  // The lanes of the numbers done in chains, and the idle ones, get a stand-in modulus.
  uint64_t m[prime_lanes_batch];
  for (int i = 0; i < prime_lanes_batch; ++i) m[i] = i < count && in_vector[i] ? n[i] : 3;
  bool vector_passes[prime_lanes_batch];
  kernels.strong_test_base2(m, count, vector_passes);
  for (int i = 0; i < count; ++i) {
    if (in_vector[i]) passes[i] = vector_passes[i];
  }
}
