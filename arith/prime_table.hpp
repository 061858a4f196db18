// The prime table: a byte sieve up to 20,000,000 and the primes below 19,001,000, built once at
// start-up and read-only afterwards (the rough table is built from it).
#pragma once
#include <cstdint>
#include <memory>

inline constexpr int32_t prime_flags_size = 20001001;
inline constexpr int32_t primes_capacity = 2000000;

struct PrimeTable {
  uint8_t prime_flags[prime_flags_size];  // flag i = 1 exactly when i is prime, i <= 20,000,000
  uint64_t primes[primes_capacity];       // 2, 3, 5, ..., 19,000,997; the rest stays 0
  int32_t prime_count;                    // 1,211,111 after the build
};

// Fills t, whatever it held before: the same contents on every call.
void build_prime_table(PrimeTable& t);

// A prime table on the heap (36 MB), built.
std::unique_ptr<PrimeTable> make_prime_table();
