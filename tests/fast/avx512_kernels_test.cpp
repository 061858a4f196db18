// The AVX-512 kernels themselves, where the processor runs them: the trial-division mask against
// remainders on numbers of every size to 2^64, the base-2 strong test against PARI's modular
// powers and the scalar test (strong pseudoprimes, Carmichael numbers, primes and squares of
// primes next to 2^52, the bound of the IFMA lanes), the Lucas ladder against the scalar strong
// Lucas test, and the rho walks and their gcds against plain 128-bit arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "arith/avx512/avx512_kernels.hpp"
#include "arith/primality_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/kernel_set.hpp"
#include "arith/montgomery.hpp"
#include "arith/small_primes.hpp"
#include "number_classes.hpp"
#include "support/pari_oracle.hpp"
#include "support/prime_steps.hpp"

namespace {

#define SKIP_WITHOUT_AVX512()                                                             \
  if (const std::string lacks = kernels_missing(KernelSetId::avx512, processor_features()); \
      !lacks.empty())                                                                        \
  GTEST_SKIP() << "the avx512 kernels need " << lacks

// Odd numbers 3 <= n < 2^52 for the primality kernels: random ones of every bit length with the
// next prime after each, strong pseudoprimes and Carmichael numbers, primes and odd numbers next
// to 2^52 and 2^50, squares of the primes next to 2^26 (just below and above 2^52, where the
// latter is not for the lanes), products of two primes near 2^26.
std::vector<uint64_t> primality_numbers() {
  std::mt19937_64 gen(20261225);
  std::vector<uint64_t> v;
  for (int bits = 2; bits <= 52; ++bits) {
    for (int i = 0; i < 120; ++i) {
      const uint64_t top = uint64_t{1} << (bits - 1);
      const uint64_t n = std::max<uint64_t>(3, (top | (gen() & (top - 1))) | 1);
      v.push_back(n);
      const uint64_t p = next_prime(n);
      if (p < avx512_prime_limit) v.push_back(p);
    }
  }
  for (const uint64_t n : strong_pseudoprimes()) {
    if (n < avx512_prime_limit) v.push_back(n);
  }
  for (const uint64_t n : {2047ULL, 3277ULL, 4033ULL, 4681ULL, 8321ULL, 561ULL, 1105ULL, 1729ULL, 2465ULL, 2821ULL,
                           6601ULL, 8911ULL, 5459ULL, 5777ULL, 10877ULL, 16109ULL, 18971ULL}) {
    v.push_back(n);
  }
  for (const int k : {50, 52}) {
    const uint64_t e = uint64_t{1} << k;
    for (uint64_t n = e - 301; n < e; n += 2) v.push_back(n);
    v.push_back(prev_prime(e));
  }
  for (uint64_t p = prev_prime(1ULL << 26), k = 0; k < 40; ++k, p = prev_prime(p)) v.push_back(p * p);
  for (uint64_t p = prev_prime(1ULL << 26), q = next_prime(1ULL << 25), k = 0; k < 40; ++k) {
    v.push_back(p * q);
    p = prev_prime(p);
    q = next_prime(q + 2);
  }
  std::shuffle(v.begin(), v.end(), gen);
  return v;
}

TEST(Avx512Kernels, BaseTwoTestAgreesWithParAndTheScalarTest) {
  SKIP_WITHOUT_AVX512();
  const std::vector<uint64_t> v = primality_numbers();
  const std::vector<bool> pari = pari_is_strong_prp(v, {2});
  ASSERT_EQ(pari.size(), v.size());
  size_t at = 0;
  int passed = 0;
  for (int batch = 1; at < v.size(); batch = batch % avx512_base2_batch + 1) {
    const int count = static_cast<int>(std::min<size_t>(batch, v.size() - at));
    bool got[avx512_base2_batch];
    strong_test_base2_avx512(v.data() + at, count, got);
    for (int i = 0; i < count; ++i) {
      const uint64_t n = v[at + i];
      ASSERT_EQ(got[i], pari[at + i]) << n << " in a batch of " << count;
      ASSERT_EQ(got[i], strong_test_base2(mont_setup(n))) << n;
      passed += got[i];
    }
    at += count;
  }
  EXPECT_GT(passed, static_cast<int>(v.size() / 3));
}

TEST(Avx512Kernels, LucasLadderAgreesWithTheScalarTest) {
  SKIP_WITHOUT_AVX512();
  const std::vector<uint64_t> v = primality_numbers();
  // The numbers that reach the ladder, with their parameters as strong_lucas_test takes them.
  std::vector<uint64_t> ns, qs, ds;
  std::vector<int> ss;
  for (const uint64_t n : v) {
    int64_t D = 0;
    if (lucas_parameter(n, &D) != LucasStart::ladder) continue;
    const int64_t Q = (1 - D) / 4;
    ns.push_back(n);
    qs.push_back(Q >= 0 ? static_cast<uint64_t>(Q) % n : (n - static_cast<uint64_t>(-Q) % n) % n);
    ss.push_back(__builtin_ctzll(n + 1));
    ds.push_back((n + 1) >> ss.back());
  }
  ASSERT_GT(ns.size(), v.size() / 2);
  int passed = 0;
  for (size_t at = 0; at < ns.size(); at += avx512_prime_batch) {
    uint64_t n[avx512_prime_batch], q[avx512_prime_batch], d[avx512_prime_batch];
    int s[avx512_prime_batch];
    for (int i = 0; i < avx512_prime_batch; ++i) {
      const bool live = at + i < ns.size();
      n[i] = live ? ns[at + i] : 3;
      q[i] = live ? qs[at + i] : 1;
      d[i] = live ? ds[at + i] : 1;
      s[i] = live ? ss[at + i] : 0;
    }
    bool got[avx512_prime_batch];
    lucas_ladder_avx512(n, q, d, s, got);
    for (int i = 0; i < avx512_prime_batch && at + i < ns.size(); ++i) {
      ASSERT_EQ(got[i], strong_lucas_test(mont_setup(n[i]))) << n[i];
      passed += got[i];
    }
  }
  EXPECT_GT(passed, static_cast<int>(ns.size() / 3));
}

TEST(Avx512Kernels, TrialDivisionMaskMarksExactlyTheDividingPrimes) {
  SKIP_WITHOUT_AVX512();
  std::mt19937_64 gen(7);
  std::vector<uint64_t> v = {1, 3, 1223, 1229, 3ULL * 1223, UINT64_MAX, UINT64_MAX - 58};
  for (int bits = 2; bits <= 64; ++bits) {
    for (int i = 0; i < 200; ++i) {
      const uint64_t top = uint64_t{1} << (bits - 1);
      v.push_back((top | (gen() & (top - 1))) | 1);
    }
  }
  // Products of small primes (many bits set) up to 2^64, and numbers next to 2^52 and 2^63.
  for (int i = 0; i < 2000; ++i) {
    uint64_t n = 1;
    for (;;) {
      const uint64_t p = small_primes[1 + gen() % (trial_prime_count - 1)];
      if (n > UINT64_MAX / p) break;
      n *= p;
    }
    v.push_back(n);
  }
  for (const int k : {52, 63}) {
    for (uint64_t n = (1ULL << k) - 99; n < (1ULL << k) + 99; n += 2) v.push_back(n);
  }
  for (const uint64_t n : v) {
    uint64_t mask[4];
    small_prime_mask_avx512(n, mask);
    for (int i = 0; i < trial_prime_count; ++i) {
      const bool want = i > 0 && n % small_primes[i] == 0;
      ASSERT_EQ(((mask[i / 64] >> (i % 64)) & 1) != 0, want) << n << " and " << small_primes[i];
    }
    for (int i = trial_prime_count; i < 256; ++i) ASSERT_EQ((mask[i / 64] >> (i % 64)) & 1, 0u) << n;
  }
}

// The walks of 32 slots, moduli of every size up to 2^50 (odd, rough), against x^2 + 1 mod n and
// the product of (x - y) in 128-bit arithmetic, with anchors moved between runs; then the gcds.
TEST(Avx512Kernels, RhoWalksAndGcdsEqualPlainArithmetic) {
  SKIP_WITHOUT_AVX512();
  constexpr int slots = avx512_rho_max_slots;
  std::mt19937_64 gen(11);
  alignas(64) double n[slots], ninv[slots], x[slots], y[slots], acc[slots];
  const RhoWalks w{n, ninv, x, y, acc};
  for (int round = 0; round < 40; ++round) {
    uint64_t mod[slots], px[slots], py[slots], pp[slots];
    for (int s = 0; s < slots; ++s) {
      const int bits = 21 + static_cast<int>(gen() % 30);
      uint64_t m = ((uint64_t{1} << (bits - 1)) | (gen() & ((uint64_t{1} << (bits - 1)) - 1))) | 1;
      if (s == 0) m = (1ULL << 50) - 27;  // the largest prime below 2^50
      if (s == 1) m = prev_prime(1ULL << 25) * prev_prime(1ULL << 25);
      mod[s] = m;
      n[s] = static_cast<double>(m);
      ninv[s] = 1.0 / n[s];
      x[s] = y[s] = 2.0;
      acc[s] = 1.0;
      px[s] = py[s] = 2;
      pp[s] = 1;
    }
    for (int part = 0; part < 6; ++part) {
      const uint64_t steps = 1 + gen() % 200;
      rho_run_avx512(w, slots, steps);
      for (int s = 0; s < slots; ++s) {
        const unsigned __int128 m = mod[s];
        for (uint64_t i = 0; i < steps; ++i) {
          py[s] = static_cast<uint64_t>((static_cast<unsigned __int128>(py[s]) * py[s] + 1) % m);
          const uint64_t diff = px[s] >= py[s] ? px[s] - py[s] : px[s] + mod[s] - py[s];
          pp[s] = static_cast<uint64_t>(static_cast<unsigned __int128>(pp[s]) * diff % m);
        }
        // The kernel keeps y in [2 - n, n] and the product below 2.001 n in magnitude, signed.
        ASSERT_TRUE(y[s] >= 2.0 - n[s] && y[s] <= n[s]) << mod[s];
        ASSERT_TRUE(std::fabs(acc[s]) < 2.001 * n[s]) << mod[s];
        const int64_t m_signed = static_cast<int64_t>(mod[s]);
        const int64_t yi = static_cast<int64_t>(y[s]);
        ASSERT_EQ(static_cast<uint64_t>((yi % m_signed + m_signed) % m_signed), py[s]) << mod[s];
        const int64_t a = static_cast<int64_t>(acc[s]);
        ASSERT_EQ(static_cast<uint64_t>((a % m_signed + m_signed) % m_signed), pp[s]) << mod[s];
      }
      uint64_t g[slots];
      rho_gcds_avx512(w, slots, g);
      for (int s = 0; s < slots; ++s) ASSERT_EQ(g[s], gcd_binary(pp[s], mod[s])) << mod[s];
      const int moved = static_cast<int>(gen() % slots);
      x[moved] = y[moved];
      px[moved] = py[moved];
    }
  }
}

}  // namespace
