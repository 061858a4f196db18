// The brute-force check's own divisor sums: nothing here comes from the search's arithmetic.
#include "own_sigma.hpp"

#include <bit>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

using u128 = unsigned __int128;

// Montgomery arithmetic modulo an odd m < 2^62 with R = 2^64.
struct Montgomery {
  uint64_t m;
  uint64_t m_neg_inv;  // -m^-1 mod 2^64
  uint64_t r2;         // R^2 mod m
  uint64_t one;        // R mod m

  explicit Montgomery(uint64_t modulus) : m(modulus) {
    uint64_t inv = m;  // right in the lowest 3 bits for odd m
    for (int i = 0; i < 5; ++i) inv *= 2 - m * inv;
    m_neg_inv = ~inv + 1;
    one = (~m + 1) % m;
    r2 = one;  // R^2 = R * 2^64: 64 doublings of R mod m
    for (int i = 0; i < 64; ++i) r2 = r2 >= m - r2 ? r2 - (m - r2) : 2 * r2;
  }
  uint64_t reduce(u128 x) const {
    const uint64_t u = static_cast<uint64_t>(x) * m_neg_inv;
    const uint64_t r = static_cast<uint64_t>((x + static_cast<u128>(u) * m) >> 64);
    return r >= m ? r - m : r;
  }
  uint64_t mul(uint64_t a, uint64_t b) const { return reduce(static_cast<u128>(a) * b); }
  uint64_t to(uint64_t a) const { return mul(a % m, r2); }
};

bool strong_probable_prime(const Montgomery& mg, uint64_t base) {
  const uint64_t m = mg.m;
  if (base % m == 0) return true;
  const uint64_t minus_one = m - mg.one;  // -1 in Montgomery form
  const int s = std::countr_zero(m - 1);
  uint64_t d = (m - 1) >> s;
  uint64_t x = mg.one;
  uint64_t b = mg.to(base);
  while (d > 0) {
    if (d & 1) x = mg.mul(x, b);
    b = mg.mul(b, b);
    d >>= 1;
  }
  if (x == mg.one || x == minus_one) return true;
  for (int i = 1; i < s; ++i) {
    x = mg.mul(x, x);
    if (x == minus_one) return true;
    if (x == mg.one) return false;
  }
  return false;
}

uint64_t isqrt(uint64_t x) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(x)));
  while (r > 0 && r * r > x) --r;
  while ((r + 1) * (r + 1) <= x) ++r;
  return r;
}

// The lower bound of sigma(x) = d * sigma(v): d alone when v = 1, d * (v + 1) otherwise.
uint64_t lower_bound(uint64_t d, uint64_t v) { return v == 1 ? d : d * (v + 1); }

// Miller-Rabin for an odd m > 2, with base sets that decide
// primality below each bound (Pomerance, Selfridge, Wagstaff; Jaeschke).
bool odd_prime(uint64_t m) {
  struct BaseSet {
    uint64_t below;
    int count;
    uint64_t bases[12];
  };
  static constexpr BaseSet sets[] = {
      {2047, 1, {2}},
      {1373653, 2, {2, 3}},
      {4759123141ULL, 3, {2, 7, 61}},
      {2152302898747ULL, 5, {2, 3, 5, 7, 11}},
      {3474749660383ULL, 6, {2, 3, 5, 7, 11, 13}},
      {341550071728321ULL, 7, {2, 3, 5, 7, 11, 13, 17}},
      {3825123056546413051ULL, 9, {2, 3, 5, 7, 11, 13, 17, 19, 23}},
      {UINT64_MAX, 12, {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}},
  };
  const Montgomery mg(m);
  for (const BaseSet& set : sets) {
    if (m >= set.below) continue;
    for (int i = 0; i < set.count; ++i) {
      if (!strong_probable_prime(mg, set.bases[i])) return false;
    }
    return true;
  }
  return true;
}

}  // namespace

