// Shared set-up of the rough-table tests: the prime table and the rough table, built once per
// test program, and the small helpers the tests use to judge rough numbers.
#pragma once
#include <cstdint>

// The table's last entry, the maximal precomputed element.
inline constexpr uint32_t table_last_entry = 727002559;

struct RoughTable;

// Builds the prime table and the rough table (once; later calls do nothing).
void ensure_tables_built();

// The rough table of the test program, built on first use.
const RoughTable& table();

// n has a prime factor among the first 200 primes (2 to 1223).
bool has_small_factor(uint64_t n);

// sigma_cofactor (plain) or sigma_cofactor_fast of a.
uint64_t sigma_cofactor_on(bool plain, uint64_t a);
