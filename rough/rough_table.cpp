// Building the rough table.
#include "rough/rough_table.hpp"

uint32_t rough_numbers[rough_table_size];
uint32_t rough_sums[rough_table_size];
