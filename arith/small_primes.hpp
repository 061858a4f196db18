// The small primes: the first 200 primes, 2 to 1223, by which every number of the search is
// trial-divided and every window sieved, and the 201st, 1229, the least prime factor a rough
// number (one without a prime factor up to 1223) can have. Built at compile time; the prime table
// holds the same primes at its start.
#pragma once
#include <array>
#include <cstdint>

// The trial primes: small_primes[0] = 2 ... small_primes[199] = 1223.
inline constexpr int32_t trial_prime_count = 200;

// The first 16 of them, 2 to 53: the window keeps only q without these factors, so the 53-smooth
// iq of the iq list are coprime to every q.
inline constexpr int32_t rejecting_prime_count = 16;

namespace small_prime_detail {

constexpr std::array<uint64_t, trial_prime_count + 1> first_primes() {
  std::array<uint64_t, trial_prime_count + 1> out{};
  int32_t count = 0;
  for (uint64_t c = 2; count < trial_prime_count + 1; ++c) {
    bool prime = true;
    for (int32_t i = 0; i < count && out[i] * out[i] <= c; ++i) {
      if (c % out[i] == 0) {
        prime = false;
        break;
      }
    }
    if (prime) out[count++] = c;
  }
  return out;
}

}  // namespace small_prime_detail

// The first 201 primes: the 200 trial primes, then 1229.
inline constexpr std::array<uint64_t, trial_prime_count + 1> small_primes = small_prime_detail::first_primes();

// 1223^2 = 1,495,729: a rough number below it is 1 or a prime, since a rough composite is at least
// 1229^2 = 1,510,441 (every rough number in between is prime too).
inline constexpr uint64_t small_prime_threshold = small_primes[trial_prime_count - 1] * small_primes[trial_prime_count - 1];

static_assert(small_primes[rejecting_prime_count - 1] == 53 && small_primes[rejecting_prime_count] == 59);
static_assert(small_primes[trial_prime_count - 1] == 1223 && small_primes[trial_prime_count] == 1229);
static_assert(small_prime_threshold == 1495729);