bool own_is_prime(uint64_t m) {
  if (m < 2) return false;
  for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    if (m % p == 0) return m == p;
  }
  return odd_prime(m);
}

std::vector<uint32_t> own_odd_primes(uint32_t limit) {
  std::vector<bool> composite(static_cast<size_t>(limit) + 1, false);
  std::vector<uint32_t> out;
  for (uint64_t i = 3; i <= limit; i += 2) {
    if (composite[i]) continue;
    out.push_back(static_cast<uint32_t>(i));
    for (uint64_t j = i * i; j <= limit; j += 2 * i) composite[j] = true;
  }
  return out;
}

OwnDivisor own_divisor(uint64_t p) {
  uint64_t inv = p;
  for (int i = 0; i < 5; ++i) inv *= 2 - p * inv;
  return {p, inv, UINT64_MAX / p, p * p * p};
}

uint64_t own_rho_factor(uint64_t m) {
  const Montgomery mg(m);
  for (uint64_t c = 1;; ++c) {
    const uint64_t cm = mg.to(c);
    auto f = [&](uint64_t y) {
      const uint64_t s = mg.mul(y, y) + cm;
      return s >= m ? s - m : s;
    };
    uint64_t y = mg.to(2), x = y, saved = y, g = 1, product = mg.one;
    for (uint64_t r = 1; g == 1; r *= 2) {
      x = y;
      for (uint64_t i = 0; i < r; ++i) y = f(y);
      for (uint64_t k = 0; k < r && g == 1; k += 128) {
        saved = y;
        const uint64_t steps = std::min<uint64_t>(128, r - k);
        for (uint64_t i = 0; i < steps; ++i) {
          y = f(y);
          product = mg.mul(product, x > y ? x - y : y - x);
        }
        g = std::gcd(product, m);
      }
      if (r > (uint64_t{1} << 40)) throw std::runtime_error("rho found no factor");
    }
    if (g == m) {  // the block overshot: redo it one step at a time
      do {
        saved = f(saved);
        g = std::gcd(x > saved ? x - saved : saved - x, m);
      } while (g == 1);
    }
    if (g != m) return g;
  }
}

OwnSigma::OwnSigma(uint64_t max_value) {
  if (max_value > (uint64_t{1} << 60)) throw std::invalid_argument("OwnSigma: values up to 2^60 only");
  uint64_t cube_root = 2;
  while (cube_root * cube_root * cube_root <= max_value) ++cube_root;
  for (uint32_t p : own_odd_primes(static_cast<uint32_t>(cube_root + 100))) divisors_.push_back(own_divisor(p));
}

uint64_t OwnSigma::sigma_below(uint64_t x, uint64_t cap) const {
  const int twos = std::countr_zero(x);
  uint64_t v = x >> twos;
  uint64_t d = (uint64_t{2} << twos) - 1;
  if (lower_bound(d, v) >= cap) return lower_bound(d, v);
  uint64_t next_prime = 3;  // every prime below it has been divided out of v
  for (const OwnDivisor& e : divisors_) {
    next_prime = e.p;
    if (e.cube > v) break;
    if (v * e.inverse > e.max_quotient) continue;
    v *= e.inverse;
    uint64_t power = e.p, sum = 1 + e.p;
    while (v * e.inverse <= e.max_quotient) {
      v *= e.inverse;
      power *= e.p;
      sum += power;
    }
    d *= sum;
    if (lower_bound(d, v) >= cap) return lower_bound(d, v);
    next_prime = e.p + 2;
  }
  // v has no prime factor below next_prime and v < next_prime^3: it is 1, a prime, a square of
  // a prime or a product of two distinct primes.
  if (v == 1) return d;
  if (v < next_prime * next_prime || odd_prime(v)) return d * (v + 1);
  const uint64_t r = isqrt(v);
  if (r * r == v) return d * (1 + r + v);
  const uint64_t f = own_rho_factor(v);
  return d * (f + 1) * (v / f + 1);
}
