// The prime table of a test program, built on first use and kept to its end.
#pragma once
#include <memory>

#include "arith/prime_table.hpp"

inline const PrimeTable& test_prime_table() {
  static const std::unique_ptr<PrimeTable> table = make_prime_table();
  return *table;
}
