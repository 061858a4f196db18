// The lanes of the fast path: many pairs followed at once, their factor searches sharing one
// many-slot rho search, their lines written in pair order. Each lane takes the steps of the
// sequence walk that the serial follower takes, and the scan's sigma of t; only their
// interleaving differs.
#include "search/sequence_lanes.hpp"

#include <algorithm>
#include <deque>
#include <vector>

#include "arith/curve_lanes.hpp"
#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/rho_lanes.hpp"
#include "arith/small_primes.hpp"
#include "rough/cofactor_sum.hpp"
#include "rough/rough_index.hpp"
#include "rough/rough_table.hpp"
#include "search/sequence_walk.hpp"

namespace {

// Pairs followed at once: enough that the 32 rho slots stay busy while other parts wait for the
// curve and primality lanes (with 128, range 975189000 of 17 digits kept a quarter of the slots'
// steps idle).
constexpr int lane_count = 192;
constexpr int advance_steps = 128;
// Rough rests have at most 6 prime factors (1229^7 > 2^63), so at most 6 parts are pending.
constexpr int max_parts = 8;


// Walk budget of a rho slot: after it the exact factor search of find_factor takes over.
uint64_t rho_budget(uint64_t n) {
  const int bits = 64 - __builtin_clzll(n);
  return bits <= 44 ? (uint64_t{1} << 20) : (uint64_t{1} << 13);
}

// gcd(f, g) = 1 for the parts f, g > 1 of a rough number. A part below small_prime_threshold is a
// prime, and a prime is coprime to the other part unless it divides it: one division instead of a
// gcd, for the common split where the walk found the smaller prime.
bool coprime_parts(uint64_t f, uint64_t g) {
  if (f < small_prime_threshold) return g % f != 0;
  if (g < small_prime_threshold) return f % g != 0;
  return gcd_binary(f, g) == 1;
}

// Fetches every cache line of [from, to) (a bucket of the rough table: its bisection may read
// any of them, and a bucket of some 28 entries often spans three lines).
void prefetch_lines(const uint32_t* from, const uint32_t* to) {
  constexpr uintptr_t line = 64;
  const uintptr_t last = reinterpret_cast<uintptr_t>(to - 1) & ~(line - 1);
  for (uintptr_t a = reinterpret_cast<uintptr_t>(from) & ~(line - 1); a <= last; a += line) {
    __builtin_prefetch(reinterpret_cast<const void*>(a));
  }
}

struct Lane {
  bool on_t = false;      // computing sigma(t) rather than a term's
  uint64_t seq = 0;       // the pair's place in scan order
  SequenceWalk walk;      // the pair (n, t) and its sequence
  // The divisor sum in progress: d is the product of the sums of the parts resolved so far;
  // parts are the rough parts still to resolve, pairwise coprime; splitting is the part whose
  // factor search is queued or running, or whose primality test is.
  uint64_t d = 0;
  uint64_t parts[max_parts] = {};
  int part_count = 0;
  uint64_t splitting = 0;
  int curve = 0;          // the next curve of splitting in the curve lanes
};

// A pair in scan order: its n, and once its lane has finished, how its walk ended.
struct Pending {
  uint64_t n;
  bool finished;
  FollowEnd end;
};

}  // namespace

