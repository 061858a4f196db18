// Fast exact divisor sums: trial division by inverses, then the split of the rough rest.
#include "arith/divisor_sum_fast.hpp"

#include "arith/double_modular.hpp"
#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/primality_fast.hpp"
#include "arith/divisor_sum.hpp"
#include "arith/small_prime_inverses.hpp"
#include "arith/small_primes.hpp"
#include "arith/vector_kernels.hpp"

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

// The odd part of a number below this bound is tested against all 200 primes at once in vectors
// as it is; a larger one is first folded to a number below 2^44 with the same residues.
constexpr uint64_t vector_division_limit = 1ULL << 52;


// The primes 2 to 1223, their reciprocals and 2^32 mod p as doubles, four to a vector.
struct DoublePrimes {
  alignas(32) double p[trial_prime_count];
  alignas(32) double inverse[trial_prime_count];
  alignas(32) double fold[trial_prime_count];
};

const DoublePrimes double_primes = [] {
  DoublePrimes t{};
  for (int i = 0; i < trial_prime_count; ++i) {
    t.p[i] = static_cast<double>(small_prime_inverses[i].p);
    t.inverse[i] = 1.0 / t.p[i];
    t.fold[i] = static_cast<double>((uint64_t{1} << 32) % small_prime_inverses[i].p);
  }
  return t;
}();

// Bit i of mask[i / 64] is set when the i-th prime divides n. For an n below 2^52 (Fold false):
// q = round(n * (1/p)) (n / p < 2^51) and r = n - q p by a fused multiply-add. When p divides n,
// with k = n / p < 2^51, the computed product is k (1 + e) with |e| <= 2^-52 + 2^-106, so it is
// within 1/2 of k and r = 0; when p does not divide n, n - q p is a non-zero integer below 2^53 in
// magnitude whatever q is, and the fused multiply-add gives it exactly. So r = 0 exactly when p
// divides n. For any 64-bit n (Fold true) the same test runs on v = hi (2^32 mod p) + lo, with
// n = hi 2^32 + lo: v = n mod p, and v < 1222 * 2^32 + 2^32 < 2^43 is an integer that one fused
// multiply-add forms exactly (hi and lo are exact doubles), so the argument above holds for v.
template <bool Fold>
VALDRIN_AVX2 void small_prime_mask(uint64_t n, uint64_t mask[4]) {
  const __m256d v = _mm256_set1_pd(static_cast<double>(Fold ? n & 0xFFFFFFFFULL : n));
  const __m256d hi = _mm256_set1_pd(static_cast<double>(n >> 32));
  const __m256d zero = _mm256_setzero_pd();
  // Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer.
  const __m256d shifter = _mm256_set1_pd(6755399441055744.0);
  // One word of the mask at a time, in a register.
  for (int w = 0; w < 4; ++w) {
    uint64_t bits = 0;
    for (int j = 0; j < 64; j += 4) {
      const int k = 64 * w + j;
      if (k >= trial_prime_count) break;
      const __m256d p = _mm256_load_pd(double_primes.p + k);
      const __m256d x = Fold ? _mm256_fmadd_pd(hi, _mm256_load_pd(double_primes.fold + k), v) : v;
      const __m256d q = _mm256_sub_pd(
          _mm256_add_pd(_mm256_mul_pd(x, _mm256_load_pd(double_primes.inverse + k)), shifter), shifter);
      const __m256d r = _mm256_fnmadd_pd(q, p, x);
      bits |= static_cast<uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(r, zero, _CMP_EQ_OQ))) << j;
    }
    mask[w] = bits;
  }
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
// result of on_power ends the division. Returns true when on_power ended it. Below 2^52 the
// dividing primes are found all at once in vectors (an odd prime divides the rest exactly when
// it divides the original odd number, as long as it has not been removed), above 2^52 after the
// fold; on processors without the vectors by inverse multiplications one prime at a time.
template <class OnPower>
inline bool divide_small_primes(uint64_t* n, OnPower on_power) {
  if (vector_kernels()) {
    uint64_t mask[4];
    if (*n < vector_division_limit) {
      small_prime_mask<false>(*n, mask);
    } else {
      small_prime_mask<true>(*n, mask);
    }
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

uint64_t sigma_fast(uint64_t n, RestSigma rest_sigma) {
  const int twos = __builtin_ctzll(n);
  n >>= twos;
  uint64_t result = (2ULL << twos) - 1;
  divide_small_primes(&n, [&](uint64_t s, uint64_t) {
    result *= s;
    return n == 1;
  });
  return n == 1 ? result : result * part_sigma(n, rest_sigma);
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

SigmaExit sigma_fast_bounded(uint64_t n, uint64_t limit, bool abundance_exit, RestSigma rest_sigma,
                             uint64_t* sigma) {
  uint64_t d = 0, v = 0;
  const SigmaExit exit = sigma_small_part_bounded(n, limit, abundance_exit, &d, &v);
  if (exit == SigmaExit::exact) *sigma = v == 1 ? d : d * part_sigma(v, rest_sigma);
  return exit;
}
