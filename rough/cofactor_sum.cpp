// Table-backed divisor sums. (placeholder until the rough table lands)
#include "rough/cofactor_sum.hpp"

uint32_t rough_table_find(int32_t, int32_t, uint32_t v) { return v + 1; }
uint64_t sigma_cofactor(uint64_t) { return 0; }
