// Storage of the iq list.
#include "app/iq_list.hpp"

uint64_t iq_values[iq_capacity];
uint64_t iq_sums[iq_capacity];
int32_t iq_count = 0;
