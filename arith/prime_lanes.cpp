// The two halves of Baillie-PSW on up to prime_lanes_batch numbers at once: the numbers below the
// kernel set's bounds go to its lane kernels (kernel_set.hpp), those from there below its wide
// bound to its wide lane kernels, the others, and all of them with a set without lane kernels,
// have their base-2 test in the interleaved Montgomery chains of prime_chains and their Lucas
// test one by one; each kernel as many times as its batch needs. The Selfridge parameters of the
// Lucas test are found here, for every set alike.
#include "arith/prime_lanes.hpp"

#include <algorithm>

#include "arith/kernel_set.hpp"
#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_chains.hpp"

namespace {

// n lies in [lo, hi) (hi = UINT64_MAX: from lo on).
bool in_range(uint64_t n, uint64_t lo, uint64_t hi) { return n >= lo && (n < hi || hi == UINT64_MAX); }

// Runs test on count numbers at most width of them a call.
template <class Test>
void in_calls(const uint64_t* n, int count, bool* passes, int width, Test test) {
  for (int from = 0; from < count; from += width) test(n + from, std::min(width, count - from), passes + from);
}

// Runs test on the numbers of n in [lo, hi) (as in_range), at most width of them a call, putting
// the answers in their places. A batch wholly in the range (the usual one: the sequence lanes
// batch each size apart) goes to the kernel as it is, without a copy.
template <class Test>
void test_group(const uint64_t* n, int count, uint64_t lo, uint64_t hi, bool* passes, int width, Test test) {
  if (lo >= hi) return;
  int inside = 0;
  for (int i = 0; i < count; ++i) inside += in_range(n[i], lo, hi);
  if (inside == count) {
    in_calls(n, count, passes, width, test);
    return;
  }
  if (inside == 0) return;
  uint64_t group[prime_lanes_batch];
  int at[prime_lanes_batch];
  int c = 0;
  for (int i = 0; i < count; ++i) {
    if (in_range(n[i], lo, hi)) {
      at[c] = i;
      group[c++] = n[i];
    }
  }
  bool group_passes[prime_lanes_batch];
  in_calls(group, c, group_passes, width, test);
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
  uint64_t nn[prime_kernel_batch], q[prime_kernel_batch], d[prime_kernel_batch];
  int s[prime_kernel_batch];
  bool in_vector[prime_kernel_batch];
  for (int i = 0; i < prime_kernel_batch; ++i) {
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
  bool vector_passes[prime_kernel_batch];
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
  test_group(n, count, 0, narrow, passes, prime_kernel_batch, [&](const uint64_t* v, int c, bool* p) {
    lucas_in_lanes(kernels.lucas_ladder, v, c, p);
  });
  test_group(n, count, narrow, wide, passes, prime_kernel_batch, [&](const uint64_t* v, int c, bool* p) {
    lucas_in_lanes(kernels.lucas_ladder_wide, v, c, p);
  });
  test_group(n, count, wide, UINT64_MAX, passes, prime_lanes_batch, lucas_one_by_one);
}

void strong_test_base2_lanes(const KernelSet& kernels, const uint64_t* n, int count, bool* passes) {
  const uint64_t narrow = kernels.strong_test_base2 != nullptr ? kernels.base2_limit : 0;
  const uint64_t wide = wide_bound(kernels, narrow, kernels.strong_test_base2_wide != nullptr);
  test_group(n, count, 0, narrow, passes, kernels.base2_batch, kernels.strong_test_base2);
  test_group(n, count, narrow, wide, passes, kernels.base2_batch, kernels.strong_test_base2_wide);
  test_group(n, count, wide, UINT64_MAX, passes, prime_chains_batch, strong_test_base2_chains);
}
