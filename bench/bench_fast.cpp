// The plain and the fast arithmetic side by side on the same numbers, in one run:
// divisor sums of even 16-digit numbers and of products of two 8-digit primes, primality of
// 16-digit odd numbers and of 16-digit primes, and trial division by the first 200 primes with
// the remainder operator and with inverse multiplications. Each iteration handles one number;
// quote the medians of --benchmark_repetitions=9 and their ratios.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/fast_primality.hpp"
#include "arith/fast_sigma.hpp"
#include "arith/primality.hpp"
#include "arith/prime_table.hpp"
#include "arith/small_prime_inverses.hpp"

namespace {

constexpr size_t set_size = 1 << 14;

uint64_t random_prime(std::mt19937_64& rng, uint64_t lo, uint64_t hi) {
  for (;;) {
    const uint64_t p = (lo + rng() % (hi - lo)) | 1;
    if (is_prime_exact(p)) return p;
  }
}

const std::vector<uint64_t>& even_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(1);
    std::vector<uint64_t> out;
    while (out.size() < set_size) out.push_back((1000000000000000ULL + rng() % 9000000000000000ULL) & ~1ULL);
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& semiprime_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(2);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 4) out.push_back(random_prime(rng, 10000000, 100000000) * random_prime(rng, 10000000, 100000000));
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& odd_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(3);
    std::vector<uint64_t> out;
    while (out.size() < set_size) out.push_back((1000000000000000ULL + rng() % 9000000000000000ULL) | 1);
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& prime_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(4);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 4) out.push_back(random_prime(rng, 1000000000000000ULL, 10000000000000000ULL));
    return out;
  }();
  return v;
}

void prepare() {
  if (prime_count == 0) build_prime_table();
}

// One number per iteration, cycling through the set.
template <class F>
void run_over(benchmark::State& state, const std::vector<uint64_t>& set, F f) {
  prepare();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(set[i]));
    if (++i == set.size()) i = 0;
  }
}

uint64_t fast_sigma(uint64_t n) { return sigma_fast(n, nullptr); }

void BM_sigma_even16_plain(benchmark::State& s) { run_over(s, even_16_digit_set(), sigma_trial); }
void BM_sigma_even16_fast(benchmark::State& s) { run_over(s, even_16_digit_set(), fast_sigma); }
void BM_sigma_semiprime_plain(benchmark::State& s) { run_over(s, semiprime_set(), sigma_trial); }
void BM_sigma_semiprime_fast(benchmark::State& s) { run_over(s, semiprime_set(), fast_sigma); }
void BM_prime_odd16_plain(benchmark::State& s) { run_over(s, odd_16_digit_set(), is_prime_exact); }
void BM_prime_odd16_fast(benchmark::State& s) { run_over(s, odd_16_digit_set(), is_prime_fast); }
void BM_prime_prime16_plain(benchmark::State& s) { run_over(s, prime_16_digit_set(), is_prime_exact); }
void BM_prime_prime16_fast(benchmark::State& s) { run_over(s, prime_16_digit_set(), is_prime_fast); }

// Trial division of the whole number by the first 200 primes, as sigma_trial does it: the rest.
uint64_t divide_by_remainder(uint64_t n) {
  for (int i = 0; i < 200; ++i) {
    const uint64_t p = primes[i];
    while (n % p == 0) n /= p;
  }
  return n;
}

uint64_t divide_by_inverse(uint64_t n) {
  n >>= __builtin_ctzll(n);
  for (int i = 1; i < small_prime_count; ++i) {
    const PrimeInverse& e = small_prime_inverses[i];
    uint64_t q;
    if (divides_by_inverse(e, n, &q)) [[unlikely]] {
      do {
        n = q;
      } while (divides_by_inverse(e, n, &q));
    }
  }
  return n;
}

void BM_trial_division_remainder(benchmark::State& s) { run_over(s, even_16_digit_set(), divide_by_remainder); }
void BM_trial_division_inverse(benchmark::State& s) { run_over(s, even_16_digit_set(), divide_by_inverse); }

}  // namespace

BENCHMARK(BM_sigma_even16_plain);
BENCHMARK(BM_sigma_even16_fast);
BENCHMARK(BM_sigma_semiprime_plain);
BENCHMARK(BM_sigma_semiprime_fast);
BENCHMARK(BM_prime_odd16_plain);
BENCHMARK(BM_prime_odd16_fast);
BENCHMARK(BM_prime_prime16_plain);
BENCHMARK(BM_prime_prime16_fast);
BENCHMARK(BM_trial_division_remainder);
BENCHMARK(BM_trial_division_inverse);
