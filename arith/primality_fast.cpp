// The Baillie-PSW primality test in Montgomery arithmetic: exact for every 64-bit number.
#include "arith/primality_fast.hpp"

#include <cmath>

#include "arith/small_prime_inverses.hpp"

namespace {

// Jacobi symbol (a/n) for a signed a and an odd n >= 3.
int jacobi(int64_t a, uint64_t n) {
  int sign = 1;
  uint64_t x;
  if (a < 0) {
    x = static_cast<uint64_t>(-a);
    if ((n & 3) == 3) sign = -sign;  // (-1/n)
  } else {
    x = static_cast<uint64_t>(a);
  }
  uint64_t y = n;
  if (x >= y) x %= y;  // |a| is small: usually no division
  while (x != 0) {
    const int twos = __builtin_ctzll(x);
    x >>= twos;
    if ((twos & 1) && ((y & 7) == 3 || (y & 7) == 5)) sign = -sign;  // (2/y)
    if ((x & 3) == 3 && (y & 3) == 3) sign = -sign;                    // reciprocity
    const uint64_t r = y % x;
    y = x;
    x = r;
  }
  return y == 1 ? sign : 0;
}

// Bit r of each mask: r is a square modulo 64, 63, 65 and 11 (two words for 65).
struct SquareResidues {
  uint64_t mod64 = 0, mod63 = 0, mod65[2] = {0, 0}, mod11 = 0;
};

constexpr SquareResidues square_residues = [] {
  SquareResidues t;
  for (uint64_t x = 0; x < 65; ++x) {
    t.mod64 |= uint64_t{1} << (x * x % 64);
    t.mod63 |= uint64_t{1} << (x * x % 63);
    t.mod65[(x * x % 65) / 64] |= uint64_t{1} << (x * x % 65 % 64);
    t.mod11 |= uint64_t{1} << (x * x % 11);
  }
  return t;
}();

// n = r^2 for an integer r. A square is a square modulo every m, so a residue that is not one
// modulo 64, 63, 65 or 11 settles it without the root (all but about 1 in 200 non-squares; the
// primes the Lucas test mostly sees are odd, and three in four odd residues mod 64 fail).
bool is_square(uint64_t n) {
  if (!((square_residues.mod64 >> (n % 64)) & 1)) return false;
  if (!((square_residues.mod63 >> (n % 63)) & 1)) return false;
  const uint64_t r65 = n % 65;
  if (!((square_residues.mod65[r65 / 64] >> (r65 % 64)) & 1)) return false;
  if (!((square_residues.mod11 >> (n % 11)) & 1)) return false;
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && (r > 0xFFFFFFFFULL || r * r > n)) --r;
  while (r < 0xFFFFFFFFULL && (r + 1) * (r + 1) <= n) ++r;
  return r * r == n;
}

// Selfridge's candidates D = 5, -7, 9, -11, ... have |D| = 1 mod 4 when D > 0 and 3 mod 4 when
// D < 0, and for those reciprocity gives (D/n) = (n/|D|) for every odd n >= 3: for D > 0,
// (D/n)(n/D) = 1; for D < 0, (D/n) = (-1/n)(|D|/n) and both factors are (-1)^((n-1)/2) times
// (n/|D|) and 1. So the symbol of the k-th candidate is a table entry at n mod |D|, with |D| a
// constant the compiler divides by with a multiplication, instead of a division by n's size.
constexpr int selfridge_table_count = 16;  // |D| = 5, 7, ..., 35

constexpr int small_jacobi(uint64_t a, uint64_t m) {  // (a/m), odd m >= 3
  int t = 1;
  a %= m;
  while (a != 0) {
    while (a % 2 == 0) {
      a /= 2;
      if (m % 8 == 3 || m % 8 == 5) t = -t;
    }
    const uint64_t x = a;
    a = m;
    m = x;
    if (a % 4 == 3 && m % 4 == 3) t = -t;
    a %= m;
  }
  return m == 1 ? t : 0;
}

struct SelfridgeSymbols {
  int8_t symbol[selfridge_table_count][36] = {};  // [k][r] = (r / (5 + 2k))
};

constexpr SelfridgeSymbols selfridge_symbols = [] {
  SelfridgeSymbols t;
  for (int k = 0; k < selfridge_table_count; ++k) {
    const uint64_t m = 5 + 2 * static_cast<uint64_t>(k);
    for (uint64_t r = 0; r < m; ++r) t.symbol[k][r] = static_cast<int8_t>(small_jacobi(r, m));
  }
  return t;
}();

template <int K>
int selfridge_symbol(uint64_t n) {
  return selfridge_symbols.symbol[K][n % (5 + 2 * K)];
}

// (D/n) for the k-th candidate D, k < selfridge_table_count, odd n >= 3.
int selfridge_jacobi(int k, uint64_t n) {
  switch (k) {
    case 0: return selfridge_symbol<0>(n);
    case 1: return selfridge_symbol<1>(n);
    case 2: return selfridge_symbol<2>(n);
    case 3: return selfridge_symbol<3>(n);
    case 4: return selfridge_symbol<4>(n);
    case 5: return selfridge_symbol<5>(n);
    case 6: return selfridge_symbol<6>(n);
    case 7: return selfridge_symbol<7>(n);
    case 8: return selfridge_symbol<8>(n);
    case 9: return selfridge_symbol<9>(n);
    case 10: return selfridge_symbol<10>(n);
    case 11: return selfridge_symbol<11>(n);
    case 12: return selfridge_symbol<12>(n);
    case 13: return selfridge_symbol<13>(n);
    case 14: return selfridge_symbol<14>(n);
    default: return selfridge_symbol<15>(n);
  }
}

}  // namespace

