// Modular multiplication and powers for moduli below 2^63: the innermost arithmetic of every
// primality test and every rho step.
#pragma once
#include <cstdint>

// (a*b) mod m with one 64x64->128 multiplication and one 128-by-64 remainder.
// Domain: m > 0 and the high 64 bits of a*b below m.
uint64_t mulmod(uint64_t a, uint64_t b, uint64_t m);

// base^exp mod m by square-and-multiply from the lowest exponent bit; 1 when exp = 0 (even for m = 1).
uint64_t powmod(uint64_t base, uint64_t exp, uint64_t m);
