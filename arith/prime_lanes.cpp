// The two halves of Baillie-PSW on up to sixteen numbers at once: the numbers below the kernel
// set's bounds go to its lane kernels (kernel_set.hpp), those from there below its wide bound to
// its wide lane kernels, the others, and all of them with a set without lane kernels, have their
// base-2 test in the interleaved Montgomery chains of prime_chains and their Lucas test one by one. The Selfridge parameters of the Lucas test are
// found here, for every set alike.
#include "arith/prime_lanes.hpp"

#include "arith/kernel_set.hpp"
#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_chains.hpp"

namespace {

// The numbers n[i] with lo <= n[i] < hi (hi = UINT64_MAX: every n[i] from lo on), and their
// places.
int gather(const uint64_t* n, int count, uint64_t lo, uint64_t hi, uint64_t* out, int* at) {
  int c = 0;
  for (int i = 0; i < count; ++i) {
    if (n[i] >= lo && (n[i] < hi || hi == UINT64_MAX)) {
      at[c] = i;
      out[c++] = n[i];
    }
  }
  return c;
}

// Runs test on the numbers of n from lo to below hi (as gather), putting the answers in their
// places; the group's further entries are 3, a harmless modulus.
template <class Test>
void test_group(const uint64_t* n, int count, uint64_t lo, uint64_t hi, bool* passes, Test test) {
  if (lo >= hi) return;
  uint64_t group[prime_lanes_batch];
  for (uint64_t& g : group) g = 3;
  int at[prime_lanes_batch];
  const int c = gather(n, count, lo, hi, group, at);
  if (c == 0) return;
  bool group_passes[prime_lanes_batch];
  test(group, c, group_passes);
  for (int k = 0; k < c; ++k) passes[at[k]] = group_passes[k];
}

// The Lucas test one number at a time.
void lucas_one_by_one(const uint64_t* n, int count, bool* passes) {
  for (int i = 0; i < count; ++i) passes[i] = strong_lucas_test(mont_setup(n[i]));
}

using LucasLadder = void (*)(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s, bool* passes);

// The Lucas test of count numbers in a ladder kernel: Selfridge's parameters here, the ladder in
// the lanes (idle lanes and the numbers the parameter search decides: n = 3, q = 1, d = 1, s = 0).
void lucas_in_lanes(LucasLadder ladder, const uint64_t* n, int count, bool* passes) {
  uint64_t nn[prime_lanes_batch], q[prime_lanes_batch], d[prime_lanes_batch];
  int s[prime_lanes_batch];
  bool in_vector[prime_lanes_batch];
  for (int i = 0; i < prime_lanes_batch; ++i) {
    nn[i] = 3;  // idle lanes: a harmless modulus
    q[i] = 1;
    d[i] = 1;
    s[i] = 0;
    in_vector[i] = false;
    if (i >= count) continue;
    int64_t D = 0;
    const LucasStart start = lucas_parameter(n[i], &D);
    if (start != LucasStart::ladder) {
      passes[i] = start == LucasStart::prime;
      continue;
    }
    in_vector[i] = true;
    const int64_t Q = (1 - D) / 4;
    nn[i] = n[i];
    q[i] = Q >= 0 ? static_cast<uint64_t>(Q) % n[i] : (n[i] - static_cast<uint64_t>(-Q) % n[i]) % n[i];
    s[i] = __builtin_ctzll(n[i] + 1);
    d[i] = (n[i] + 1) >> s[i];
  }
  bool vector_passes[prime_lanes_batch];
  ladder(nn, q, d, s, vector_passes);
  for (int i = 0; i < count; ++i) {
    if (in_vector[i]) passes[i] = vector_passes[i];
  }
}

// The bound below which the set's wide kernel takes the numbers from `narrow` on.
uint64_t wide_bound(const KernelSet& kernels, uint64_t narrow, bool has_kernel) {
  return has_kernel && kernels.wide_prime_limit > narrow ? kernels.wide_prime_limit : narrow;
}

}  // namespace

void strong_lucas_test_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes) {
  const uint64_t narrow = kernels.lucas_ladder != nullptr ? kernels.lucas_limit : 0;
  const uint64_t wide = wide_bound(kernels, narrow, kernels.lucas_ladder_wide != nullptr);
  test_group(n, count, 0, narrow, passes, [&](const uint64_t* v, int c, bool* p) {
    lucas_in_lanes(kernels.lucas_ladder, v, c, p);
  });
  test_group(n, count, narrow, wide, passes, [&](const uint64_t* v, int c, bool* p) {
    lucas_in_lanes(kernels.lucas_ladder_wide, v, c, p);
  });
  test_group(n, count, wide, UINT64_MAX, passes, lucas_one_by_one);
}

void strong_test_base2_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes) {
  static_assert(prime_chains_batch == prime_lanes_batch);
  const uint64_t narrow = kernels.strong_test_base2 != nullptr ? kernels.base2_limit : 0;
  const uint64_t wide = wide_bound(kernels, narrow, kernels.strong_test_base2_wide != nullptr);
  test_group(n, count, 0, narrow, passes, kernels.strong_test_base2);
  test_group(n, count, narrow, wide, passes, kernels.strong_test_base2_wide);
  test_group(n, count, wide, UINT64_MAX, passes, strong_test_base2_chains);
}
