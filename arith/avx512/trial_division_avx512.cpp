// The trial division of fast_sigma by all 200 small primes at once, eight primes to a 512-bit
// vector of 64-bit integers, by the divisibility test of small_prime_inverses.hpp: for an odd
// prime p, n is a multiple of p exactly when n p^-1 mod 2^64 <= (2^64 - 1) / p (multiplication
// by p^-1 permutes the residues mod 2^64 and maps the multiples k p, k <= (2^64 - 1) / p, to k).
// One low 64-bit product and one unsigned comparison per lane, for every n below 2^64.
#include "arith/avx512/avx512_kernels.hpp"

#if defined(__x86_64__)
#include "arith/avx512/ifma_montgomery.hpp"
#include "arith/small_prime_inverses.hpp"
#include "arith/small_primes.hpp"

namespace {

static_assert(trial_prime_count == 200 && trial_prime_count % 8 == 0);

struct InversePrimes {
  alignas(64) uint64_t inverse[trial_prime_count];
  alignas(64) uint64_t max_quotient[trial_prime_count];
};

// Entry 0 (the prime 2) is given inverse 1 and limit 0: it matches only n = 0, never an odd n.
constexpr InversePrimes inverse_primes = [] {
  InversePrimes t{};
  for (int i = 0; i < trial_prime_count; ++i) {
    t.inverse[i] = i == 0 ? 1 : small_prime_inverses[i].inverse;
    t.max_quotient[i] = i == 0 ? 0 : small_prime_inverses[i].max_quotient;
  }
  return t;
}();

}  // namespace

VALDRIN_AVX512 void small_prime_mask_avx512(uint64_t n, uint64_t mask[4]) {
  const __m512i v = _mm512_set1_epi64(static_cast<int64_t>(n));
  // Each word from its eight compare masks, stored once: words gathered in memory and copied out
  // as one vector stalled on the store forwarding (a quarter of the kernel's time).
#pragma GCC unroll 4
  for (int w = 0; w < 4; ++w) {
    uint64_t word = 0;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const int k = 64 * w + 8 * j;
      if (k >= trial_prime_count) break;
      const __m512i q = _mm512_mullo_epi64(v, _mm512_load_si512(inverse_primes.inverse + k));
      const __mmask8 hit = _mm512_cmple_epu64_mask(q, _mm512_load_si512(inverse_primes.max_quotient + k));
      word |= static_cast<uint64_t>(hit) << (k % 64);
    }
    mask[w] = word;
  }
}

#endif
