// Divisor sums of rough cofactors: answered from the rough table up to its last entry, by the
// prime test and the rho search above it, with every rest after a prime factor coming back here.
#include "rough/cofactor_sum.hpp"

#include "arith/divisor_sum.hpp"
#include "arith/fast_sigma.hpp"
#include "arith/path_select.hpp"
#include "arith/primality.hpp"
#include "rough/rough_index.hpp"
#include "rough/rough_table.hpp"

uint32_t rough_table_find(int32_t lo, int32_t hi, uint32_t v) {
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) >> 1;
    const uint32_t e = rough_numbers[mid];
    if (e == v) return rough_sums[mid];
    if (e < v) lo = mid; else hi = mid;
  }
  return v + 1;
}

namespace {

// sigma(a) for a rough a above the table's last entry. Fast path: Baillie-PSW and the rho or
// elliptic-curve split, every part coming back to sigma_cofactor. Plain path: a prime (five
// bases, confirmed exactly from 2,152,302,898,747 on) gives a + 1; a composite is split by the
// rho search, whose rests come back to sigma_cofactor.
uint64_t sigma_above_table(uint64_t a) {
  if (!use_plain_path) return sigma_rough_fast(a, sigma_cofactor);
  if (is_probable_prime(a) && confirm_prime(a)) return a + 1;
  return sigma_rho_split(a, sigma_cofactor);
}

// sigma(v) for 1 <= v <= the table's last entry, v = 1 or rough.
uint64_t sigma_from_table(uint32_t v) {
  if (v == 1) return 1;
  if (v < rough_numbers[0]) return uint64_t{v} + 1;  // below the least rough composite: a prime
  if (v == rough_numbers[0]) return rough_sums[0];
  if (v == rough_numbers[rough_table_size - 1]) return rough_sums[rough_table_size - 1];
  // Not met in the table: v is prime, and both searches give v + 1.
  return use_plain_path ? rough_table_find(0, rough_table_size - 1, v) : rough_table_lookup(v);
}

}  // namespace

uint64_t sigma_cofactor(uint64_t a) {
  if (a <= rough_numbers[rough_table_size - 1]) return sigma_from_table(static_cast<uint32_t>(a));
  return sigma_above_table(a);
}
