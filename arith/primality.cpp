// Strong probable-prime tests and the exact primality decision for 64-bit numbers.
#include "arith/primality.hpp"

#include "arith/modular.hpp"

bool is_sprp(uint64_t a, uint64_t n) {
  if (n < 2) return false;  // outside the domain; n = 1 would never leave the halving loop
  uint64_t d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  uint64_t x = powmod(a, d, n);
  if (x == 1 || x == n - 1) return true;
  // s squarings: the s-th square is a^(n-1), never n - 1 for odd n, so this equals the textbook bound.
  for (int i = 0; i < s; ++i) {
    x = mulmod(x, x, n);
    if (x == n - 1) return true;
    if (x == 1) return false;
  }
  return false;
}

bool is_probable_prime(uint64_t n) {
  return is_sprp(2, n) && is_sprp(3, n) && is_sprp(5, n) && is_sprp(7, n) && is_sprp(11, n);
}

bool confirm_prime(uint64_t n) {
  // Below the least five-base strong pseudoprime the five bases already decide.
  if (n < five_base_pseudoprime_floor) return true;
  // The first twelve prime bases 2, 3, ..., 37 together admit no composite below
  // 318,665,857,834,031,151,167,461 > 2^64; the first five have been passed already.
  static constexpr uint64_t further_bases[] = {13, 17, 19, 23, 29, 31, 37};
  for (uint64_t a : further_bases) {
    if (!is_sprp(a, n)) return false;
  }
  return true;
}

bool is_prime_exact(uint64_t n) {
  // The five bases call 2, 3, 5, 7 and 11 composite (the power is 0 at the base equal to n).
  if (n < 13) return n == 2 || n == 3 || n == 5 || n == 7 || n == 11;
  return is_probable_prime(n) && confirm_prime(n);
}
