// Divisor sums of 53-smooth numbers, for checking the sums in the iq list as it is read.
#pragma once
#include <cstdint>

// sigma(n) for n >= 1 whose prime factors are all at most 53, by division with the 16 primes up to
// 53 and the product of (p^(e+1) - 1) / (p - 1); exact in 128 bits for every 64-bit n. false when
// n has a prime factor above 53 (sigma is then left unspecified).
bool smooth_sigma(uint64_t n, unsigned __int128& sigma);
