// The walk of a pair's aliquot sequence after t, one term at a time: the checks on the current
// term (a return to n, the step limit, the power-of-two checkpoint that notices a cycle avoiding
// n) and the band (term floor, t) the next term must stay in. The serial follower and every lane
// of the many-pair follower take their steps through it; they differ only in how they compute
// the divisor sums between the steps.
#pragma once
#include <cstdint>

#include "search/range_output.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"

// How the following of a pair's sequence ended.
enum class FollowEnd : uint8_t {
  returned_to_n,       // a cycle through n, reported
  too_long,            // step_limit terms without an end; the too-long line was written
  cycle_avoiding_n,    // the current term came back to the checkpoint
  term_at_least_t,     // t is not the maximum of the orbit
  term_at_most_floor,  // a term fell to the term floor or below
};

// s(t) lets the pair's sequence be followed: it lies strictly between the term floor and t.
inline bool walk_starts(uint64_t st, uint64_t t, const DigitClass& bounds) {
  return st < t && st > bounds.term_floor;
}

// Write x0 = n, x1 = t, x2 = s(t), ... At step l the current term u is x(l+1). At steps 2, 4, 8,
// ... the checkpoint moves to the term two places before u, so a cycle that avoids n is noticed
// when u comes back to it. The walk counts itself into the range's digest: the pair followed,
// every term compared with n (into the checksum too), and a return to n or a too-long end.
struct SequenceWalk {
  uint64_t n = 0, t = 0;
  uint64_t u = 0, before = 0, two_before = 0, checkpoint = 0;
  int32_t l = 0, next_checkpoint = 0;
  FollowEnd end = FollowEnd::returned_to_n;  // set when a step ends the pair
  DigestCounts* digest = nullptr;            // the range's digest, set by start

  // The walk of the pair (n, t) from x2 = s(t), which walk_starts accepted, counted into d.
  void start(uint64_t pair_n, uint64_t pair_t, uint64_t x2, DigestCounts& d) {
    n = pair_n;
    t = pair_t;
    u = x2;
    before = pair_t;
    two_before = pair_n;
    checkpoint = pair_n;
    l = 1;
    next_checkpoint = 2;
    digest = &d;
    ++d.followed;
  }

  // The checks on u before its divisor sum is computed: true when the pair ends here.
  bool ends_before_sigma(int32_t step_limit) {
    ++digest->terms;
    digest_value(*digest, n, u);
    if (u == n) return stop(FollowEnd::returned_to_n);
    if (l == next_checkpoint) {
      if (l == step_limit) return stop(FollowEnd::too_long);
      next_checkpoint *= 2;
      checkpoint = two_before;
    }
    return u == checkpoint && stop(FollowEnd::cycle_avoiding_n);
  }

  // Moves on to next, the term after u (or any value >= t once a bound proved the term >= t):
  // true when the pair ends there.
  bool ends_at_next(uint64_t next, uint64_t term_floor, ScanStats* stats) {
    ++l;
    count_scan(stats, &ScanStats::steps_followed);
    if (next >= t) return stop(FollowEnd::term_at_least_t);
    two_before = before;
    before = u;
    u = next;
    return u <= term_floor && stop(FollowEnd::term_at_most_floor);
  }

 private:
  bool stop(FollowEnd e) {
    end = e;
    digest->cycles += e == FollowEnd::returned_to_n;
    digest->too_long += e == FollowEnd::too_long;
    return true;
  }
};

// The too-long line of the pair of n: "<n> produces too long sequence" on the console, then in
// the cycles file.
void report_too_long(uint64_t n, RangeOutput& out);

// The lines of a pair whose walk ended with end: the report of the cycle through n, the
// too-long line, or nothing.
void write_walk_lines(FollowEnd end, uint64_t n, RangeOutput& out);

// The serial follower: walks the sequence of (n, t) from x2 = s(t), with next_term(u, t) giving
// the term after u (or any value >= t when it is >= t), and writes the pair's lines.
template <class NextTerm>
FollowEnd follow_walk(uint64_t n, uint64_t t, uint64_t x2, const DigitClass& bounds, NextTerm next_term,
                      RangeOutput& out, ScanStats* stats) {
  SequenceWalk walk;
  walk.start(n, t, x2, out.digest);
  while (!walk.ends_before_sigma(bounds.step_limit) &&
         !walk.ends_at_next(next_term(walk.u, t), bounds.term_floor, stats)) {
  }
  write_walk_lines(walk.end, n, out);
  return walk.end;
}
