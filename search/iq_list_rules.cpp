// The iq list's rules and its generator: enumeration of the even 53-smooth numbers up to the
// limit with their divisor sums, and the two rules that drop the iq which can never give a
// candidate of the search.
#include "search/iq_list_rules.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "arith/small_prime_inverses.hpp"

namespace {

using u128 = unsigned __int128;

// The consecutive primes from 59 on, as many as B(x) needs for any x up to 10^17: the product of
// the first ten, 59 ... 101 (7.1 * 10^18, still below 2^64), is above it.
constexpr int run_prime_count = 10;
constexpr const uint64_t* run_primes = small_primes.data() + rejecting_prime_count;
static_assert(run_primes[0] == 59 && run_primes[run_prime_count - 1] == 101);

// products[k] and less_one[k]: the products of p and of p - 1 over the first k run primes.
struct run_tables {
  uint64_t products[run_prime_count + 1];
  uint64_t less_one[run_prime_count + 1];
};

constexpr run_tables make_run_tables() {
  run_tables t{};
  t.products[0] = 1;
  t.less_one[0] = 1;
  for (int k = 0; k < run_prime_count; ++k) {
    t.products[k + 1] = t.products[k] * run_primes[k];
    t.less_one[k + 1] = t.less_one[k] * (run_primes[k] - 1);
  }
  return t;
}

constexpr run_tables runs = make_run_tables();
static_assert(runs.products[run_prime_count] > iq_list_max_limit, "the run table must reach past 10^17");

// The length of the longest run whose product is at most limit div iq, found without a
// division: a product is at most limit div iq exactly when product * iq <= limit.
// limit <= 10^17.
int run_length(uint64_t iq, uint64_t limit) {
  int k = 0;
  while (k < run_prime_count && static_cast<u128>(runs.products[k + 1]) * iq <= limit) ++k;
  return k;
}

// Divisibility by the odd primes 3 ... 53 without a division, from the search's table of the small
// primes' inverses mod 2^64 (entry k here is the (k + 1)-th prime).
constexpr const PrimeInverse* odd_divisors = small_prime_inverses.data() + 1;
static_assert(small_prime_inverses[iq_prime_count - 1].p == 53);

// The gcd rule over the odd primes odd_divisors[which[0 ... count - 1]], which must include every
// odd prime factor of iq. g = gcd(iq, sigma) and sigma(g) are built one prime at a time: the
// exponent of p in g is the smaller of its exponents in iq and in sigma.
bool gcd_is_deficient(uint64_t iq, uint64_t sigma, const uint8_t* which, int count) {
  const int twos = std::min(std::countr_zero(iq), std::countr_zero(sigma));
  uint64_t g = uint64_t{1} << twos;
  uint64_t sigma_g = (uint64_t{2} << twos) - 1;
  for (int i = 0; i < count; ++i) {
    const PrimeInverse& d = odd_divisors[which[i]];
    uint64_t x = iq, y = sigma, power = 1, power_sum = 1;
    while (x * d.inverse <= d.max_quotient && y * d.inverse <= d.max_quotient) {
      x *= d.inverse;
      y *= d.inverse;
      power *= d.p;
      power_sum += power;
    }
    g *= power;
    sigma_g *= power_sum;
  }
  return sigma_g < 2 * g;
}

// Depth-first enumeration of the even 53-smooth numbers up to a limit, collecting those kept.
struct enumeration {
  uint64_t limit;
  std::vector<iq_pair>* out;
  uint8_t odd_primes[iq_prime_count];  // the odd primes of the current iq, as odd_divisors indexes
};

// Considers iq (even, 53-smooth, <= limit, its odd prime factors the first `used` entries of
// e.odd_primes, all before iq_primes[first]) and then every iq * m where m > 1 has only prime
// factors iq_primes[first] and above. sigma is sigma(iq), built up factor by factor:
// sigma(iq * p^k) = sigma(iq) * (1 + p + ... + p^k).
void visit(enumeration& e, int first, int used, uint64_t iq, uint64_t sigma) {
  // The gcd rule drops most iq and is the cheaper test, so it goes first.
  if (gcd_is_deficient(iq, sigma, e.odd_primes, used) && passes_abundance_bound(iq, sigma, e.limit))
    e.out->push_back({iq, sigma});
  for (int j = first; j < iq_prime_count; ++j) {
    const uint64_t p = iq_primes[j];
    const uint64_t most = e.limit / p;  // iq * power * p <= limit exactly when iq * power <= most
    if (iq > most) break;               // the primes ascend, so no later prime fits either
    e.odd_primes[used] = static_cast<uint8_t>(j - 1);
    uint64_t m = iq, power_sum = 1, power = 1;
    while (m <= most) {
      m *= p;
      power *= p;
      power_sum += power;
      visit(e, j + 1, used + 1, m, sigma * power_sum);
    }
  }
}

// Every odd prime up to 53, as odd_divisors indexes.
constexpr auto all_odd_primes = [] {
  std::array<uint8_t, iq_prime_count - 1> w{};
  for (int i = 0; i < iq_prime_count - 1; ++i) w[i] = static_cast<uint8_t>(i);
  return w;
}();

}  // namespace

abundance_bound abundance_bound_for(uint64_t x) {
  const int k = run_length(1, x);
  return {runs.products[k], runs.less_one[k]};
}

bool passes_abundance_bound(uint64_t iq, uint64_t sigma, uint64_t limit) {
  const int k = run_length(iq, limit);
  return static_cast<u128>(sigma) * runs.products[k] >= static_cast<u128>(2 * iq) * runs.less_one[k];
}

bool has_deficient_gcd(uint64_t iq, uint64_t sigma) {
  return gcd_is_deficient(iq, sigma, all_odd_primes.data(), iq_prime_count - 1);
}

uint64_t smallest_listed_iq(uint64_t limit) {
  // Every even number below 2 * 59 is 53-smooth, so the smallest listed iq of a class (8 or 12)
  // is found by testing them in turn; only a tiny limit needs the whole list.
  for (uint64_t iq = 2; iq <= limit && iq < 2 * 59; iq += 2) {
    uint64_t sigma = 1, rest = iq;
    for (const uint64_t p : iq_primes) {
      uint64_t power_sum = 1, power = 1;
      while (rest % p == 0) {
        rest /= p;
        power *= p;
        power_sum += power;
      }
      sigma *= power_sum;
    }
    if (has_deficient_gcd(iq, sigma) && passes_abundance_bound(iq, sigma, limit)) return iq;
  }
  const std::vector<iq_pair> list = limit < 2 * 59 ? std::vector<iq_pair>{} : generate_iq_list(limit);
  return list.empty() ? 0 : list.front().iq;
}

std::vector<iq_pair> generate_iq_list(uint64_t limit) {
  std::vector<iq_pair> list;
  enumeration e{limit, &list, {}};
  uint64_t iq = 2, sigma = 3;  // 2^a and sigma(2^a) = 2^(a+1) - 1
  while (iq <= limit) {
    visit(e, 1, 0, iq, sigma);
    if (iq > limit / 2) break;
    iq *= 2;
    sigma = 2 * sigma + 1;
  }
  std::sort(list.begin(), list.end(), [](const iq_pair& a, const iq_pair& b) { return a.iq < b.iq; });
  return list;
}
