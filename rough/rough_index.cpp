// The bucket index over the rough table and the lookup that uses it.
#include "rough/rough_index.hpp"

#include "rough/huge_pages.hpp"
#include "rough/rough_table.hpp"

void build_rough_index(RoughTable& t) {
  advise_huge_pages(t.rough_index, sizeof t.rough_index);
  int32_t i = 0;
  for (int32_t b = 0; b < rough_index_size; ++b) {
    const uint64_t bucket_start = static_cast<uint64_t>(b) << rough_index_shift;
    while (i < rough_table_size && t.rough_numbers[i] < bucket_start) ++i;
    t.rough_index[b] = static_cast<uint32_t>(i);
  }
}

uint32_t rough_table_lookup(const RoughTable& t, uint32_t v) {
  const uint32_t* rough_numbers = t.rough_numbers;
  const uint32_t* rough_sums = t.rough_sums;
  const uint32_t* rough_index = t.rough_index;
  const uint32_t first = rough_numbers[0];
  const uint32_t last = rough_numbers[rough_table_size - 1];
  if (v - first - 1 >= last - first - 1) return v + 1;  // v <= first or v >= last: never met
  const uint32_t b = v >> rough_index_shift;
  const uint32_t at = rough_index[b];
  const uint32_t* base = rough_numbers + at;
  uint32_t n = rough_index[b + 1] - at;
  if (n == 0) return v + 1;
  // The sums of the bucket lie in another part of memory: fetch them while the numbers are read.
  __builtin_prefetch(rough_sums + at);
  __builtin_prefetch(rough_sums + at + n - 1);
  // Branch-free bisection for the last entry <= v in the bucket (or its first entry).
  while (n > 1) {
    const uint32_t half = n / 2;
    base = base[half] <= v ? base + half : base;
    n -= half;
  }
  return *base == v ? rough_sums[base - rough_numbers] : v + 1;
}
