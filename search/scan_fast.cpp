// The fast scan: the admissible pairs of each q between two indexes that only move down, the fast
// reject, and the candidates handed to the lanes or to the serial follower.
#include "search/scan_paths.hpp"

#include <memory>

#include "arith/divisor_sum_fast.hpp"
#include "rough/cofactor_sum.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/scan.hpp"
#include "search/sequence_lanes.hpp"

namespace {

// s(t) for a pair that passed the fast reject, or 0 when the part of t made of the primes up to
// some p <= 1223 is abundant (the pair is dropped there), or some value >= t when s(t) >= t: the
// division stops as soon as a lower bound on sigma(t) proves s(t) >= t.
uint64_t aliquot_of_t(const KernelSet& kernels, RestSigma rest, uint64_t t, ScanStats* stats) {
  uint64_t sigma_t = 0;
  const SigmaExit exit = sigma_fast_bounded(kernels, t, 2 * t, true, rest, &sigma_t);
  if (exit == SigmaExit::abundant_part) return 0;
  count_scan(stats, &ScanStats::t_factored, 1);
  return exit == SigmaExit::at_least_limit ? t : sigma_t - t;
}

// The term after u (term floor < u < t), or some value >= t when the term after u is >= t: the
// division stops as soon as a lower bound on sigma(u) proves that.
uint64_t next_term(const KernelSet& kernels, RestSigma rest, uint64_t u, uint64_t t) {
  uint64_t sigma_u = 0;
  if (sigma_fast_bounded(kernels, u, t + u, false, rest, &sigma_u) == SigmaExit::at_least_limit) return t;
  return sigma_u - u;
}

// A pair that passed the fast reject, followed at once: t must not be abundant, s(t) must lie in
// (term floor, t), and then the sequence is followed.
void examine_candidate(const SearchConfig& config, uint64_t n, uint64_t t, RangeOutput& out, ScanStats* stats) {
  count_scan(stats, &ScanStats::pairs_fast_pass, 1);
  const uint64_t st = aliquot_of_t(*config.kernels, cofactor_sum_fast(*config.rough_table), t, stats);
  if (walk_starts(st, t, config.bounds)) follow_sequence_fast(config, n, t, st, out, stats);
}

}  // namespace

FollowEnd follow_sequence_fast(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                               ScanStats* stats) {
  const RestSigma rest = cofactor_sum_fast(*config.rough_table);
  const KernelSet& kernels = *config.kernels;
  return follow_walk(
      n, t, x2, config.bounds, [rest, &kernels](uint64_t u, uint64_t t) { return next_term(kernels, rest, u, t); },
      out, stats);
}

void scan_window_fast(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats,
                      EntrySpan entries) {
  const DigitClass& bounds = config.bounds;
  IqPrefix iq(*config.iq_list);
  const uint64_t* iq_values = iq.iq_values;
  const uint64_t* iq_sums = iq.iq_sums;
  // Each q's pairs start at bottom, the first index with iq * q > n_floor (the class's floor, 10^14
  // for 15 digits), that is iq > n_floor div q.
  int64_t bottom = iq.iq_count;
  ScanProgress progress;
  // The lanes write their lines in pair order, and every pair of an entry is finished before the
  // entry's progress line.
  std::unique_ptr<SequenceLanes> lanes;
  if (config.lanes) lanes = std::make_unique<SequenceLanes>(config, out, stats);
  bool first_q = true;
  for (int32_t i = entries.first; i < entries.end; ++i) {
    if (w.window_rest[i] == 0) continue;
    const uint64_t q = w.window_q[i];
    const uint64_t floor_iq = bounds.n_floor / q;
    if (first_q) {  // both ends found by search: the same indices as the walks from the list's end
      iq.top = iq.first_above(bounds.n_ceiling / q) - 1;
      bottom = iq.first_above(floor_iq);
      first_q = false;
    }
    // q grows with i, so n_floor div q only shrinks, and bottom only moves down too.
    iq.lower_to(bounds.n_ceiling / q);
    const int64_t top = iq.top;
    while (bottom > 0 && iq_values[bottom - 1] > floor_iq) --bottom;
    const uint64_t sigma_q = w.window_sigma[i];
    count_scan(stats, &ScanStats::pairs_examined, static_cast<uint64_t>(top + 1));
    digest_window_entry(out.digest, q, sigma_q);
    if (top >= bottom) out.digest.pairs += static_cast<uint64_t>(top - bottom + 1);
    // Every pair from bottom on has n > n_floor: the fast reject is t >= n alone, that is
    // sigma(iq) sigma(q) >= 2n (sigma(n) >= n, so the subtraction never wraps).
    for (int64_t j = bottom; j <= top; ++j) {
      const uint64_t n = iq_values[j] * q;
      const uint64_t t = iq_sums[j] * sigma_q - n;
      if (t >= n) [[unlikely]] {
        digest_candidate(out.digest, n, t);
        if (lanes) lanes->add(n, t); else examine_candidate(config, n, t, out, stats);
      }
    }
    if (ScanProgress::due(i)) {
      if (lanes) lanes->drain();
      progress.write(i, out);
    }
  }
  if (lanes) lanes->drain();
}
