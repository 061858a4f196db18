// A free-running 32-bit millisecond counter; differences are taken modulo 2^32.
#pragma once
#include <cstdint>

uint32_t tick_ms();

// Milliseconds from t0 to t1 on the wrapping counter.
inline uint32_t ticks_between(uint32_t t0, uint32_t t1) { return t1 - t0; }
