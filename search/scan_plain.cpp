// The plain scan: pairs every live q of a window with the admissible iq, rejects most pairs from
// the stored divisor sums alone, factors t = s(n) for the rest with the abundance exit, and
// follows the aliquot sequence from s(t) with sigma_scan.
#include "search/scan_paths.hpp"

#include "arith/divisor_sum.hpp"
#include "arith/small_primes.hpp"
#include "rough/cofactor_sum.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/scan.hpp"

namespace {

// sigma(t) by trial division by the first 200 primes and sigma_cofactor, or 0 as soon as the part
// removed so far is abundant (then s(t) > t and t cannot be the maximum of its orbit).
uint64_t sigma_unless_abundant(const RoughTable& table, uint64_t t) {
  uint64_t d = 1;  // sigma of the removed part
  uint64_t w = 1;  // the removed part
  uint64_t v = t;
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = small_primes[i];
    if (v % p != 0) continue;
    uint64_t power;
    d *= remove_prime_power(v, p, power);
    w *= power;
    if (d > 2 * w) return 0;
    if (v == 1) return d;
  }
  return d * sigma_cofactor(table, v);
}

// A pair that passed the fast reject: t must not be abundant, s(t) must lie in (term floor, t),
// and then the sequence is followed.
void examine_candidate(const SearchConfig& config, uint64_t n, uint64_t t, RangeOutput& out, ScanStats* stats) {
  count_scan(stats, &ScanStats::pairs_fast_pass, 1);
  const uint64_t sigma_t = sigma_unless_abundant(*config.rough_table, t);
  if (sigma_t == 0) return;
  count_scan(stats, &ScanStats::t_factored, 1);
  const uint64_t st = sigma_t - t;
  if (walk_starts(st, t, config.bounds)) follow_sequence_plain(config, n, t, st, out, stats);
}

}  // namespace

uint64_t sigma_scan(const RoughTable& table, uint64_t x) {
  uint64_t result = 1;
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = small_primes[i];
    if (x % p != 0) continue;
    uint64_t power;
    result *= remove_prime_power(x, p, power);
    if (x == 1) return result;
  }
  return result * sigma_cofactor(table, x);
}

FollowEnd follow_sequence_plain(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                                ScanStats* stats) {
  const RoughTable& table = *config.rough_table;
  return follow_walk(n, t, x2, config.bounds, [&](uint64_t u, uint64_t) { return sigma_scan(table, u) - u; }, out,
                     stats);
}

// The pair loop starts at 0 for every q and drops the pairs with n <= n_floor one by one.
void scan_window_plain(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats,
                       EntrySpan entries) {
  const DigitClass& bounds = config.bounds;
  IqPrefix iq(*config.iq_list);
  ScanProgress progress;
  for (int32_t i = entries.first; i < entries.end; ++i) {
    if (w.window_rest[i] == 0) continue;
    const uint64_t q = w.window_q[i];
    iq.lower_to(bounds.n_ceiling / q);
    const uint64_t sigma_q = w.window_sigma[i];
    count_scan(stats, &ScanStats::pairs_examined, static_cast<uint64_t>(iq.top + 1));
    digest_window_entry(out.digest, q, sigma_q);
    for (int64_t j = 0; j <= iq.top; ++j) {
      const uint64_t n = iq.iq_values[j] * q;
      const uint64_t t = iq.iq_sums[j] * sigma_q - n;
      if (n <= bounds.n_floor) continue;
      ++out.digest.pairs;
      if (t < n) continue;
      digest_candidate(out.digest, n, t);
      examine_candidate(config, n, t, out, stats);
    }
    if (ScanProgress::due(i)) progress.write(i, out);
  }
}
