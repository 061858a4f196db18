// The number classes on which the fast arithmetic is compared with the plain one and with PARI:
// reproducible samples from fixed seeds, built with the plain arithmetic only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Even numbers uniform in [10^15, 10^16).
std::vector<uint64_t> even_16_digit(size_t count, uint64_t seed);

// Numbers uniform in [10^16, 10^17), even and odd alternately (the terms of the 17-digit class).
std::vector<uint64_t> mixed_17_digit(size_t count, uint64_t seed);

// p * q for primes p, q uniform among [10^7, 10^8).
std::vector<uint64_t> semiprimes_8_digit(size_t count, uint64_t seed);

// p^2 and p^3 (alternating) for primes p from 1229 up to 10^6.
std::vector<uint64_t> rough_prime_powers(size_t count, uint64_t seed);

// p * q with p a prime near 2^26 and q a prime near 2^32 (within a factor 1.4 either way).
std::vector<uint64_t> products_2_26_2_32(size_t count, uint64_t seed);

// Odd numbers below 2^63 without a prime factor up to 1223, with a bit length uniform in
// [22, 63] (so that every size of rest occurs).
std::vector<uint64_t> rough_random(size_t count, uint64_t seed);

// Composites that pass strong tests to several bases: the least strong pseudoprimes to the
// first prime bases, squares of the Wieferich primes, and every Carmichael number
// (6k + 1)(12k + 1)(18k + 1) below 2^63 that is a strong pseudoprime to base 2.
std::vector<uint64_t> strong_pseudoprimes();

// The rough part of n: n without its prime factors up to 1223.
uint64_t rough_part(uint64_t n);
