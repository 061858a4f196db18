// Divisor sums of rough cofactors: answered from the rough table up to its last entry, by the
// prime test and the factor search above it, with every rest after a prime factor coming back here.
#include "rough/cofactor_sum.hpp"

#include "arith/divisor_sum.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/primality.hpp"
#include "rough/rough_index.hpp"

uint32_t rough_table_find(const RoughTable& t, int32_t lo, int32_t hi, uint32_t v) {
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) >> 1;
    const uint32_t e = t.rough_numbers[mid];
    if (e == v) return t.rough_sums[mid];
    if (e < v) lo = mid; else hi = mid;
  }
  return v + 1;
}

namespace {

// sigma(v) for 1 <= v <= the table's last entry, v = 1 or rough, with the search Find for the
// entries strictly between the first and the last (which gives v + 1 for a v it does not meet:
// v is then prime).
template <uint32_t (*Find)(const RoughTable&, uint32_t)>
uint64_t sigma_from_table(const RoughTable& t, uint32_t v) {
  if (v == 1) return 1;
  if (v < t.rough_numbers[0]) return uint64_t{v} + 1;  // below the least rough composite: a prime
  if (v == t.rough_numbers[0]) return t.rough_sums[0];
  if (v == t.rough_numbers[rough_table_size - 1]) return t.rough_sums[rough_table_size - 1];
  return Find(t, v);
}

uint32_t find_by_bisection(const RoughTable& t, uint32_t v) { return rough_table_find(t, 0, rough_table_size - 1, v); }

}  // namespace

uint64_t sigma_cofactor(const RoughTable& t, uint64_t a) {
  if (a <= t.last()) return sigma_from_table<find_by_bisection>(t, static_cast<uint32_t>(a));
  if (is_probable_prime(a) && confirm_prime(a)) return a + 1;
  return sigma_rho_split(a, cofactor_sum(t));
}

uint64_t sigma_cofactor_fast(const RoughTable& t, uint64_t a) {
  if (a <= t.last()) return sigma_from_table<rough_table_lookup>(t, static_cast<uint32_t>(a));
  return sigma_rough_fast(a, cofactor_sum_fast(t));
}
