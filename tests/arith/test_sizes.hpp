// Sample sizes of the arithmetic tests: full size in release, smaller under the sanitizers.
#pragma once
#include <cstddef>

#ifdef VALDRIN_SANITIZE
inline constexpr size_t sample_scale_divisor = 10;
#else
inline constexpr size_t sample_scale_divisor = 1;
#endif

// n items in release, n / 10 under the sanitizers.
constexpr size_t scaled(size_t n) { return n / sample_scale_divisor; }
