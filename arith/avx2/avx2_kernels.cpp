// The table of the avx2 set.
#include "arith/avx2/avx2_kernels.hpp"

#include "arith/avx2/double_modular.hpp"

// The table is built once, on the first call, and shared by reference. Its three limits are the
// exclusive 2^50 bound of the double arithmetic.
const KernelSet& avx2_kernels() {
  static const KernelSet set{
      .id = KernelSetId::avx2,
      .name = "avx2",
      .small_prime_mask = small_prime_mask_avx2,
      .base2_limit = double_modulus_limit,
      .strong_test_base2 = strong_test_base2_avx2,
      .lucas_limit = double_modulus_limit,
      .lucas_ladder = lucas_ladder_avx2,
      .rho_limit = double_modulus_limit,
      .make_rho_kernel = make_avx2_rho_kernel,
  };
  return set;
}
