// The window sieve: rejects every q of a range with a prime factor up to 53, divides the powers of
// 59 ... 1223 out of the others, and finishes sigma(q) with sigma_cofactor on the rough rest: the
// plain path's sieve (the fast path's is window_sieve_fast.cpp).
#include "search/window.hpp"

#include "arith/small_primes.hpp"
#include "rough/cofactor_sum.hpp"

namespace {

// The first 16 primes (2 ... 53) reject; the next 184 (59 ... 1223) are sieved out level by level.
constexpr int32_t power_table_capacity = 64;

// Every entry q = start + k: nothing removed yet, the whole of q still to factor.
void initialise_window(Window& w, uint64_t start) {
  for (int32_t k = 0; k < window_size; ++k) {
    w.window_q[k] = 1;
    w.window_sigma[k] = 1;
    w.window_rest[k] = start + static_cast<uint64_t>(k);
  }
}

// Marks every multiple of c in the window as rejected, stepping from the first one: no division per q.
void reject_multiples(Window& w, uint64_t start, uint64_t c) {
  const uint64_t b = start - 1;
  for (uint64_t k = c - b % c - 1; k < static_cast<uint64_t>(window_size); k += c) w.window_rest[k] = 0;
}

// Powers p, p^2, ... with their divisor sums, up to the first power >= (start + 1,000,000) div p,
// which covers the highest power of p dividing any q of the window. Returns the number of entries.
int32_t build_power_table(uint64_t start, uint64_t p, uint64_t* powers, uint64_t* sums) {
  const uint64_t e = (start + static_cast<uint64_t>(window_size)) / p;
  int32_t count = 1;
  powers[0] = p;
  sums[0] = p + 1;
  while (powers[count - 1] < e && count < power_table_capacity) {
    powers[count] = powers[count - 1] * p;
    sums[count] = sums[count - 1] * p + 1;
    ++count;
  }
  return count;
}

// One level: every live q whose exact power of p is f gets f moved from its rest to its product.
// The skip counter runs through the multiplier of f modulo p; it is 0 at the multiples of f * p,
// which belong to a higher level.
void sieve_level(Window& w, uint64_t start, uint64_t p, uint64_t f, uint64_t sigma_f) {
  const uint64_t m = (start - 1) / f + 1;
  const uint64_t first = f * m - start;
  if (first >= static_cast<uint64_t>(window_size)) return;
  uint64_t skip = m % p;
  for (uint64_t k = first; k < static_cast<uint64_t>(window_size); k += f) {
    if (skip != 0 && w.window_rest[k] != 0) {
      w.window_q[k] *= f;
      w.window_sigma[k] *= sigma_f;
      w.window_rest[k] /= f;
    }
    if (++skip == p) skip = 0;
  }
}

// Removes every power of p from the live entries, highest level first.
void sieve_prime_powers(Window& w, uint64_t start, uint64_t p) {
  uint64_t powers[power_table_capacity];
  uint64_t sums[power_table_capacity];
  const int32_t count = build_power_table(start, p, powers, sums);
  for (int32_t level = count - 1; level >= 0; --level) sieve_level(w, start, p, powers[level], sums[level]);
}

// The rough rest above 1 joins q, and its divisor sum comes from sigma_cofactor.
void finish_with_cofactors(Window& w, const RoughTable& table) {
  for (int32_t k = 0; k < window_size; ++k) {
    const uint64_t rest = w.window_rest[k];
    if (rest > 1) {
      w.window_q[k] *= rest;
      w.window_sigma[k] *= sigma_cofactor(table, rest);
    }
  }
}

}  // namespace

void sieve_window(Window& w, uint64_t start, const RoughTable& table) {
  initialise_window(w, start);
  for (int32_t i = 0; i < rejecting_prime_count; ++i) reject_multiples(w, start, small_primes[i]);
  for (int32_t i = rejecting_prime_count; i < trial_prime_count; ++i) sieve_prime_powers(w, start, small_primes[i]);
  finish_with_cofactors(w, table);
}

void sieve_range_window(Window& w, uint64_t start, const SearchConfig& config) { config.path->sieve(w, start, config); }
