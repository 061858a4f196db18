// The iq list: the even cofactors iq with their divisor sums, read once from "iqs_selk.txt".
#pragma once
#include <cstdint>

inline constexpr int32_t iq_capacity = 20000000;

extern uint64_t iq_values[iq_capacity];  // ascending, even, 53-smooth
extern uint64_t iq_sums[iq_capacity];    // sigma(iq_values[j])
extern int32_t iq_count;
