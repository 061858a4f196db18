// The greatest common divisor of two 64-bit numbers, for the factor searches of both paths.
#pragma once
#include <cstdint>

// gcd(a, b) by the binary method; gcd(a, 0) = a.
uint64_t gcd_binary(uint64_t a, uint64_t b);
