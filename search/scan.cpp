// The candidate scan: pairs every live q of a window with the admissible iq, rejects most pairs
// from the stored divisor sums alone, factors t = s(n) for the rest, and follows the aliquot
// sequence from s(t) while its terms stay between 10^10 and t.
#include "search/scan.hpp"

#include <memory>
#include <string>

#include "app/iq_list.hpp"
#include "arith/fast_sigma.hpp"
#include "arith/path_select.hpp"
#include "arith/prime_table.hpp"
#include "rough/cofactor_sum.hpp"
#include "search/cycle_report.hpp"
#include "search/sequence_lanes.hpp"
#include "search/tick_counter.hpp"

namespace {

constexpr uint64_t n_floor = 100000000000000ULL;     // 10^14: n must be above it
constexpr uint64_t n_ceiling = 1000000000000000ULL;  // 10^15: n may equal it
constexpr uint64_t term_floor = 10000000000ULL;      // 10^10: followed terms must be above it
constexpr int32_t trial_prime_count = 200;           // 2 ... 1223
constexpr int32_t scan_step_limit = 1024;  // terms after t compared with n
constexpr int32_t progress_interval = 100;

// Removes every factor p from v (p divides v on entry); power becomes p^e, the result is
// 1 + p + ... + p^e.
inline uint64_t remove_prime_power(uint64_t& v, uint64_t p, uint64_t& power) {
  v /= p;
  power = p;
  uint64_t s = p + 1;
  while (v % p == 0) {
    v /= p;
    power *= p;
    s = s * p + 1;
  }
  return s;
}

// sigma(t) by trial division by the first 200 primes and sigma_cofactor, or 0 as soon as the part
// removed so far is abundant (then s(t) > t and t cannot be the maximum of its orbit).
uint64_t sigma_unless_abundant(uint64_t t) {
  uint64_t d = 1;  // sigma of the removed part
  uint64_t w = 1;  // the removed part
  uint64_t v = t;
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = primes[i];
    if (v % p != 0) continue;
    uint64_t power;
    d *= remove_prime_power(v, p, power);
    w *= power;
    if (d > 2 * w) return 0;
    if (v == 1) return d;
  }
  return d * sigma_cofactor(v);
}

// s(t) for a pair that passed the fast reject, or 0 when the part of t made of the primes up to
// some p <= 1223 is abundant (the pair is dropped there), or some value >= t when s(t) >= t.
// The fast path stops as soon as a lower bound on sigma(t) proves s(t) >= t.
uint64_t aliquot_of_t(uint64_t t, ScanStats* stats) {
  if (use_plain_path) {
    const uint64_t sigma_t = sigma_unless_abundant(t);
    if (sigma_t == 0) return 0;
    count_scan(stats, &ScanStats::t_factored, 1);
    return sigma_t - t;
  }
  uint64_t sigma_t = 0;
  const SigmaExit exit = sigma_fast_bounded(t, 2 * t, true, sigma_cofactor, &sigma_t);
  if (exit == SigmaExit::abundant_part) return 0;
  count_scan(stats, &ScanStats::t_factored, 1);
  return exit == SigmaExit::at_least_limit ? t : sigma_t - t;
}

// A pair that passed the fast reject: t must not be abundant, s(t) must lie in (10^10, t), and
// then the sequence is followed.
void examine_candidate(uint64_t n, uint64_t t, RangeOutput& out, ScanStats* stats) {
  count_scan(stats, &ScanStats::pairs_fast_pass, 1);
  const uint64_t st = aliquot_of_t(t, stats);
  if (st == 0 || st >= t || st <= term_floor) return;
  follow_sequence(n, t, st, scan_step_limit, out, stats);
}

// The term after u (10^10 < u < t), or some value >= t when the term after u is >= t. The fast
// path stops as soon as a lower bound on sigma(u) proves that.
uint64_t next_term(uint64_t u, uint64_t t) {
  if (use_plain_path) return sigma_scan(u) - u;
  uint64_t sigma_u = 0;
  if (sigma_fast_bounded(u, t + u, false, sigma_cofactor, &sigma_u) == SigmaExit::at_least_limit) return t;
  return sigma_u - u;
}

// "q = <index> is done. Time = <whole seconds since clock>"; the clock restarts after the line.
void write_progress(int32_t i, uint32_t& clock, RangeOutput& out) {
  const uint32_t seconds = ticks_between(clock, tick_ms()) / 1000;
  emit_line(out, Stream::console, "q = " + std::to_string(i) + " is done. Time = " + std::to_string(seconds));
  clock = tick_ms();
}

}  // namespace

