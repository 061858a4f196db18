// Shared set-up of the rough-table tests.
#include "table_environment.hpp"

#include "arith/path_select.hpp"
#include "arith/prime_table.hpp"
#include "rough/rough_table.hpp"

void ensure_tables_built() {
  static const bool built = [] {
    build_prime_table();
    build_rough_table();
    return true;
  }();
  (void)built;
}

bool has_small_factor(uint64_t n) {
  for (uint64_t p = 2; p <= 1223; ++p) {
    if (n % p == 0) return true;  // the least divisor >= 2 is a prime, so this is a prime factor
  }
  return false;
}

PathMode::PathMode(bool plain) : saved(use_plain_path) { use_plain_path = plain; }
PathMode::~PathMode() { use_plain_path = saved; }
