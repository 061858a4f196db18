// The plain scan: the reference algorithms throughout (trial division by the first 200 primes,
// sigma_cofactor with the bisection of the rough table and the rho search), every pair of the
// admissible prefix tested one by one, the pairs followed one after the other.
#pragma once
#include <cstdint>

#include "search/range_output.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"
#include "search/sequence_walk.hpp"
#include "search/window.hpp"

struct RoughTable;

// sigma(x) for x >= 2: trial division by the first 200 primes, then sigma_cofactor on the table
// for a rest above 1.
uint64_t sigma_scan(const RoughTable& table, uint64_t x);

// scan_window and follow_sequence (scan.hpp) on the plain path.
void scan_window_plain(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats);
FollowEnd follow_sequence_plain(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                                ScanStats* stats);
