// The prime table. (placeholder until the arithmetic core lands)
#include "arith/prime_table.hpp"

uint8_t prime_flags[prime_flags_size];
uint64_t primes[primes_capacity];
int32_t prime_count = 0;
uint64_t small_prime_threshold = 0;

void build_prime_table() {}