void report_too_long(uint64_t n, RangeOutput& out) {
  emit_console_and_cycles(out, std::to_string(n) + " produces too long sequence");
}

// At steps 2, 4, 8, ... the checkpoint moves to the term two places before the current one, so a
// cycle that avoids n is noticed when the current term comes back to it.
FollowEnd follow_sequence(uint64_t n, uint64_t t, uint64_t x2, int32_t step_limit, RangeOutput& out,
                          ScanStats* stats) {
  uint64_t u = x2;
  uint64_t before = t;
  uint64_t two_before = n;
  uint64_t checkpoint = n;
  int32_t l = 1;
  int32_t next_checkpoint = 2;
  for (;;) {
    if (u == n) {
      report_cycle(n, n, out);
      return FollowEnd::returned_to_n;
    }
    if (l == next_checkpoint) {
      if (l == step_limit) {
        report_too_long(n, out);
        return FollowEnd::too_long;
      }
      next_checkpoint *= 2;
      checkpoint = two_before;
    }
    if (u == checkpoint) return FollowEnd::cycle_avoiding_n;
    const uint64_t next = next_term(u, t);
    ++l;
    count_scan(stats, &ScanStats::steps_followed, 1);
    if (next >= t) return FollowEnd::term_at_least_t;
    two_before = before;
    before = u;
    u = next;
    if (u <= term_floor) return FollowEnd::term_at_most_floor;
  }
}

uint64_t sigma_scan(uint64_t x) {
  if (!use_plain_path) return sigma_fast(x, sigma_cofactor);
  uint64_t result = 1;
  for (int32_t i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = primes[i];
    if (x % p != 0) continue;
    uint64_t power;
    result *= remove_prime_power(x, p, power);
    if (x == 1) return result;
  }
  return result * sigma_cofactor(x);
}

void scan_window(const Window& w, RangeOutput& out, ScanStats* stats) {
  int64_t top = static_cast<int64_t>(iq_count) - 1;
  // The fast path starts each q's pairs at bottom, the first index with iq * q > 10^14, that is
  // iq > 10^14 div q; the plain path starts at 0 and drops the pairs below one by one.
  int64_t bottom = iq_count;
  uint32_t clock = tick_ms();
  // The fast path follows its pairs in lanes; their lines come out in pair order, and every pair
  // of an entry is finished before the entry's progress line.
  std::unique_ptr<SequenceLanes> lanes;
  if (!use_plain_path && follow_in_lanes) lanes = std::make_unique<SequenceLanes>(out, stats);
  for (int32_t i = 0; i < window_size; ++i) {
    if (w.window_rest[i] == 0) continue;
    const uint64_t q = w.window_q[i];
    const uint64_t limit = n_ceiling / q;
    // q grows with i, so the admissible prefix of the ascending iq list only shrinks, and so does
    // 10^14 div q: bottom only moves down too.
    while (top >= 0 && iq_values[top] > limit) --top;
    if (!use_plain_path) {
      const uint64_t floor_iq = n_floor / q;
      while (bottom > 0 && iq_values[bottom - 1] > floor_iq) --bottom;
    }
    const uint64_t sigma_q = w.window_sigma[i];
    count_scan(stats, &ScanStats::pairs_examined, static_cast<uint64_t>(top + 1));
    if (use_plain_path) {
      for (int64_t j = 0; j <= top; ++j) {
        const uint64_t n = iq_values[j] * q;
        const uint64_t t = iq_sums[j] * sigma_q - n;
        if (t < n || n <= n_floor) continue;
        examine_candidate(n, t, out, stats);
      }
    } else {
      // Every pair from bottom on has n > 10^14: the fast reject is t >= n alone, that is
      // sigma(iq) sigma(q) >= 2n (sigma(n) >= n, so the subtraction never wraps).
      for (int64_t j = bottom; j <= top; ++j) {
        const uint64_t n = iq_values[j] * q;
        const uint64_t t = iq_sums[j] * sigma_q - n;
        if (t >= n) [[unlikely]] {
          if (lanes) lanes->add(n, t); else examine_candidate(n, t, out, stats);
        }
      }
    }
    if (i % progress_interval == 0) {
      if (lanes) lanes->drain();
      write_progress(i, clock, out);
    }
  }
  if (lanes) lanes->drain();
}
