// Checks on iq list files shared by the iq list tests: reading a list in its strict format, the
// divisor-sum sieve over even n, and the exhaustive completeness check built on it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "search/iq_list_rules.hpp"

// Parses a list file: lines "iq sigma\n", decimal without signs or leading zeros, one blank
// between. Any other byte, an empty line or a missing final line end fails the test and stops
// the parse (the pairs before it are returned).
std::vector<iq_pair> parse_iq_list(const std::string& text);

// Checks a list with at least 10^4 entries: strictly ascending, every iq even, 53-smooth and
// <= limit, and sigma right (by PARI) for 10^4 entries spread over it, first and last included.
void expect_sorted_smooth_and_true_sigmas(const std::vector<iq_pair>& list, uint64_t limit);

// The iq values of a list, in list order.
std::vector<uint64_t> iqs_of(const std::vector<iq_pair>& list);

// Runs valdrin-iqlist --limit limit in a temporary directory and returns the parsed list.
std::vector<iq_pair> run_iqlist_program(uint64_t limit);

// sigma(n) for n <= m by adding every divisor to its multiples.
std::vector<uint64_t> plain_sigma_table(uint64_t m);

// The 53-smooth part of n >= 1, by division.
uint64_t smooth_part(uint64_t n);

// The primes up to m, by the sieve of Eratosthenes.
std::vector<uint32_t> primes_up_to(uint32_t m);

// sigma(n) and the 53-smooth part of n for the even n = lo, lo + 2, ..., lo + 2 (count - 1),
// by sieving with the prime powers up to hi = lo + 2 (count - 1). lo is even and >= 2;
// odd_primes holds the odd primes up to at least sqrt(hi) in ascending order.
void sieve_even_segment(uint64_t lo, uint64_t count, const std::vector<uint32_t>& odd_primes,
                        std::vector<uint64_t>& sigma, std::vector<uint64_t>& smooth);

// Calls visit(n, sigma(n), 53-smooth part of n) for every even n from 2 to limit in ascending
// order, sieving `segment` even numbers at a time. odd_primes holds the odd primes up to at
// least sqrt(limit) in ascending order.
template <class Visit>
void for_each_even(uint64_t limit, uint64_t segment, const std::vector<uint32_t>& odd_primes, Visit visit) {
  std::vector<uint64_t> sigma, smooth;
  for (uint64_t lo = 2; lo <= limit; lo += 2 * segment) {
    const uint64_t count = std::min(segment, (limit - lo) / 2 + 1);
    sieve_even_segment(lo, count, odd_primes, sigma, smooth);
    for (uint64_t k = 0; k < count; ++k) visit(lo + 2 * k, sigma[k], smooth[k]);
  }
}

// Whether t >= 1 is deficient (sigma(t) < 2t), by trial division with the primes (which must
// reach sqrt(t)), stopping as soon as the part already factored decides it.
bool is_deficient(uint64_t t, const std::vector<uint32_t>& primes);

// The outcome of the completeness check for one limit N.
struct completeness_report {
  uint64_t abundant = 0;         // even n <= N with sigma(n) >= 2n
  uint64_t outside_list = 0;     // of these, n whose 53-smooth part is not in the list
  uint64_t missed = 0;           // of these, n whose t = s(n) is deficient: candidates lost
  std::vector<uint64_t> first_missed;  // the first few lost n
};

// For every even n <= limit with sigma(n) >= 2n: if the 53-smooth part of n is not among
// list_iqs, t = sigma(n) - n must not be deficient. limit <= 2^32 - 1 keeps the tables small.
completeness_report check_completeness(uint64_t limit, const std::vector<uint64_t>& list_iqs);
