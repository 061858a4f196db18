// Primality tests. (placeholder until the arithmetic core lands)
#include "arith/primality.hpp"

bool is_sprp(uint64_t, uint64_t) { return false; }
bool is_probable_prime(uint64_t) { return false; }
bool confirm_prime(uint64_t) { return false; }
bool is_prime_exact(uint64_t) { return false; }
