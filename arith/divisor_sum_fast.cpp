// Fast exact divisor sums: trial division by inverses, then the split of the rough rest.
#include "arith/divisor_sum_fast.hpp"

#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/primality_fast.hpp"
#include "arith/divisor_sum.hpp"
#include "arith/small_prime_inverses.hpp"
#include "arith/small_primes.hpp"
#include "arith/kernel_set.hpp"

namespace {

// At most 6 distinct primes above 1223 divide a number below 2^63 (1229^7 > 2^63).
constexpr int max_rough_primes = 8;

uint64_t part_sigma(uint64_t a, RestSigma rest_sigma) { return rest_sigma ? rest_sigma(a) : sigma_rough_fast(a, {}); }

// Adds the distinct prime factors of the rough n > 1 to list (count entries so far).
void collect_rough_primes(uint64_t n, uint64_t* list, int* count) {
  if (n < small_prime_threshold || is_prime_fast(n)) {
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
    uint64_t power;
    result *= remove_prime_power(n, list[i], power);  // every listed prime divides n
  }
  return result;
}

// Removes every factor of the i-th prime from *n (which it divides) and calls on_power with
// 1 + p + ... + p^k and p^k.
template <class OnPower>
inline bool remove_small_prime(int i, uint64_t* n, OnPower& on_power) {
  const PrimeInverse& e = small_prime_inverses[i];
  uint64_t q;
  divides_by_inverse(e, *n, &q);
  uint64_t pk = e.p, s = 1 + e.p;
  *n = q;
  while (divides_by_inverse(e, *n, &q)) {
    *n = q;
    pk *= e.p;
    s += pk;
  }
  return on_power(s, pk);
}

// Trial division of *n (odd) by the odd primes 3 to 1223 in ascending order. For each prime
// power p^k that divides, *n loses it and on_power(1 + p + ... + p^k, p^k) is called; a true
// result of on_power ends the division. Returns true when on_power ended it. With a kernel set's
// small_prime_mask the dividing primes are found all at once (an odd prime divides the rest
// exactly when it divides the original odd number, as long as it has not been removed); without
// one, by inverse multiplications one prime at a time.
template <class OnPower>
inline bool divide_small_primes(const KernelSet& kernels, uint64_t* n, OnPower on_power) {
  if (kernels.small_prime_mask != nullptr) {
    uint64_t mask[4];
    kernels.small_prime_mask(*n, mask);
    mask[0] &= ~uint64_t{1};  // 2 never divides the odd n
    for (int w = 0; w < 4; ++w) {
      while (mask[w] != 0) {
        const int i = 64 * w + __builtin_ctzll(mask[w]);
        mask[w] &= mask[w] - 1;
        if (remove_small_prime(i, n, on_power)) return true;
      }
    }
    return false;
  }
  for (int i = 1; i < trial_prime_count; ++i) {
    uint64_t q;
    if (divides_by_inverse(small_prime_inverses[i], *n, &q)) [[unlikely]] {
      if (remove_small_prime(i, n, on_power)) return true;
    }
  }
  return false;
}

}  // namespace

uint64_t sigma_rough_fast(uint64_t n, RestSigma rest_sigma) {
  if (n < small_prime_threshold) return n == 1 ? 1 : n + 1;
  if (is_prime_fast(n)) return n + 1;
  const uint64_t a = find_factor(n);
  const uint64_t b = n / a;
  if (gcd_binary(a, b) == 1) return part_sigma(a, rest_sigma) * part_sigma(b, rest_sigma);
  return sigma_by_prime_list(n);
}

uint64_t sigma_fast(const KernelSet& kernels, uint64_t n, RestSigma rest_sigma) {
  const int twos = __builtin_ctzll(n);
  n >>= twos;
  uint64_t result = (2ULL << twos) - 1;
  divide_small_primes(kernels, &n, [&](uint64_t s, uint64_t) {
    result *= s;
    return n == 1;
  });
  return n == 1 ? result : result * part_sigma(n, rest_sigma);
}

SigmaExit sigma_small_part_bounded(const KernelSet& kernels, uint64_t n, uint64_t limit, bool abundance_exit,
                                   uint64_t* small_sigma, uint64_t* rest) {
  const int twos = __builtin_ctzll(n);
  uint64_t v = n >> twos;
  uint64_t w = 1ULL << twos;        // the part removed so far
  uint64_t d = (2ULL << twos) - 1;  // its divisor sum; a power of 2 is never abundant
  // sigma(n) = d sigma(v) >= d (v + 1) while v > 1.
  const auto proves_limit = [&] { return v > 1 && d * (v + 1) >= limit; };
  bool proven = proves_limit();
  if (proven && !abundance_exit) return SigmaExit::at_least_limit;
  bool abundant = false;
  divide_small_primes(kernels, &v, [&](uint64_t s, uint64_t pk) {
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

SigmaExit sigma_fast_bounded(const KernelSet& kernels, uint64_t n, uint64_t limit, bool abundance_exit,
                             RestSigma rest_sigma, uint64_t* sigma) {
  uint64_t d = 0, v = 0;
  const SigmaExit exit = sigma_small_part_bounded(kernels, n, limit, abundance_exit, &d, &v);
  if (exit == SigmaExit::exact) *sigma = v == 1 ? d : d * part_sigma(v, rest_sigma);
  return exit;
}
