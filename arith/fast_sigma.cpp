// Fast exact divisor sums: trial division by inverses, then the split of the rough rest.
#include "arith/fast_sigma.hpp"

#include "arith/fast_factor.hpp"
#include "arith/fast_primality.hpp"
#include "arith/small_prime_inverses.hpp"

namespace {

// 1223^2: a rough number below it is 1 or a prime.
constexpr uint64_t rough_prime_bound = 1223ULL * 1223ULL;

// At most 6 distinct primes above 1223 divide a number below 2^63 (1229^7 > 2^63).
constexpr int max_rough_primes = 8;

uint64_t part_sigma(uint64_t a, rest_sigma_fn rest_sigma) {
  return rest_sigma != nullptr ? rest_sigma(a) : sigma_rough_fast(a, nullptr);
}

// Adds the distinct prime factors of the rough n > 1 to list (count entries so far).
void collect_rough_primes(uint64_t n, uint64_t* list, int* count) {
  if (n < rough_prime_bound || is_prime_fast(n)) {
    for (int i = 0; i < *count; ++i) {
      if (list[i] == n) return;
    }
    list[(*count)++] = n;
    return;
  }
  const uint64_t a = find_factor(n);
  collect_rough_primes(a, list, count);
  collect_rough_primes(n / a, list, count);
}

// sigma of a rough composite n with a repeated prime factor: complete factorisation, then the
// prime-power sums 1 + p + ... + p^e.
uint64_t sigma_by_prime_list(uint64_t n) {
  uint64_t list[max_rough_primes];
  int count = 0;
  collect_rough_primes(n, list, &count);
  uint64_t result = 1;
  for (int i = 0; i < count; ++i) {
    const uint64_t p = list[i];
    uint64_t s = 1, pk = 1;
    while (n % p == 0) {
      n /= p;
      pk *= p;
      s += pk;
    }
    result *= s;
  }
  return result;
}

// Trial division of *n (odd) by the odd primes 3 to 1223 with inverse multiplications. For each
// prime power p^k that divides, *n loses it and on_power(1 + p + ... + p^k, p^k) is called; a
// true result of on_power ends the division. Returns true when on_power ended it.
template <class OnPower>
inline bool divide_small_primes(uint64_t* n, OnPower on_power) {
  for (int i = 1; i < small_prime_count; ++i) {
    const PrimeInverse& e = small_prime_inverses[i];
    uint64_t q;
    if (divides_by_inverse(e, *n, &q)) [[unlikely]] {
      uint64_t pk = e.p, s = 1 + e.p;
      *n = q;
      while (divides_by_inverse(e, *n, &q)) {
        *n = q;
        pk *= e.p;
        s += pk;
      }
      if (on_power(s, pk)) return true;
    }
  }
  return false;
}

}  // namespace

uint64_t sigma_rough_fast(uint64_t n, rest_sigma_fn rest_sigma) {
  if (n < rough_prime_bound) return n == 1 ? 1 : n + 1;
  if (is_prime_fast(n)) return n + 1;
  const uint64_t a = find_factor(n);
  const uint64_t b = n / a;
  if (gcd_binary(a, b) == 1) return part_sigma(a, rest_sigma) * part_sigma(b, rest_sigma);
  return sigma_by_prime_list(n);
}

uint64_t sigma_fast(uint64_t n, rest_sigma_fn rest_sigma) {
  const int twos = __builtin_ctzll(n);
  n >>= twos;
  uint64_t result = (2ULL << twos) - 1;
  divide_small_primes(&n, [&](uint64_t s, uint64_t) {
    result *= s;
    return n == 1;
  });
  return n == 1 ? result : result * part_sigma(n, rest_sigma);
}

bool sigma_fast_unless_abundant(uint64_t t, rest_sigma_fn rest_sigma, uint64_t* sigma) {
  const int twos = __builtin_ctzll(t);
  uint64_t v = t >> twos;
  uint64_t w = 1ULL << twos;        // the part removed so far
  uint64_t d = (2ULL << twos) - 1;  // its divisor sum, never above 2w
  bool abundant = false;
  divide_small_primes(&v, [&](uint64_t s, uint64_t pk) {
    d *= s;
    w *= pk;
    abundant = d > 2 * w;
    return abundant || v == 1;
  });
  if (abundant) return true;
  *sigma = v == 1 ? d : d * part_sigma(v, rest_sigma);
  return false;
}

SigmaExit sigma_small_part_bounded(uint64_t n, uint64_t limit, bool abundance_exit, uint64_t* small_sigma,
                                   uint64_t* rest) {
  const int twos = __builtin_ctzll(n);
  uint64_t v = n >> twos;
  uint64_t w = 1ULL << twos;        // the part removed so far
  uint64_t d = (2ULL << twos) - 1;  // its divisor sum; a power of 2 is never abundant
  // sigma(n) = d sigma(v) >= d (v + 1) while v > 1.
  const auto proves_limit = [&] { return v > 1 && d * (v + 1) >= limit; };
  bool proven = proves_limit();
  if (proven && !abundance_exit) return SigmaExit::at_least_limit;
  bool abundant = false;
  divide_small_primes(&v, [&](uint64_t s, uint64_t pk) {
    d *= s;
    w *= pk;
    if (abundance_exit && d > 2 * w) {
      abundant = true;
      return true;
    }
    if (!proven && proves_limit()) {
      proven = true;
      // With the abundance exit the division goes on, so that the exit is taken exactly where
      // the abundance rule takes it; only the rough rest is spared.
      if (!abundance_exit) return true;
    }
    return v == 1;
  });
  if (abundant) return SigmaExit::abundant_part;
  if (proven) return SigmaExit::at_least_limit;
  *small_sigma = d;
  *rest = v;
  return SigmaExit::exact;
}

SigmaExit sigma_fast_bounded(uint64_t n, uint64_t limit, bool abundance_exit, rest_sigma_fn rest_sigma,
                             uint64_t* sigma) {
  uint64_t d = 0, v = 0;
  const SigmaExit exit = sigma_small_part_bounded(n, limit, abundance_exit, &d, &v);
  if (exit == SigmaExit::exact) *sigma = v == 1 ? d : d * part_sigma(v, rest_sigma);
  return exit;
}
