// The table of the avx512 set: the kernels of arith/avx512/.
#include "arith/avx512/avx512_kernels.hpp"

#include "arith/curve_lanes.hpp"
#include "arith/prime_lanes.hpp"

// Batch sizes are checked against the callers' lanes at compile time, then the kernels are
// gathered in one table, built on the first call. Ladders and curves need equality because they
// always work on a full batch; the base-2 test takes a count, so its batch need only fit.
static_assert(avx512_curve_batch == curve_lanes_batch, "the curve lanes take the kernel's batch");
static_assert(avx512_prime_batch == prime_kernel_batch, "the Lucas ladders take the kernel's batch");
static_assert(avx512_base2_batch <= prime_lanes_batch, "a call of the lanes holds a base-2 batch");

const KernelSet& avx512_kernels() {
  // Limits are exclusive: the one-limb primality kernels end at 2^52, the wide ones at 2^63, the
  // rho walks in doubles at 2^50.
  static const KernelSet set{
      .id = KernelSetId::avx512,
      .name = "avx512",
      .small_prime_mask = small_prime_mask_avx512,
      .base2_limit = avx512_prime_limit,
      .strong_test_base2 = strong_test_base2_avx512,
      .base2_batch = avx512_base2_batch,
      .lucas_limit = avx512_prime_limit,
      .lucas_ladder = lucas_ladder_avx512,
      .wide_prime_limit = avx512_wide_prime_limit,
      .strong_test_base2_wide = strong_test_base2_wide_avx512,
      .lucas_ladder_wide = lucas_ladder_wide_avx512,
      .rho_limit = avx512_rho_limit,
      .make_rho_kernel = make_avx512_rho_kernel,
      .curve_limit = avx512_curve_limit,
      .curve_narrow_limit = avx512_curve_narrow_limit,
      .curve_batch = curve_batch_avx512,
  };
  return set;
}
