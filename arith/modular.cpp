// Modular multiplication and powers. (placeholder until the arithmetic core lands)
#include "arith/modular.hpp"

uint64_t mulmod(uint64_t, uint64_t, uint64_t) { return 0; }
uint64_t powmod(uint64_t, uint64_t, uint64_t) { return 0; }
