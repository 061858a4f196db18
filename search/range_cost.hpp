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

// The cost per pair of one of the class's smallest iq, measured on its own pairs alone. Each of
// them meets few q and pairs with them from range n_floor / iq / 10^6 to range
// n_ceiling / iq / 10^6 whatever the others do, and where few iq meet a range, one of them decides
// much of its cost: iq = 70 of the 10-digit class (σ(70)/70 = 2.06) leaves after range 142, one
// iq in fourteen there, and the ranges before it cost 0.91 s each, the ranges after 0.54 s. So
// these iq are priced one by one and the pieces price the pairs of the others.
// An iq's cost per pair grows along its q, since n = iq * q grows across the class with it
// (15-digit iq = 12: 1.15 µs a pair over the first half of its q, 1.50 µs over the second): the
// two halves' means, and between and beyond them the line through them (at a quarter and three
// quarters of its q), never below zero.
struct IqCost {
  uint64_t iq;
  double first_half;   // seconds a pair over the first half of the q it pairs with
  double second_half;  // over the second half
};

// Priced alone, an own iq costs more than among the others that a run scans with it: the scan
// follows a window's candidates together. The factor on the own iq's cost from first_range up to
// the next factor's first range (the last one to the end): the own iq's share of sample ranges
// scanned with the full list, over their cost alone.
struct OwnIqFactor {
  uint64_t first_range;
  double factor;
};

// A pair's relative cost from q_from up to the next piece's q_from (the last one on): see
// RangeCostModel::q_costs.
struct QCost {
  uint64_t q_from;
  double relative;
};

// The relative cost of a pair with q by the pieces q_costs (ascending q_from, the first 0): 1
// without any.
double q_cost_at(std::span<const QCost> q_costs, uint64_t q);

// Seconds of one thread for ranges: the pairs of each of own_iqs at its own cost (times its
// factor there), the other pairs at a from the pieces, plus b per range.
struct RangeCostModel {
  std::span<const CostPiece> pieces;  // ascending first_range, the first one 0
  double seconds_per_range;           // b: the window sieve and the scan's pass over the window
  std::span<const IqCost> own_iqs{};  // ascending iq, each of them priced alone
  std::span<const OwnIqFactor> own_iq_factors{};  // ascending first_range; none: 1 everywhere
  // The cost per pair of all iq together, piece by piece (the own iq's pairs at their cost): what
  // a class without a model of its own moves to its ranges, where its own iq cost other amounts.
  std::span<const CostPiece> all_iq_pieces{};
  // Inside one range a pair's cost depends on its q (a small q pairs with large iq): relative to
  // the range's mean, piece by piece in q. It matters where a range's q span decades, in range 0
  // above all (10-digit class: ten slices of equal pairs took from 1.24 to 0.83 times their mean,
  // smallest q first; 15-digit class: a block of q below 5,000 costs about 1.45 times its pairs'
  // share, one near 10^6 0.93), and only for cutting a range into parts of equal cost: the pieces
  // price whole ranges. None: every pair alike.
  std::span<const QCost> q_costs{};
};

// The fast path's models for the 15-, 16-, 10- and 17-digit classes with their full lists, measured
// as doc/search-speed.md ("The cost of a class") describes.
extern const RangeCostModel fifteen_digit_cost;
extern const RangeCostModel sixteen_digit_cost;
extern const RangeCostModel ten_digit_cost;
extern const RangeCostModel seventeen_digit_cost;

// The model of the class of D digits, or null for a class not measured (yet).
const RangeCostModel* class_cost_model(int32_t digits);

// The estimated pairs of ranges first ... last with the one value iq, as estimated_pairs counts
// them.
double estimated_iq_pairs(uint64_t iq, uint64_t first, uint64_t last, const DigitClass& bounds);

// The estimated single-thread seconds of ranges first ... last: the pairs of each own iq that iqs
// holds at its cost times the own iq's factor; for each piece, a times the estimated pairs of the
// other iq in the span's part in it; plus b per range.
double estimated_seconds(const RangeCostModel& model, std::span<const uint64_t> iqs, uint64_t first, uint64_t last,
                         const DigitClass& bounds);
