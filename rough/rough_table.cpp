// Building the rough table.
#include "rough/rough_table.hpp"

uint32_t rough_numbers[rough_table_size];
uint32_t rough_sums[rough_table_size];

// (placeholders until the rough table lands)
void build_rough_table() {}
void build_rough_table_reference(uint32_t*, uint32_t*, int64_t) {}
