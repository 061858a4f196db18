// An independent oracle for the tests: PARI/GP, run as a gp process on batches of numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using u128 = unsigned __int128;

// Runs a gp script (gp -q) and returns its standard output split into lines. Fails the test
// (ADD_FAILURE) and returns an empty vector when gp cannot be run.
std::vector<std::string> gp_run(const std::string& script);

// sigma(n) for each n, computed by PARI's sigma().
std::vector<u128> pari_sigma(const std::vector<uint64_t>& ns);

// isprime(n) for each n (PARI's proven primality test).
std::vector<bool> pari_isprime(const std::vector<uint64_t>& ns);

// sigma(n) for each n from its prime factors as the caller constructed them (with repetition):
// PARI checks that they multiply to n and are prime (failing the test otherwise) and computes
// sigma from them. An empty factor list makes PARI factor n itself.
std::vector<u128> pari_sigma_of_factored(const std::vector<uint64_t>& ns,
                                        const std::vector<std::vector<uint64_t>>& prime_factors);

// For each n >= 2: n is a strong probable prime to every base in `bases` (PARI's modular powers,
// the textbook test with at most s - 1 squarings). n < 2 gives false.
std::vector<bool> pari_is_strong_prp(const std::vector<uint64_t>& ns, const std::vector<uint64_t>& bases);

std::string to_string_u128(u128 v);
