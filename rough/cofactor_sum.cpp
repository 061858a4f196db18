// Divisor sums of rough cofactors: answered from the rough table up to its last entry, by the
// prime test and the factor search above it, with every rest after a prime factor coming back here.
#include "rough/cofactor_sum.hpp"

#include "arith/divisor_sum.hpp"
#include "arith/fast_sigma.hpp"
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

// sigma(v) for 1 <= v <= the table's last entry, v = 1 or rough, with the search Find for the
// entries strictly between the first and the last (which gives v + 1 for a v it does not meet:
// v is then prime).
template <uint32_t (*Find)(uint32_t)>
uint64_t sigma_from_table(uint32_t v) {
  if (v == 1) return 1;
  if (v < rough_numbers[0]) return uint64_t{v} + 1;  // below the least rough composite: a prime
  if (v == rough_numbers[0]) return rough_sums[0];
  if (v == rough_numbers[rough_table_size - 1]) return rough_sums[rough_table_size - 1];
  return Find(v);
}

uint32_t find_by_bisection(uint32_t v) { return rough_table_find(0, rough_table_size - 1, v); }

}  // namespace

uint64_t sigma_cofactor(uint64_t a) {
  if (a <= rough_numbers[rough_table_size - 1]) return sigma_from_table<find_by_bisection>(static_cast<uint32_t>(a));
  if (is_probable_prime(a) && confirm_prime(a)) return a + 1;
  return sigma_rho_split(a, sigma_cofactor);
}

uint64_t sigma_cofactor_fast(uint64_t a) {
  if (a <= rough_numbers[rough_table_size - 1]) return sigma_from_table<rough_table_lookup>(static_cast<uint32_t>(a));
  return sigma_rough_fast(a, sigma_cofactor_fast);
}
