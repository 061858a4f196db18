// Divisibility by the first 200 primes (2 to 1223) without hardware division: for an odd p,
// n is a multiple of p exactly when n * p^-1 mod 2^64 <= (2^64 - 1) / p, and then that product is
// n / p itself (Granlund and Montgomery's division by invariant integers). The table is built at
// compile time.
#pragma once
#include <array>
#include <cstdint>

#include "arith/montgomery.hpp"
#include "arith/small_primes.hpp"

// One odd trial divisor: p, p^-1 mod 2^64 and the largest quotient (2^64 - 1) / p.
struct PrimeInverse {
  uint64_t p;
  uint64_t inverse;
  uint64_t max_quotient;
};

namespace small_prime_detail {

constexpr std::array<PrimeInverse, trial_prime_count> odd_prime_inverses() {
  std::array<PrimeInverse, trial_prime_count> out{};
  out[0] = PrimeInverse{2, 0, 0};  // 2 is handled by shifts, never by this entry
  for (int32_t i = 1; i < trial_prime_count; ++i) {
    const uint64_t p = small_primes[i];
    out[i] = PrimeInverse{p, mont_inverse_2_64(p), UINT64_MAX / p};
  }
  return out;
}

}  // namespace small_prime_detail

// Entry i describes the i-th prime (entry 0 is 2, entry 199 is 1223). Only odd entries carry an
// inverse; the table is the same for every thread and never written.
inline constexpr std::array<PrimeInverse, trial_prime_count> small_prime_inverses =
    small_prime_detail::odd_prime_inverses();

static_assert(small_prime_inverses[199].p == 1223, "the 200th prime is 1223");
static_assert(small_prime_inverses[1].p * small_prime_inverses[1].inverse == 1, "3 * 3^-1 = 1");

// n is a multiple of the odd prime of entry e; *quotient receives n * p^-1, which is n / p when
// the answer is true.
inline bool divides_by_inverse(const PrimeInverse& e, uint64_t n, uint64_t* quotient) {
  const uint64_t q = n * e.inverse;
  *quotient = q;
  return q <= e.max_quotient;
}