struct SequenceLanes::Impl {
  RangeOutput& out;
  ScanStats* stats;
  DigitClass bounds;
  const KernelSet& kernels;
  const RoughTable& table;
  RestSigma rest;  // sigma_cofactor_fast on table
  uint64_t table_first, table_last;
  Lane lanes[lane_count];
  std::vector<int> free_lanes;
  std::vector<int> tests;     // lanes waiting for the base-2 strong test of their part
  std::vector<int> lucas;     // lanes whose part passed the base-2 test, waiting for the Lucas test
  std::vector<int> wide_tests;  // lanes of parts from the set's base-2 bound on waiting for the base-2 test
  std::vector<int> wide_lucas;  // those that passed it, waiting for the Lucas test
  std::vector<int> composite, ready;  // lanes of the last batch, to go on
  // Lanes waiting for a table lookup: bucket slot fetched since the last round, a round before,
  // entries fetched.
  std::vector<int> index_wait, index_aged, entry_wait;
  std::vector<int> lookups;
  std::deque<int> queue;      // lanes waiting for a rho slot
  // Lanes whose composite part, too large for the rho slots, waits for the curve lanes, by the
  // curves' parameter set and, apart, the parts below the kernels' narrow bound (their batches run
  // in cheaper arithmetic).
  std::vector<int> curve_wait[ecm_plan_count][2];

  // Lane i waits for its next curve.
  void wait_for_curve(int i) {
    const Lane& a = lanes[i];
    const bool narrow = a.splitting < kernels.curve_narrow_limit;
    curve_wait[curve_lanes_plan_for(a.splitting, a.curve)][narrow ? 1 : 0].push_back(i);
  }
  std::vector<int> curve_done;
  int slot_lane[rho_lane_slots] = {};
  RhoLanes rho;
  std::deque<Pending> pending;  // pairs from first_seq on, in scan order
  uint64_t first_seq = 0;
  uint64_t next_seq = 0;
  int active = 0;

  Impl(const SearchConfig& config, RangeOutput& o, ScanStats* s)
      : out(o),
        stats(s),
        bounds(config.bounds),
        kernels(*config.kernels),
        table(*config.rough_table),
        rest(cofactor_sum_fast(table)),
        table_first(table.rough_numbers[0]),
        table_last(table.last()),
        rho(kernels) {
    for (int i = lane_count - 1; i >= 0; --i) free_lanes.push_back(i);
  }

  // The pair of lane i has ended (its walk with end; a pair whose walk never began has no lines):
  // the end is recorded, the lane freed, and the lines of every pair up to the first unfinished
  // one are written.
  void finish(int i, FollowEnd end) {
    Lane& a = lanes[i];
    pending[a.seq - first_seq].finished = true;
    pending[a.seq - first_seq].end = end;
    free_lanes.push_back(i);
    --active;
    while (!pending.empty() && pending.front().finished) {
      const Pending p = pending.front();
      pending.pop_front();
      ++first_seq;
      write_walk_lines(p.end, p.n, out);
    }
  }

  // The pair of lane i ends before its walk begins.
  void finish_unwalked(int i) { finish(i, FollowEnd::term_at_least_t); }

  // Resolves the pending parts of lane i as far as it can without waiting. False when a part
  // waits for a table lookup, a primality test or a rho slot (the lane is then on that list);
  // true when a.d is the whole divisor sum.
  bool resolve(int i) {
    Lane& a = lanes[i];
    while (a.part_count > 0) {
      const uint64_t r = a.parts[--a.part_count];
      if (r <= table_last) {
        if (r <= table_first || r == table_last) {
          a.d *= sigma_cofactor_fast(table, r);
          continue;
        }
        // A table lookup: its bucket slot is fetched now, its entries two rounds later, and it is
        // read at the round after that, while other lanes work.
        __builtin_prefetch(&table.rough_index[r >> rough_index_shift]);
        a.splitting = r;
        index_wait.push_back(i);
        return false;
      }
      a.splitting = r;
      (r < kernels.base2_limit ? tests : wide_tests).push_back(i);
      return false;
    }
    return true;
  }

  // The composite part a.splitting of lane i goes to the rho slots, to the curve lanes, or at
  // once to find_factor. (A part the rho slots do not split goes to the curve lanes too.)
  void queue_split(int i) {
    Lane& a = lanes[i];
    if (a.splitting < rho.limit()) {
      queue.push_back(i);
      return;
    }
    if (a.splitting < kernels.curve_limit) {
      a.curve = 0;
      wait_for_curve(i);
      return;
    }
    split(a, a.splitting, find_factor(a.splitting));
    run(i);
  }

