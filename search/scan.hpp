// The candidate scan: every (iq, q) pair of a sieved window, the factoring of t = s(n), and the
// following of the aliquot sequence from s(t). The plain scan runs the reference algorithms, the
// fast scan the fast arithmetic (scan_paths.hpp); both write the same lines. What
// they share is here.
#pragma once
#include <algorithm>
#include <cstdint>

#include "search/iq_list_arrays.hpp"
#include "search/range_output.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"
#include "search/sequence_walk.hpp"
#include "search/window.hpp"

// The window entries a scan covers: first ... end - 1 (the whole window by default).
struct EntrySpan {
  int32_t first = 0;
  int32_t end = window_size;
};

// Scans the entries of the window w in entries against the iq list on config's path; lines go to
// out. stats may be null. A span's lines and counts are those the whole scan has for its entries.
void scan_window(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats = nullptr,
                 EntrySpan entries = {});

// The serial follower on config's path: the terms after t of a pair's sequence from x2 = s(t)
// (walk_starts holds), while they stay in (term floor, t); a return to n goes to report_cycle,
// and a sequence still going at the class's step limit writes "<n> produces too long sequence" to
// the console and the cycles file.
FollowEnd follow_sequence(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                          ScanStats* stats = nullptr);

// The progress lines of a scan: "q = <index> is done. Time = <whole seconds>", on the console
// after the pairs of every live entry whose index is a multiple of 100.
class ScanProgress {
 public:
  ScanProgress();
  static bool due(int32_t i) { return i % 100 == 0; }
  // Writes the line of index i; the clock restarts after it, so writing is not counted.
  void write(int32_t i, RangeOutput& out);

 private:
  uint32_t clock_;
};

// The iq list as a scan walks it: its arrays, and top, the last index of the admissible prefix
// for the current q (-1 when it is empty). q grows with the window index, so top only moves down.
struct IqPrefix {
  const uint64_t* iq_values;
  const uint64_t* iq_sums;
  int32_t iq_count;
  int64_t top;

  explicit IqPrefix(const IqList& list)
      : iq_values(list.iq_values.get()), iq_sums(list.iq_sums.get()), iq_count(list.iq_count), top(list.iq_count - 1) {}

  // Lowers top while iq_values[top] > limit (the class's n_ceiling div q).
  void lower_to(uint64_t limit) {
    while (top >= 0 && iq_values[top] > limit) --top;
  }

  // The first index from which every iq is above x (iq_count when none is): where a walk down
  // from the end of the ascending list stops. For a window's first q a search, since in the high
  // ranges only the smallest iq pair with its q, and a walk would read the whole list (12 million
  // entries for 16 digits) before the first pair.
  int64_t first_above(uint64_t x) const { return std::upper_bound(iq_values, iq_values + iq_count, x) - iq_values; }
};
