// The window: one range of 1,000,000 consecutive q with q and sigma(q) for every q without a
// prime factor up to 53. Each worker owns one.
#pragma once
#include <cstdint>

#include "search/search_config.hpp"

inline constexpr int32_t window_size = 1000000;

struct Window {
  uint64_t window_rest[window_size];   // 0: q rejected; else the part of q with no prime factor <= 1223
  uint64_t window_q[window_size];      // q for a live entry
  uint64_t window_sigma[window_size];  // sigma(q) for a live entry
};

// Window start of range a: a * 1,000,000, or 1 for range 0.
inline uint64_t range_start(uint64_t a) { return a == 0 ? 1 : a * 1000000ULL; }

// Fills w for q = start ... start + 999,999: the plain path's sieve, which trial-divides by the
// primes 59 ... 1223 and finishes each rough rest with sigma_cofactor on the table.
void sieve_window(Window& w, uint64_t start, const RoughTable& table);

// The same window, factored whole by every prime up to the square root of its largest q (the
// fast path's sieve): needs sieving primes up to at least sieving_bound_for_range of the range,
// and nothing else.
void sieve_window_fast(Window& w, uint64_t start, const SievingPrimes& primes);

// The square root of the largest q of range a: how far the sieving primes of a search whose last
// range is a must reach.
uint64_t sieving_bound_for_range(uint64_t a);

// The window sieve of config's path: sieve_window on the plain path, sieve_window_fast with
// config's sieving primes on the fast one. Both fill the same window.
void sieve_range_window(Window& w, uint64_t start, const SearchConfig& config);