bool strong_test_base2(const MontModulus& m) {
  const uint64_t n = m.n;
  uint64_t d = n - 1;
  const int s = __builtin_ctzll(d);
  d >>= s;
  // 2^d, left to right; a multiplication by 2 is a doubling. The top six bits are taken at once.
  int bit = 63 - __builtin_clzll(d);
  uint64_t x;
  if (bit >= 5) {
    bit -= 5;
    x = mont_from(1ULL << (d >> bit), m);
  } else {
    x = mont_from(1ULL << d, m);
    bit = 0;
  }
  while (bit-- > 0) {
    x = mont_sqr(x, m);
    if ((d >> bit) & 1) x = mont_add(x, x, m);
  }
  const uint64_t minus_one = n - m.one;
  if (x == m.one || x == minus_one) return true;
  for (int r = 1; r < s; ++r) {
    x = mont_sqr(x, m);
    if (x == minus_one) return true;
    if (x == m.one) return false;
  }
  return false;
}

// With P = 1 only the V-sequence is formed, by a ladder on V_k, V_(k+1), Q^k and Q^(k+1): four
// products per bit that do not wait for each other (V_2k = V_k^2 - 2 Q^k,
// V_(2k+1) = V_k V_(k+1) - Q^k, V_(2k+2) = V_(k+1)^2 - 2 Q^(k+1)), where the U, V doubling has a
// chain of two. U_d is not needed: D U_d = 2 V_(d+1) - V_d, and D is prime to n, so U_d = 0
// exactly when 2 V_(d+1) = V_d.
LucasStart lucas_parameter(uint64_t n, int64_t* D_out) {
  if (n == UINT64_MAX) return LucasStart::composite;  // 3 * 5 * 17 * ...; n + 1 must not wrap
  if (is_square(n)) return LucasStart::composite;
  int64_t D = 5;
  for (int k = 0;; ++k) {
    const int j = k < selfridge_table_count ? selfridge_jacobi(k, n) : jacobi(D, n);
    if (j == -1) break;
    if (j == 0) return static_cast<uint64_t>(D < 0 ? -D : D) == n ? LucasStart::prime : LucasStart::composite;
    D = D > 0 ? -(D + 2) : -D + 2;
  }
  *D_out = D;
  return LucasStart::ladder;
}

bool strong_lucas_test(const MontModulus& m) {
  const uint64_t n = m.n;
  int64_t D = 0;
  const LucasStart start = lucas_parameter(n, &D);
  if (start != LucasStart::ladder) return start == LucasStart::prime;
  const uint64_t mQ = mont_from_signed((1 - D) / 4, m);

  uint64_t d = n + 1;
  const int s = __builtin_ctzll(d);
  d >>= s;
  // From k = 1: V_1 = P = 1, V_2 = P^2 - 2Q, Q^1, Q^2; then along the lower bits of d.
  uint64_t v0 = m.one;
  uint64_t v1 = mont_sub(m.one, mont_add(mQ, mQ, m), m);
  uint64_t q0 = mQ;
  uint64_t q1 = mont_sqr(mQ, m);
  for (int bit = 62 - __builtin_clzll(d); bit >= 0; --bit) {
    const uint64_t mid = mont_sub(mont_mul(v0, v1, m), q0, m);  // V_(2k+1)
    const uint64_t qmid = mont_mul(q0, q1, m);                  // Q^(2k+1)
    if ((d >> bit) & 1) {                                       // k -> 2k + 1
      v1 = mont_sub(mont_sqr(v1, m), mont_add(q1, q1, m), m);   // V_(2k+2)
      q1 = mont_sqr(q1, m);
      v0 = mid;
      q0 = qmid;
    } else {                                                    // k -> 2k
      v0 = mont_sub(mont_sqr(v0, m), mont_add(q0, q0, m), m);   // V_2k
      q0 = mont_sqr(q0, m);
      v1 = mid;
      q1 = qmid;
    }
  }
  if (v0 == 0 || mont_add(v1, v1, m) == v0) return true;  // V_d = 0, or U_d = 0
  for (int r = 1; r < s; ++r) {
    v0 = mont_sub(mont_sqr(v0, m), mont_add(q0, q0, m), m);  // V_(2k)
    if (v0 == 0) return true;
    q0 = mont_sqr(q0, m);
  }
  return false;
}

bool is_prime_fast(uint64_t n) {
  if (n < 2) return false;
  if ((n & 1) == 0) return n == 2;
  // Odd primes 3 to 53: a divisor proves n composite unless n is that prime.
  for (int32_t i = 1; i < rejecting_prime_count; ++i) {
    uint64_t q;
    if (divides_by_inverse(small_prime_inverses[i], n, &q)) return n == small_prime_inverses[i].p;
  }
  if (n < small_primes[rejecting_prime_count] * small_primes[rejecting_prime_count]) return true;  // 59^2
  const MontModulus m = mont_setup(n);
  return strong_test_base2(m) && strong_lucas_test(m);
}