  // One batch of the curve lanes on the last count (1 to curve_lanes_batch) lanes waiting with
  // parameter set plan: each part takes its next curve, and with fewer parts than lanes the
  // further lanes take the parts' following curves (of the same set). A part that found no factor
  // waits for its next curves (in the queue of their set, curve_lanes_plan_for), until they are
  // spent: find_factor then splits it.
  void curve_batch(std::vector<int>& waiting, int plan, int count) {
    const size_t from = waiting.size() - static_cast<size_t>(count);
    uint64_t n[curve_lanes_batch], f[curve_lanes_batch];
    int curve[curve_lanes_batch];
    int lanes_used = 0;
    for (int l = 0; l < curve_lanes_batch; ++l) {
      const Lane& a = lanes[waiting[from + l % count]];
      const int c = a.curve + l / count;
      if (c >= suyama_curve_count) break;
      n[l] = a.splitting;
      curve[l] = c;
      ++lanes_used;
    }
    curve_lanes_run(kernels, plan, lanes_used, n, curve, f);
    for (int k = 0; k < count; ++k) {
      const int i = waiting[from + k];
      Lane& a = lanes[i];
      uint64_t found = 0;
      int tried = 0;
      for (int l = k; l < lanes_used; l += count) {
        ++tried;
        if (found == 0) found = f[l];
      }
      a.curve += tried;
      if (found == 0 && a.curve >= suyama_curve_count) found = find_factor(a.splitting);
      if (found != 0) {
        split(a, a.splitting, found);
        curve_done.push_back(i);
      } else {
        wait_for_curve(i);
      }
    }
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(from),
                  waiting.begin() + static_cast<std::ptrdiff_t>(from + count));
  }

  // The curve lanes: full batches of every parameter set, and with force also the rest, then the
  // lanes whose parts split run on.
  void run_curves(bool force) {
    for (int plan = 0; plan < ecm_plan_count; ++plan) {
      for (std::vector<int>& waiting : curve_wait[plan]) {
        while (waiting.size() >= static_cast<size_t>(curve_lanes_batch)) curve_batch(waiting, plan, curve_lanes_batch);
        if (force && !waiting.empty()) curve_batch(waiting, plan, static_cast<int>(waiting.size()));
      }
    }
    for (const int i : curve_done) run(i);
    curve_done.clear();
  }

  // Once `least` lanes wait (or any, when force is set), takes the last of them, at most `batch`,
  // runs test on their parts, and sorts the lanes by the answers into pass and fail. False when
  // no batch was taken.
  template <class Test>
  bool run_batch(std::vector<int>& waiting, int least, int batch, bool force, Test test, std::vector<int>& pass,
                 std::vector<int>& fail) {
    if (waiting.size() < static_cast<size_t>(least) && !(force && !waiting.empty())) return false;
    uint64_t n[prime_lanes_batch] = {};
    bool passes[prime_lanes_batch];
    const int count = static_cast<int>(std::min<size_t>(batch, waiting.size()));
    const size_t from = waiting.size() - static_cast<size_t>(count);
    for (int k = 0; k < count; ++k) n[k] = lanes[waiting[from + k]].splitting;
    test(n, count, passes);
    for (int k = 0; k < count; ++k) (passes[k] ? pass : fail).push_back(waiting[from + k]);
    waiting.resize(from);
    return true;
  }

  // The primality tests of the waiting lanes, in batches once sixteen wait: the base-2 strong test
  // (parts below the kernel set's bound in its lane kernel, larger ones in its wide lane kernel or
  // in interleaved chains, each size batched apart; as many as wait up to the set's base2_batch,
  // since the avx512 kernels test 32 in about the time of 20), then the Lucas half of the
  // Baillie-PSW test for those that pass, sixteen at a time, each size apart again
  // (is_prime_fast's two halves). A prime part contributes p + 1 and its lane runs on; a
  // composite one waits for its factor search. Fewer than sixteen wait for more lanes unless
  // force is set (waiting for 32 kept lanes idle: a 17-digit range took 12 % longer).
  void run_tests(bool force) {
    for (;;) {
      const auto base2 = [this](const uint64_t* n, int count, bool* passes) {
        strong_test_base2_lanes(kernels, n, count, passes);
      };
      const auto lucas_test = [this](const uint64_t* n, int count, bool* passes) {
        strong_lucas_test_lanes(kernels, n, count, passes);
      };
      constexpr int least = prime_kernel_batch;
      const int b2 = kernels.base2_batch;
      if (!run_batch(tests, least, b2, force, base2, lucas, composite) &&
          !run_batch(lucas, least, prime_kernel_batch, force, lucas_test, ready, composite) &&
          !run_batch(wide_tests, least, b2, force, base2, wide_lucas, composite) &&
          !run_batch(wide_lucas, least, prime_kernel_batch, force, lucas_test, ready, composite)) {
        return;
      }
      // The lanes run on only now: running may add to the waiting tests.
      for (const int i : composite) queue_split(i);
      composite.clear();
      for (const int i : ready) {
        lanes[i].d *= lanes[i].splitting + 1;
        run(i);
      }
      ready.clear();
    }
  }

  // A divisor f (1 < f < r) of the composite part r: coprime halves go back to the parts; a
  // repeated prime factor makes r go to the complete factorisation.
  void split(Lane& a, uint64_t r, uint64_t f) {
    const uint64_t g = r / f;
    if (!coprime_parts(f, g)) {
      a.d *= sigma_rough_fast(r, rest);
      return;
    }
    a.parts[a.part_count++] = f;
    a.parts[a.part_count++] = g;
  }

  // Starts the divisor sum of x: the trial division at once, the rough rest as parts. Returns
  // the exit of the trial division.
  SigmaExit begin_sigma(Lane& a, uint64_t x, uint64_t limit, bool abundance_exit) {
    uint64_t d = 0, v = 0;
    const SigmaExit exit = sigma_small_part_bounded(kernels, x, limit, abundance_exit, &d, &v);
    if (exit != SigmaExit::exact) return exit;
    a.d = d;
    a.part_count = 0;
    if (v > 1) a.parts[a.part_count++] = v;
    return exit;
  }

  // The top of the following loop for lane i: the checks on the current term, then the start of
  // its divisor sum. Returns true when the sum has begun (a.d and parts set), false when the pair
  // has ended.
  bool next_term_begin(int i) {
    SequenceWalk& w = lanes[i].walk;
    if (w.ends_before_sigma(bounds.step_limit) ||
        (begin_sigma(lanes[i], w.u, w.t + w.u, false) == SigmaExit::at_least_limit &&
         w.ends_at_next(w.t, bounds.term_floor, stats))) {  // the next term is >= t
      finish(i, w.end);
      return false;
    }
    return true;
  }

  // a.d is the divisor sum of the number in progress: t's, or the current term's. Moves the pair
  // on; true when the next divisor sum has begun, false when the pair has ended.
  bool after_sigma(int i) {
    Lane& a = lanes[i];
    SequenceWalk& w = a.walk;
    if (a.on_t) {
      const uint64_t st = a.d - w.t;
      if (!walk_starts(st, w.t, bounds)) {
        finish_unwalked(i);
        return false;
      }
      a.on_t = false;
      w.start(w.n, w.t, st, out.digest);
      return next_term_begin(i);
    }
    if (w.ends_at_next(a.d - w.u, bounds.term_floor, stats)) {
      finish(i, w.end);
      return false;
    }
    return next_term_begin(i);
  }

  // Runs lane i until it waits (a lookup, a test, a rho slot) or its pair ends.
  void run(int i) {
    while (resolve(i)) {
      if (!after_sigma(i)) return;
    }
  }

  void start(uint64_t n, uint64_t t) {
    while (free_lanes.empty()) pump();
    const int i = free_lanes.back();
    free_lanes.pop_back();
    ++active;
    Lane& a = lanes[i];
    a.seq = next_seq++;
    a.walk.n = n;
    a.walk.t = t;
    a.on_t = true;
    pending.push_back({n, false, FollowEnd::term_at_least_t});
    count_scan(stats, &ScanStats::pairs_fast_pass);
    const SigmaExit exit = begin_sigma(a, t, 2 * t, true);
    if (exit == SigmaExit::abundant_part) {
      finish_unwalked(i);
      return;
    }
    count_scan(stats, &ScanStats::t_factored);
    if (exit == SigmaExit::at_least_limit) {
      finish_unwalked(i);  // s(t) >= t
      return;
    }
    run(i);
  }

  // The table lookups: those whose entries were fetched at the last round are answered and their
  // lanes run on; those whose bucket slot was fetched a round before that have their entries
  // fetched; those whose slot was fetched since the last round wait one more round.
  void run_lookups() {
    lookups.swap(entry_wait);
    entry_wait.clear();
    for (const int i : index_aged) {
      const uint32_t r = static_cast<uint32_t>(lanes[i].splitting);
      const uint32_t b = r >> rough_index_shift;
      const uint32_t at = table.rough_index[b];
      const uint32_t end = table.rough_index[b + 1];
      if (end > at) {
        prefetch_lines(table.rough_numbers + at, table.rough_numbers + end);
        prefetch_lines(table.rough_sums + at, table.rough_sums + end);
      }
      entry_wait.push_back(i);
    }
    index_aged.swap(index_wait);
    index_wait.clear();
    for (const int i : lookups) {
      Lane& a = lanes[i];
      a.d *= rough_table_lookup(table, static_cast<uint32_t>(a.splitting));
      run(i);
    }
    lookups.clear();
  }

  // One round: the lookups move on, the waiting tests run (in full batches, or all of them when
  // nothing else can move), the queued parts take free rho slots, the slots advance once, and the
  // lanes whose search ended run on.
  void pump() {
    run_lookups();
    const bool still = rho.busy_count() == 0 && queue.empty() && index_wait.empty() && index_aged.empty() &&
                       entry_wait.empty();
    run_tests(still);
    run_curves(still && tests.empty() && lucas.empty() && wide_tests.empty() && wide_lucas.empty());
    for (int s = 0; s < rho_lane_slots && !queue.empty(); ++s) {
      if (rho.busy(s)) continue;
      const int i = queue.front();
      queue.pop_front();
      slot_lane[s] = i;
      rho.start(s, lanes[i].splitting, rho_budget(lanes[i].splitting));
    }
    uint32_t ended = rho.advance(advance_steps);
    while (ended != 0) {
      const int s = __builtin_ctz(ended);
      ended &= ended - 1;
      const int i = slot_lane[s];
      Lane& a = lanes[i];
      uint64_t f = rho.result(s);
      if (f == 0 && a.splitting < kernels.curve_limit) {
        // The walk's budget is spent: the part's factors are large, and the curve lanes go on.
        a.curve = 0;
        wait_for_curve(i);
        continue;
      }
      if (f == 0) f = find_factor(a.splitting);
      split(a, a.splitting, f);
      run(i);
    }
  }

  void drain() {
    while (active > 0) pump();
  }
};

SequenceLanes::SequenceLanes(const SearchConfig& config, RangeOutput& out, ScanStats* stats)
    : impl_(std::make_unique<Impl>(config, out, stats)) {}

SequenceLanes::~SequenceLanes() = default;

void SequenceLanes::add(uint64_t n, uint64_t t) { impl_->start(n, t); }

void SequenceLanes::drain() { impl_->drain(); }
