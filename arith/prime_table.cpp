// The prime table: a byte sieve of Eratosthenes up to 20,000,000, built once at start-up, and the
// primes below 19,001,000 in ascending order.
#include "arith/prime_table.hpp"

#include <cstring>

namespace {

constexpr int32_t sieve_limit = 20000000;       // the last flagged integer
constexpr int32_t stored_limit = 19000999;      // the last integer whose primality is stored in primes
constexpr int32_t segment_size = 1 << 15;       // bytes of flags crossed off while they stay in cache
constexpr int32_t max_sieving_primes = 1024;    // the odd primes up to sqrt(20,000,000) = 4472.1: 610

// Odd primes p with p*p <= sieve_limit, and for each the next odd multiple still to be crossed off.
struct sieving_primes {
  int32_t prime[max_sieving_primes];
  int32_t next[max_sieving_primes];
  int32_t count;
};

// The odd primes up to sqrt(sieve_limit) by a plain sieve over their small range, each starting
// its crossing-off at p*p (smaller multiples have a smaller prime factor).
void find_sieving_primes(sieving_primes& sp) {
  constexpr int32_t root = 4472;  // 4472^2 <= 20,000,000 < 4473^2
  uint8_t small[root + 1];
  std::memset(small, 1, sizeof small);
  sp.count = 0;
  for (int32_t i = 3; i <= root; i += 2) {
    if (!small[i]) continue;
    for (int32_t m = i * i; m <= root; m += 2 * i) small[m] = 0;
    sp.prime[sp.count] = i;
    sp.next[sp.count] = i * i;
    ++sp.count;
  }
}

// Flags of [lo, hi) (lo even, every even flag already 0): crosses off the odd multiples of each
// sieving prime that fall inside.
void sieve_segment(sieving_primes& sp, uint8_t* prime_flags, int32_t hi) {
  for (int32_t k = 0; k < sp.count; ++k) {
    const int32_t step = 2 * sp.prime[k];
    int32_t m = sp.next[k];
    for (; m < hi; m += step) prime_flags[m] = 0;
    sp.next[k] = m;
  }
}

// Appends the flagged odd integers of [lo, hi) (lo even) that are at most stored_limit to primes.
void collect_odd_primes(PrimeTable& t, int32_t lo, int32_t hi) {
  if (hi > stored_limit + 1) hi = stored_limit + 1;
  for (int32_t i = lo + 1; i < hi; i += 2) {
    if (t.prime_flags[i]) t.primes[t.prime_count++] = static_cast<uint64_t>(i);
  }
}

}  // namespace

void build_prime_table(PrimeTable& t) {
  // Start state: 0 and 1 not prime, 2 prime, the odd integers up to the limit candidates, the
  // even ones above 2 and everything above the limit not prime.
  std::memset(t.prime_flags, 0, sizeof t.prime_flags);
  for (int32_t i = 3; i <= sieve_limit; i += 2) t.prime_flags[i] = 1;
  t.prime_flags[2] = 1;
  std::memset(t.primes, 0, sizeof t.primes);
  t.primes[0] = 2;
  t.prime_count = 1;

  sieving_primes sp;
  find_sieving_primes(sp);
  for (int32_t lo = 0; lo <= sieve_limit; lo += segment_size) {
    const int32_t hi = lo + segment_size <= sieve_limit ? lo + segment_size : sieve_limit + 1;
    sieve_segment(sp, t.prime_flags, hi);
    if (lo <= stored_limit) collect_odd_primes(t, lo, hi);
  }
}

std::unique_ptr<PrimeTable> make_prime_table() {
  auto t = std::unique_ptr<PrimeTable>(new PrimeTable);
  build_prime_table(*t);
  return t;
}
