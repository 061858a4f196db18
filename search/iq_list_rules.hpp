// The iq list's rules and its generator: every even iq up to a limit whose prime factors are all
// at most 53 and that survives the abundance bound and the gcd rule, with sigma(iq), ascending.
// valdrin-iqlist writes the list from here, and the start-up takes a class's last range from the
// smallest iq the rules keep (search/digit_class.hpp).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "arith/small_primes.hpp"
#include "search/digit_class.hpp"

// The default limit: the largest n of the default class.
inline constexpr uint64_t iq_list_default_limit = default_digit_class.n_ceiling;

// The largest limit: the largest n of the largest class. Every sum stays exact in 64 bits up to
// it (10^17): sigma(iq) / iq < 7.35 for a 53-smooth iq (the product of p/(p-1) over the primes
// up to 53), so sigma(iq) < 7.35 * 10^17 < 2^63, and the products of the bound stay below
// 10^35 < 2^128.
inline constexpr uint64_t iq_list_max_limit = digit_class(max_class_digits).n_ceiling;

// The smallest iq of the list of a limit (0 when the list is empty), from the rules alone.
uint64_t smallest_listed_iq(uint64_t limit);

// The primes up to 53, the only prime factors an iq may have: the primes the window rejects.
inline constexpr int iq_prime_count = rejecting_prime_count;
inline constexpr std::span<const uint64_t, iq_prime_count> iq_primes{small_primes.data(), iq_prime_count};

// One line of the list.
struct iq_pair {
  uint64_t iq;
  uint64_t sigma;
};

// B(x) = prod p/(p-1) over the longest run of consecutive primes 59, 61, 67, ... whose product
// is at most x, kept as the exact fraction primes / less_one (1/1 when x < 59).
struct abundance_bound {
  uint64_t primes;    // 59 * 61 * ... over the run
  uint64_t less_one;  // 58 * 60 * ... over the run
};

// The bound for x <= 10^17 (the run has at most 9 primes for x up to 10^17).
abundance_bound abundance_bound_for(uint64_t x);

// Abundance bound: true when sigma(iq)/iq * B(limit div iq) >= 2, compared exactly in integers.
// iq >= 1, iq <= limit <= 10^17, sigma = sigma(iq).
bool passes_abundance_bound(uint64_t iq, uint64_t sigma, uint64_t limit);

// The gcd rule: true when g = gcd(iq, sigma) is deficient (sigma(g) < 2g). iq is 53-smooth,
// sigma = sigma(iq).
bool has_deficient_gcd(uint64_t iq, uint64_t sigma);

// The whole list for a limit (1 <= limit <= 10^17): every even 53-smooth iq <= limit that
// passes both rules, ascending, each with its sigma.
std::vector<iq_pair> generate_iq_list(uint64_t limit);
