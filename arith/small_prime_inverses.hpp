// Divisibility by the first 200 primes (2 to 1223) without hardware division: for an odd p,
// n is a multiple of p exactly when n * p^-1 mod 2^64 <= (2^64 - 1) / p, and then that product is
// n / p itself (Granlund and Montgomery's division by invariant integers). The table is built at
// compile time.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int small_prime_count = 200;

// One odd trial divisor: p, p^-1 mod 2^64 and the largest quotient (2^64 - 1) / p.
struct PrimeInverse {
  uint64_t p;
  uint64_t inverse;
  uint64_t max_quotient;
};

namespace small_prime_detail {

constexpr std::array<uint64_t, small_prime_count> first_primes() {
  std::array<uint64_t, small_prime_count> out{};
  int count = 0;
  for (uint64_t c = 2; count < small_prime_count; ++c) {
    bool prime = true;
    for (int i = 0; i < count && out[i] * out[i] <= c; ++i) {
      if (c % out[i] == 0) {
        prime = false;
        break;
      }
    }
    if (prime) out[count++] = c;
  }
  return out;
}

constexpr uint64_t inverse_2_64(uint64_t p) {
  uint64_t x = p;  // correct to 3 bits for odd p
  for (int i = 0; i < 5; ++i) x *= 2 - p * x;
  return x;
}

constexpr std::array<PrimeInverse, small_prime_count> odd_prime_inverses() {
  const auto ps = first_primes();
  std::array<PrimeInverse, small_prime_count> out{};
  out[0] = PrimeInverse{2, 0, 0};  // 2 is handled by shifts, never by this entry
  for (int i = 1; i < small_prime_count; ++i) {
    out[i] = PrimeInverse{ps[i], inverse_2_64(ps[i]), UINT64_MAX / ps[i]};
  }
  return out;
}

}  // namespace small_prime_detail

// Entry i describes the i-th prime (entry 0 is 2, entry 199 is 1223). Only odd entries carry an
// inverse; the table is the same for every thread and never written.
inline constexpr std::array<PrimeInverse, small_prime_count> small_prime_inverses =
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
