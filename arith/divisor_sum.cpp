// Divisor sums by factorisation: trial division by the first 200 primes, then the Pollard-Brent
// rho search with batched gcd and replay, and the trial-division finishes when rho gives nothing.
#include "arith/divisor_sum.hpp"

#include "arith/divisor_sum_trace.hpp"

#include "arith/gcd.hpp"
#include "arith/modular.hpp"
#include "arith/primality.hpp"
#include "arith/small_primes.hpp"

namespace {

constexpr int gcd_batch = 20;  // accumulated steps between two gcds

inline uint64_t abs_diff(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// One step of x -> x^2 + 1 (mod n); the sum is not reduced again, so x can equal n.
inline uint64_t rho_step(uint64_t x, uint64_t n) { return mulmod(x, x, n) + 1; }

// sigma(n) by trial division with every odd d from d0 while d*d <= n; the rest is then 1 or prime.
uint64_t trial_finish(uint64_t n, uint64_t d0) {
  uint64_t result = 1;
  for (uint64_t d = d0; d * d <= n; d += 2) {
    uint64_t power;
    if (n % d == 0) result *= remove_prime_power(n, d, power);
  }
  return n == 1 ? result : result * (n + 1);
}

// The rho search on a composite n without a prime factor up to 1223; Traced records the path.
template <bool Traced>
uint64_t rho_split(uint64_t n, RestSigma rest_sigma, rho_trace* trace) {
  uint64_t x = 2, y = 2, q = 1, ys = 2, g = 1;
  int64_t r = 1, k = 1;
  int stage = 0;
  bool found = false;
  while (!found) {
    ++stage;
    int j = 0;
    ys = x;
    for (int64_t i = 0; i < k; ++i) {
      x = rho_step(x, n);
      q = mulmod(abs_diff(x, y), q, n);
      if (++j == gcd_batch) {
        g = gcd_binary(n, q);
        if (g > 1) {
          found = true;
          break;
        }
        j = 0;
        ys = x;
      }
    }
    if (found) break;
    g = gcd_binary(n, q);
    if (g > 1) {
      if constexpr (Traced) trace->at_stage_end = true;
      break;
    }
    y = x;
    k = r;
    r *= 2;
    for (int64_t i = 0; i < k; ++i) x = rho_step(x, n);
  }
  if constexpr (Traced) trace->stage = stage;

  if (g == n) {
    // The batched product hides the factor: step again from the replay point, one gcd a step.
    if constexpr (Traced) trace->replayed = true;
    do {
      ys = rho_step(ys, n);
      g = gcd_binary(n, abs_diff(y, ys));
    } while (g == 1);
    if (g == n) {
      if constexpr (Traced) {
        trace->factor = g;
        trace->finish_from = small_primes[trial_prime_count];
      }
      return trial_finish(n, small_primes[trial_prime_count]);  // from 1229
    }
  }
  if constexpr (Traced) trace->factor = g;
  if (rough_is_prime(g)) {
    if constexpr (Traced) trace->factor_taken_as_prime = true;
    uint64_t power;
    const uint64_t s = remove_prime_power(n, g, power);
    return n == 1 ? s : s * rest_sigma(n);
  }
  // A composite factor is discarded; the whole n is factored by trial division.
  if constexpr (Traced) trace->finish_from = small_primes[trial_prime_count - 1] + 2;
  return trial_finish(n, small_primes[trial_prime_count - 1] + 2);  // from 1225
}

template <bool Traced>
uint64_t sigma_rho_impl(uint64_t n, rho_trace* trace) {
  if (n < small_prime_threshold) {
    if constexpr (Traced) trace->below_threshold = trace->taken_as_prime = true;
    return n + 1;
  }
  if (is_probable_prime(n)) {
    if constexpr (Traced) trace->passed_five_bases = true;
    if (confirm_prime(n)) {
      if constexpr (Traced) trace->taken_as_prime = true;
      return n + 1;
    }
  }
  return rho_split<Traced>(n, rest_sigma_of<sigma_rho>(), trace);
}

}  // namespace

bool rough_is_prime(uint64_t n) {
  return n < small_prime_threshold || (is_probable_prime(n) && confirm_prime(n));
}

uint64_t sigma_trial(uint64_t n) {
  uint64_t result = 1;
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = small_primes[i];
    if (n % p == 0) {
      uint64_t power;
      result *= remove_prime_power(n, p, power);
      if (n == 1) return result;
    }
  }
  return n < 2 ? result : result * sigma_rho(n);
}

uint64_t sigma_rho(uint64_t n) { return sigma_rho_impl<false>(n, nullptr); }

uint64_t sigma_rho_traced(uint64_t n, rho_trace* trace) {
  *trace = rho_trace{};
  return sigma_rho_impl<true>(n, trace);
}

uint64_t sigma_rho_split(uint64_t n, RestSigma rest_sigma) {
  return rho_split<false>(n, rest_sigma, nullptr);
}
