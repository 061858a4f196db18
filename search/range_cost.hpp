// The work of ranges and what it costs: the pairs (iq, q) of a class that a range holds, exact
// for a sieved window and estimated per iq for a span of ranges of any length, and the cost model
// seconds = a * pairs + b per range (a by span of ranges, b the window sieve and the window's own
// pass), measured on the fast path single-threaded (doc/search-speed.md has the measurements).
#pragma once
#include <cstdint>
#include <span>

#include "search/search_config.hpp"
#include "search/window.hpp"

// The share of the integers without a prime factor up to 53: the product of (1 - 1/p) over
// p = 2 ... 53, about 0.136087.
double live_q_density();

// The pairs of a sieved window: live q and iq of the ascending list iqs with
// bounds.n_floor < iq * q <= bounds.n_ceiling. Exact.
uint64_t window_pairs(const Window& w, std::span<const uint64_t> iqs, const DigitClass& bounds);

// The pairs of ranges first ... last, estimated per iq: for each iq of the ascending list, the q
// of the span with n_floor < iq * q <= n_ceiling, times live_q_density. Its cost depends on the
// iqs whose q meet the span, not on the span's length.
double estimated_pairs(std::span<const uint64_t> iqs, uint64_t first, uint64_t last, const DigitClass& bounds);

// The cost per pair is piecewise constant in the range number: piece i holds from its first range
// up to the next piece's first range (the last piece to the end). It changes most where the
// smallest iq leave the admissible part of the list (range 83,333,333 for iq = 12, ...), so the
// pieces follow the sample ranges it was measured on.
struct CostPiece {
  uint64_t first_range;
  double seconds_per_pair;
};

// Seconds of one thread for ranges: a * pairs with a from the pieces, plus b per range.
struct RangeCostModel {
  std::span<const CostPiece> pieces;  // ascending first_range, the first one 0
  double seconds_per_range;           // b: the window sieve and the scan's pass over the window
};

// The fast path's models for the 15-, 16- and 10-digit classes with their full lists, measured
// as doc/search-speed.md ("The cost of a class") describes.
extern const RangeCostModel fifteen_digit_cost;
extern const RangeCostModel sixteen_digit_cost;
extern const RangeCostModel ten_digit_cost;

// The model of the class of D digits, or null for a class not measured (yet).
const RangeCostModel* class_cost_model(int32_t digits);

// The estimated single-thread seconds of ranges first ... last: for each piece, a times the
// estimated pairs of the span's part in it, plus b per range.
double estimated_seconds(const RangeCostModel& model, std::span<const uint64_t> iqs, uint64_t first, uint64_t last,
                         const DigitClass& bounds);
