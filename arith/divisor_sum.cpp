// Divisor sums by factorisation. (placeholder until the arithmetic core lands)
#include "arith/divisor_sum.hpp"

uint64_t sigma_trial(uint64_t) { return 0; }
uint64_t sigma_rho(uint64_t) { return 0; }
uint64_t sigma_rho_split(uint64_t, uint64_t (*)(uint64_t)) { return 0; }
