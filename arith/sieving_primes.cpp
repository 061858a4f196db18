// The sieving primes by a segmented sieve of Eratosthenes over the odd numbers: the primes up to
// sqrt(bound) by a plain sieve, then segments that stay in the first-level cache.
#include "arith/sieving_primes.hpp"

#include <algorithm>
#include <cmath>

uint64_t integer_sqrt(uint64_t x) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(x)));
  while (r > 0 && r > x / r) --r;                 // r * r > x
  while ((r + 1) <= x / (r + 1)) ++r;             // (r + 1)^2 <= x
  return r;
}

namespace {

constexpr uint64_t segment_odds = 1 << 15;  // odd numbers per segment: one byte each

// The odd primes up to limit by a plain sieve (limit < 2^16 here, a few kilobytes).
std::vector<uint32_t> odd_primes_up_to(uint32_t limit) {
  std::vector<uint8_t> composite(limit + 1, 0);
  std::vector<uint32_t> out;
  for (uint32_t i = 3; i <= limit; i += 2) {
    if (composite[i]) continue;
    out.push_back(i);
    for (uint64_t m = static_cast<uint64_t>(i) * i; m <= limit; m += 2 * i) composite[m] = 1;
  }
  return out;
}

}  // namespace

SievingPrimes::SievingPrimes(uint32_t bound) : bound_(bound) {
  if (bound < 2) return;
  const double b = static_cast<double>(bound);
  primes_.reserve(static_cast<size_t>(b / std::log(b) * 1.13) + 16);  // pi(x) < 1.26 x / ln x
  primes_.push_back(2);
  const std::vector<uint32_t> base = odd_primes_up_to(static_cast<uint32_t>(integer_sqrt(bound)));
  // next[i]: the index (odd number (2j + 1) has index j) of the next odd multiple of base[i] to
  // cross off, starting at base[i]^2.
  std::vector<uint64_t> next(base.size());
  for (size_t i = 0; i < base.size(); ++i) next[i] = static_cast<uint64_t>(base[i]) * base[i] / 2;
  std::vector<uint8_t> composite(segment_odds);
  const uint64_t last_index = (static_cast<uint64_t>(bound) - 1) / 2;  // the largest odd number <= bound
  for (uint64_t lo = 1; lo <= last_index; lo += segment_odds) {  // index 0 is 1, not a prime
    const uint64_t hi = std::min(lo + segment_odds, last_index + 1);
    std::fill(composite.begin(), composite.end(), 0);
    for (size_t i = 0; i < base.size(); ++i) {
      uint64_t j = next[i];
      for (; j < hi; j += base[i]) composite[j - lo] = 1;
      next[i] = j;
    }
    for (uint64_t j = lo; j < hi; ++j) {
      if (!composite[j - lo]) primes_.push_back(static_cast<uint32_t>(2 * j + 1));
    }
  }
}

size_t SievingPrimes::count_up_to(uint64_t x) const {
  return static_cast<size_t>(std::upper_bound(primes_.begin(), primes_.end(), x) - primes_.begin());
}
