// Baseline timings of the arithmetic core: mulmod, the five-base test on 52-bit primes and
// composites, sigma_trial on even 16-digit numbers and on 16-digit semiprimes with two 8-digit
// prime factors, and the prime table build. Inputs come from fixed seeds.
#include <benchmark/benchmark.h>
#include <memory>

#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/modular.hpp"
#include "arith/primality.hpp"
#include "arith/prime_table.hpp"

namespace {

constexpr size_t input_count = 1024;  // inputs cycled through by every benchmark

// A dependent chain of products modulo a 63-bit odd modulus: the latency of one mulmod.
void BM_mulmod(benchmark::State& state) {
  std::mt19937_64 rng(1);
  const uint64_t m = (rng() >> 1) | 1 | (1ULL << 62);
  const uint64_t b = rng() % m;
  uint64_t x = rng() % m;
  for (auto _ : state) {
    x = mulmod(x, b, m);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_mulmod);

// Random odd 52-bit numbers that are prime (prime = true) or composite.
std::vector<uint64_t> odd_52_bit(bool prime) {
  std::mt19937_64 rng(prime ? 2 : 3);
  std::vector<uint64_t> out;
  while (out.size() < input_count) {
    const uint64_t n = (rng() >> 12) | (1ULL << 51) | 1;
    if (is_prime_exact(n) == prime) out.push_back(n);
  }
  return out;
}

void BM_is_probable_prime_52bit_primes(benchmark::State& state) {
  const auto ns = odd_52_bit(true);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_probable_prime(ns[i]));
    i = (i + 1) % ns.size();
  }
}
BENCHMARK(BM_is_probable_prime_52bit_primes);

void BM_is_probable_prime_52bit_composites(benchmark::State& state) {
  const auto ns = odd_52_bit(false);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_probable_prime(ns[i]));
    i = (i + 1) % ns.size();
  }
}
BENCHMARK(BM_is_probable_prime_52bit_composites);

void BM_sigma_trial_even_16_digit(benchmark::State& state) {
  std::mt19937_64 rng(4);
  std::vector<uint64_t> ns;
  const uint64_t lo = 1000000000000000ULL;
  while (ns.size() < input_count) ns.push_back(lo + 2 * (rng() % (9 * lo / 2)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sigma_trial(ns[i]));
    i = (i + 1) % ns.size();
  }
}
BENCHMARK(BM_sigma_trial_even_16_digit);

// p * q >= 10^15 with p and q primes of 8 digits.
void BM_sigma_trial_16_digit_semiprimes(benchmark::State& state) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<uint64_t> eight_digits(10000000, 99999999);
  auto prime = [&] {
    for (;;) {
      uint64_t p = eight_digits(rng);
      while (!is_prime_exact(p)) ++p;
      if (p <= 99999999) return p;
    }
  };
  std::vector<uint64_t> ns;
  while (ns.size() < input_count) {
    const uint64_t n = prime() * prime();
    if (n >= 1000000000000000ULL) ns.push_back(n);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sigma_trial(ns[i]));
    i = (i + 1) % ns.size();
  }
}
BENCHMARK(BM_sigma_trial_16_digit_semiprimes);

void BM_build_prime_table(benchmark::State& state) {
  const auto table = std::unique_ptr<PrimeTable>(new PrimeTable);
  for (auto _ : state) {
    build_prime_table(*table);
    benchmark::DoNotOptimize(table->prime_count);
  }
}
BENCHMARK(BM_build_prime_table)->Unit(benchmark::kMillisecond);

}  // namespace
