// The rough table built the slow, literal way: segments of 1,000,000 integers from 1223^2, sieved
// by the first 200 primes, the five-base test on every survivor and sigma_trial on every composite.
// It serves as the reference against which the fast build is checked.
#include "rough_table_reference.hpp"

#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/primality.hpp"
#include "arith/small_primes.hpp"

namespace {

constexpr uint32_t reference_segment_size = 1000000;

// Clears the flag of every multiple of the first 200 primes in the segment t..t+999,999.
void sieve_reference_segment(std::vector<uint8_t>& flags, uint32_t t) {
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint32_t p = static_cast<uint32_t>(small_primes[i]);
    const uint32_t r = t % p;
    for (uint32_t k = (r == 0 ? 0 : p - r); k < reference_segment_size; k += p) flags[k] = 0;
  }
}

}  // namespace

void build_rough_table_reference(uint32_t* numbers, uint32_t* sums, int64_t count) {
  std::vector<uint8_t> flags(reference_segment_size);
  uint32_t t = static_cast<uint32_t>(small_prime_threshold);
  int64_t i = 0;
  while (i < count) {
    std::fill(flags.begin(), flags.end(), 1);
    sieve_reference_segment(flags, t);
    for (uint32_t k = 0; k < reference_segment_size; ++k) {
      if (flags[k] == 0) continue;
      const uint32_t n = t + k;
      // The five-base test, base by base; the first failing base marks n composite.
      const bool prime = is_sprp(2, n) && is_sprp(3, n) && is_sprp(5, n) && is_sprp(7, n) && is_sprp(11, n);
      if (prime) continue;
      numbers[i] = n;
      sums[i] = static_cast<uint32_t>(sigma_trial(n));
      if (++i == count) return;
    }
    t += reference_segment_size;
  }
}
