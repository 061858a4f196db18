// The trial division kernel of the avx2 set: which of the 200 small primes divide n, tested all
// at once in vectors of four doubles.
#include "arith/avx2/avx2_kernels.hpp"
#include "arith/avx2/double_modular.hpp"
#include "arith/small_prime_inverses.hpp"
#include "arith/small_primes.hpp"

namespace {

// An odd number below this bound is tested against all 200 primes as it is; a larger one is
// first folded to a number below 2^44 with the same residues.
constexpr uint64_t vector_division_limit = 1ULL << 52;

// The primes 2 to 1223, their reciprocals and 2^32 mod p as doubles, four to a vector.
struct DoublePrimes {
  alignas(32) double p[trial_prime_count];
  alignas(32) double inverse[trial_prime_count];
  alignas(32) double fold[trial_prime_count];
};

const DoublePrimes double_primes = [] {
  DoublePrimes t{};
  for (int i = 0; i < trial_prime_count; ++i) {
    t.p[i] = static_cast<double>(small_prime_inverses[i].p);
    t.inverse[i] = 1.0 / t.p[i];
    t.fold[i] = static_cast<double>((uint64_t{1} << 32) % small_prime_inverses[i].p);
  }
  return t;
}();

// Bit i of mask[i / 64] is set when the i-th prime divides n. For an n below 2^52 (Fold false):
// q = round(n * (1/p)) (n / p < 2^51) and r = n - q p by a fused multiply-add. When p divides n,
// with k = n / p < 2^51, the computed product is k (1 + e) with |e| <= 2^-52 + 2^-106, so it is
// within 1/2 of k and r = 0; when p does not divide n, n - q p is a non-zero integer below 2^53 in
// magnitude whatever q is, and the fused multiply-add gives it exactly. So r = 0 exactly when p
// divides n. For any 64-bit n (Fold true) the same test runs on v = hi (2^32 mod p) + lo, with
// n = hi 2^32 + lo: v = n mod p, and v < 1222 * 2^32 + 2^32 < 2^43 is an integer that one fused
// multiply-add forms exactly (hi and lo are exact doubles), so the argument above holds for v.
template <bool Fold>
VALDRIN_AVX2 void prime_mask(uint64_t n, uint64_t mask[4]) {
  const __m256d v = _mm256_set1_pd(static_cast<double>(Fold ? n & 0xFFFFFFFFULL : n));
  const __m256d hi = _mm256_set1_pd(static_cast<double>(n >> 32));
  const __m256d zero = _mm256_setzero_pd();
  // Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer.
  const __m256d shifter = _mm256_set1_pd(6755399441055744.0);
  // One word of the mask at a time, in a register.
  for (int w = 0; w < 4; ++w) {
    uint64_t bits = 0;
    for (int j = 0; j < 64; j += 4) {
      const int k = 64 * w + j;
      if (k >= trial_prime_count) break;
      const __m256d p = _mm256_load_pd(double_primes.p + k);
      const __m256d x = Fold ? _mm256_fmadd_pd(hi, _mm256_load_pd(double_primes.fold + k), v) : v;
      const __m256d q = _mm256_sub_pd(
          _mm256_add_pd(_mm256_mul_pd(x, _mm256_load_pd(double_primes.inverse + k)), shifter), shifter);
      const __m256d r = _mm256_fnmadd_pd(q, p, x);
      bits |= static_cast<uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(r, zero, _CMP_EQ_OQ))) << j;
    }
    mask[w] = bits;
  }
}

}  // namespace

VALDRIN_AVX2 void small_prime_mask_avx2(uint64_t n, uint64_t mask[4]) {
  if (n < vector_division_limit) {
    prime_mask<false>(n, mask);
  } else {
    prime_mask<true>(n, mask);
  }
}
