// Following many candidate pairs at once. Each pair that passed the fast reject takes a lane; a
// lane runs the pair's steps (sigma of t with the abundance exit, then the terms of the sequence)
// until a rough rest needs a factor search, which goes to a slot of a shared many-slot rho search
// while the other lanes go on. The lines of the pairs (cycle reports, too-long lines) are written
// in the order the pairs were added, whatever order the lanes finish in, so the output is the
// same as following the pairs one after the other.
#pragma once
#include <cstdint>
#include <memory>

#include "search/range_output.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"

class SequenceLanes {
 public:
  // Pairs of config's class, their divisor sums from config's rough table; lines go to out,
  // counts to stats (may be null).
  SequenceLanes(const SearchConfig& config, RangeOutput& out, ScanStats* stats = nullptr);
  ~SequenceLanes();
  SequenceLanes(const SequenceLanes&) = delete;
  SequenceLanes& operator=(const SequenceLanes&) = delete;

  // A pair (n, t = s(n)) of the class with t >= n, in scan order: t must not be abundant and s(t)
  // must lie in (term floor, t); then its sequence is followed from s(t).
  void add(uint64_t n, uint64_t t);

  // Finishes every pair added so far and writes their lines.
  void drain();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
