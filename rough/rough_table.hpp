// The rough table: the 20,000,000 smallest composites without a prime factor up to 1223, ascending,
// with their divisor sums and the bucket index over them; built once at start-up and read-only
// afterwards.
#pragma once
#include <cstdint>
#include <memory>

#include "arith/prime_table.hpp"
#include "rough/rough_index.hpp"

inline constexpr int32_t rough_table_size = 20000000;

// Aligned to 2 MB so that the arrays can be backed by huge pages: a lookup reads a few scattered
// entries, and with 4 KB pages each of them would also cost a page-table walk.
struct RoughTable {
  alignas(1 << 21) uint32_t rough_numbers[rough_table_size];
  alignas(1 << 21) uint32_t rough_sums[rough_table_size];
  alignas(1 << 21) uint32_t rough_index[rough_index_size];  // see rough_index.hpp

  // The maximal precomputed element: the last entry, 727,002,559.
  uint32_t last() const { return rough_numbers[rough_table_size - 1]; }
};

// A rough table on the heap (164 MB), filled from the prime table on up to `threads` threads (at
// most 8), with its index. The result is the same on every run and for every thread count.
std::unique_ptr<RoughTable> build_rough_table(const PrimeTable& primes, int32_t threads);
