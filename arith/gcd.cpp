// The greatest common divisor by the binary method.
#include "arith/gcd.hpp"

uint64_t gcd_binary(uint64_t a, uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = __builtin_ctzll(a | b);
  a >>= __builtin_ctzll(a);
  b >>= __builtin_ctzll(b);
  // Both odd: the smaller stays, the difference (even, not 0) loses its factors 2. Selects
  // instead of a branch on which one is smaller, which no predictor guesses.
  while (a != b) {
    const uint64_t lo = a < b ? a : b;
    const uint64_t d = (a < b ? b : a) - lo;
    a = lo;
    b = d >> __builtin_ctzll(d);
  }
  return a << shift;
}
