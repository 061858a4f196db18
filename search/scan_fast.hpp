// The fast scan: each q's pairs start at the first iq with n above the class's floor, so the
// fast reject is t >= n alone; the divisor sums come from the fast arithmetic with early exits
// once a bound decides, and the pairs that pass are followed in lanes (or one after the other).
#pragma once
#include <cstdint>

#include "search/range_output.hpp"
#include "search/scan_stats.hpp"
#include "search/search_config.hpp"
#include "search/sequence_walk.hpp"
#include "search/window.hpp"

struct RoughTable;

// sigma(x) for x >= 2 on the fast path: sigma_fast with sigma_cofactor_fast on the table for the
// rough rest.
uint64_t sigma_scan_fast(const RoughTable& table, uint64_t x);

// scan_window and follow_sequence (scan.hpp) on the fast path.
void scan_window_fast(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats);
FollowEnd follow_sequence_fast(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                               ScanStats* stats);
