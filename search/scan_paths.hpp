// The two paths of the candidate scan, a source each: the plain scan (scan_plain.cpp) runs the
// reference algorithms throughout (trial division by the first 200 primes, sigma_cofactor with
// the bisection of the rough table and the rho search), testing every pair of the admissible
// prefix and following the pairs one after the other; the fast scan (scan_fast.cpp) starts each
// q's pairs at the first iq with n above the class's floor, so the fast reject is t >= n alone,
// takes its divisor sums from the fast arithmetic with early exits once a bound decides, and
// follows the pairs that pass in lanes (or one after the other). Both write the same lines.
#pragma once
#include <cstdint>

#include "search/range_output.hpp"
#include "search/scan.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"
#include "search/sequence_walk.hpp"
#include "search/window.hpp"

struct RoughTable;

// sigma(x) for x >= 2 on the plain path: trial division by the first 200 primes and the rough rest
// from the table (sigma_cofactor).
uint64_t sigma_scan(const RoughTable& table, uint64_t x);

// scan_window and follow_sequence (scan.hpp) on each path.
void scan_window_plain(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats,
                       EntrySpan entries);
void scan_window_fast(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats,
                      EntrySpan entries);
FollowEnd follow_sequence_plain(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                                ScanStats* stats);
FollowEnd follow_sequence_fast(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                               ScanStats* stats);
