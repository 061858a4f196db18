// The prime table: a byte sieve up to 20,000,000 and the primes below 19,001,000, built once at start-up.
#pragma once
#include <cstdint>

inline constexpr int32_t prime_flags_size = 20001001;
inline constexpr int32_t primes_capacity = 2000000;

extern uint8_t prime_flags[prime_flags_size];  // flag i = 1 exactly when i is prime, i <= 20,000,000
extern uint64_t primes[primes_capacity];       // 2, 3, 5, ..., 19,000,997; the rest stays 0
extern int32_t prime_count;                    // 1,211,111 after the build
extern uint64_t small_prime_threshold;         // primes[199]^2 = 1223^2 = 1,495,729

// Fills the four objects above. Idempotent: a second call rebuilds the same contents.
void build_prime_table();
