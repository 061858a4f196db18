// Modular multiplication and powers: the innermost arithmetic of the primality tests and rho steps.
#include "arith/modular.hpp"

uint64_t mulmod(uint64_t a, uint64_t b, uint64_t m) {
  // One 64x64->128 product and one 128-by-64 remainder. With the high word of a*b below m the
  // quotient fits in 64 bits, so the compiler's 128-bit remainder reduces to a single divide.
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product % m);
}

uint64_t powmod(uint64_t base, uint64_t exp, uint64_t m) {
  // The start value 1 is deliberately not reduced: exp = 0 gives 1 for every m, m = 1 included.
  uint64_t result = 1;
  while (exp != 0) {
    if (exp & 1) result = mulmod(result, base, m);
    base = mulmod(base, base, m);  // on every pass, the last one included
    exp >>= 1;
  }
  return result;
}
