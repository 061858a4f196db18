// The configuration of a search, fixed at start-up and handed down by const reference to every
// range, window and follower: which arithmetic (the plain reference path or the fast one), how the
// fast path follows its pairs, and the bounds of the digit class searched.
#pragma once
#include <cstdint>

#include "search/iq_list_identity.hpp"

class SievingPrimes;

// The bounds of the class of D-digit n: cycles whose member before the maximum is an even n with
// 10^(D-1) < n <= 10^D, followed while the terms stay above 10^(D-5) and below t, for at most
// step_limit terms after t.
struct DigitClass {
  int32_t digits = 15;
  uint64_t n_floor = 0;     // n must be above it: 10^(D-1)
  uint64_t n_ceiling = 0;   // n may equal it: 10^D
  uint64_t term_floor = 0;  // followed terms must be above it: 10^(D-5)
  int32_t step_limit = 0;   // terms after t compared with n: a power of two, at least 2
};

// The bounds of the class of D-digit n, for 6 <= D <= 17 (10^(D-1), 10^D, 10^(D-5), 1,024).
constexpr DigitClass digit_class(int32_t digits) {
  uint64_t ten_to_d = 1;
  for (int32_t i = 0; i < digits; ++i) ten_to_d *= 10;
  return DigitClass{.digits = digits,
                    .n_floor = ten_to_d / 10,
                    .n_ceiling = ten_to_d,
                    .term_floor = ten_to_d / 100000,
                    .step_limit = 1024};
}

static_assert(digit_class(15).n_floor == 100000000000000ULL && digit_class(15).n_ceiling == 1000000000000000ULL &&
              digit_class(15).term_floor == 10000000000ULL);

// The plain path runs the reference algorithms throughout (kept for comparison runs); the fast
// path gives the same divisor sums, cycles and lines.
enum class SearchPath : uint8_t { fast, plain };

struct SearchConfig {
  SearchPath path = SearchPath::fast;
  bool lanes = true;  // fast path: many pairs followed at once (false: one after the other)
  DigitClass bounds = digit_class(15);
  IqListIdentity iq_list;  // the identity of the iq list searched, for the range digests
  // The read-only tables, built once at start-up and shared by every worker.
  const SievingPrimes* sieving_primes = nullptr;  // fast path: up to sieving_bound_for_range of the last range

  bool plain() const { return path == SearchPath::plain; }
};
