// Shared set-up of the rough-table tests.
#include "table_environment.hpp"

#include "rough/cofactor_sum.hpp"
#include "rough/rough_table.hpp"
#include "support/prime_table_once.hpp"

const RoughTable& table() {
  static const std::unique_ptr<RoughTable> rough = build_rough_table(test_prime_table(), 8);
  return *rough;
}

void ensure_tables_built() { table(); }

bool has_small_factor(uint64_t n) {
  for (uint64_t p = 2; p <= 1223; ++p) {
    if (n % p == 0) return true;  // the least divisor >= 2 is a prime, so this is a prime factor
  }
  return false;
}

uint64_t sigma_cofactor_on(bool plain, uint64_t a) {
  return plain ? sigma_cofactor(table(), a) : sigma_cofactor_fast(table(), a);
}
