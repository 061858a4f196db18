// A bucket index over the rough table: for each run of 2^rough_index_shift consecutive integers,
// the first table index at or above it, so that a lookup reads one index slot and a short run of
// neighbouring table entries instead of bisecting the whole 80 MB array.
#pragma once
#include <cstdint>

struct RoughTable;

inline constexpr int rough_index_shift = 10;
// Covers every value below 2^30; the table's entries are all below 727,002,560 < 2^30.
inline constexpr int32_t rough_index_size = (int32_t{1} << (30 - rough_index_shift)) + 1;

// Fills t.rough_index from t.rough_numbers: rough_index[b] = the least table index whose number is
// >= b << rough_index_shift (rough_table_size when there is none). The build calls it.
void build_rough_index(RoughTable& t);

// The same answer as rough_table_find(t, 0, rough_table_size - 1, v) for every v: the rough_sums
// entry of v when v is in the table strictly between its first and its last entry, else v + 1.
uint32_t rough_table_lookup(const RoughTable& t, uint32_t v);
