// The sieving primes: every prime up to a bound, as 32-bit values, found once at start-up by a
// segmented sieve of Eratosthenes and read-only afterwards, so one object serves every thread.
// The window sieve factors whole windows with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// floor(sqrt(x)), exact for every 64-bit x.
uint64_t integer_sqrt(uint64_t x);

class SievingPrimes {
 public:
  // Every prime p <= bound, ascending (bound < 2^32).
  explicit SievingPrimes(uint32_t bound);

  uint32_t bound() const { return bound_; }
  std::span<const uint32_t> all() const { return primes_; }
  // The number of primes up to x.
  size_t count_up_to(uint64_t x) const;

 private:
  uint32_t bound_;
  std::vector<uint32_t> primes_;
};
