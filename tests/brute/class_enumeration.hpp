// The brute-force enumeration of a digit class: every even n with 10^(D-1) < n <= 10^D, its
// divisor sum from a sieve of its own, and for t = s(n) >= n the same tests and the same
// following as the search, with exact divisor sums of its own. It knows nothing of iq lists,
// 53-smooth parts, ranges or windows.
#pragma once
#include <cstdint>
#include <vector>

#include "class_results.hpp"

// The bounds of class D as the enumeration applies them.
struct BruteClass {
  int digits;
  uint64_t n_floor;     // 10^(D-1): n must be above it
  uint64_t n_ceiling;   // 10^D: n may equal it
  uint64_t term_floor;  // 10^(D-5): s(t) and the followed terms must be above it
  int32_t step_limit;   // 1,024 terms after t compared with n
};

// Enumerated classes: D = 6 to 11 (above that the sieve alone would take hours).
inline constexpr int brute_min_digits = 6;
inline constexpr int brute_max_digits = 11;

// The bounds of class D, 6 <= D <= 17.
BruteClass brute_class(int digits);

// Counts of the work done, for the hand runs.
struct BruteCounts {
  uint64_t even_n = 0;      // even n of the class
  uint64_t t_at_least_n = 0;
  uint64_t followed = 0;    // pairs whose s(t) lay in (term floor, t)
};

// Every cycle report and too-long line of the class, sorted; threads >= 1 share the segments.
// D <= brute_max_digits.
ClassResults enumerate_class(const BruteClass& c, int threads, BruteCounts* counts = nullptr);

// The cycle reports and too-long lines of the given even n of the class (any D up to 17), each
// n's divisor sum by trial division: for spot checks of the largest classes.
ClassResults examine_numbers(const BruteClass& c, const std::vector<uint64_t>& ns);
