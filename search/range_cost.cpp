// The pairs of ranges, exact for a window and estimated per iq for a span, and the class cost model.
#include "search/range_cost.hpp"

#include <algorithm>

namespace {

// The q of ranges first ... last: range 0 starts at 1, every range holds window_size q.
uint64_t span_first_q(uint64_t first) { return range_start(first); }
uint64_t span_last_q(uint64_t last) { return last * window_size + window_size - 1; }

// Cost per pair from range 0 up, measured single-threaded on 25/12/2026 on 42 sample ranges of
// whole q with all their iq (doc/search-speed.md, "The cost of a class"), as bench/class_cost.py
// prints it, divided by 1.666: the machine ran that much slower that day than on 24/12, when the
// other figures of doc/ were taken (the median over the 19 sample ranges scanned whole both days).
constexpr CostPiece fifteen_digit_pieces[] = {
    {0, 3.585e-06}, {1, 3.465e-06}, {2, 3.523e-06}, {5, 3.658e-06},
    {10, 3.550e-06}, {20, 3.303e-06}, {50, 3.170e-06}, {100, 3.163e-06},
    {200, 3.117e-06}, {500, 3.039e-06}, {1000, 2.828e-06}, {2000, 2.737e-06},
    {5000, 2.713e-06}, {10000, 2.534e-06}, {20000, 2.218e-06}, {50000, 1.956e-06},
    {100000, 2.017e-06}, {200000, 1.906e-06}, {500000, 1.696e-06}, {1000000, 1.489e-06},
    {2000000, 1.187e-06}, {5000000, 1.192e-06}, {10000000, 1.004e-06}, {20000000, 8.265e-07},
    {30000000, 1.130e-06}, {40000000, 1.119e-06}, {49999999, 6.513e-07}, {50000001, 3.960e-07},
    {55555554, 5.388e-07}, {55555556, 5.535e-07}, {60000000, 5.052e-07}, {62499999, 6.315e-07},
    {62500001, 8.806e-07}, {70000000, 8.691e-07}, {80000000, 6.609e-07}, {83333332, 3.500e-07},
    {83333334, 3.472e-08}, {90000000, 3.891e-08}, {100000000, 4.441e-08}, {110000000, 4.103e-08},
    {124000000, 4.382e-08}, {124999999, 5.070e-08},
};

// The same for the 16-digit class (45 sample ranges, its full list of 12,136,449 entries).
constexpr CostPiece sixteen_digit_pieces[] = {
    {0, 7.221e-06}, {1, 7.166e-06}, {2, 7.016e-06}, {5, 7.142e-06},
    {10, 7.307e-06}, {20, 7.107e-06}, {50, 6.930e-06}, {100, 6.388e-06},
    {200, 5.800e-06}, {500, 5.548e-06}, {1000, 5.462e-06}, {2000, 5.397e-06},
    {5000, 5.209e-06}, {10000, 4.816e-06}, {20000, 4.750e-06}, {50000, 5.004e-06},
    {100000, 5.012e-06}, {200000, 4.535e-06}, {500000, 3.732e-06}, {1000000, 3.974e-06},
    {2000000, 3.909e-06}, {5000000, 3.099e-06}, {10000000, 2.452e-06}, {20000000, 2.094e-06},
    {50000000, 2.507e-06}, {100000000, 2.015e-06}, {200000000, 1.300e-06}, {300000000, 1.412e-06},
    {400000000, 1.519e-06}, {499999999, 1.110e-06}, {500000001, 6.232e-07}, {555555554, 6.403e-07},
    {555555556, 6.606e-07}, {600000000, 7.760e-07}, {624999999, 9.092e-07}, {625000001, 9.187e-07},
    {700000000, 9.168e-07}, {800000000, 9.795e-07}, {833333332, 5.322e-07}, {833333334, 3.520e-08},
    {900000000, 5.380e-08}, {1000000000, 6.895e-08}, {1100000000, 8.285e-08}, {1240000000, 8.418e-08},
    {1249999999, 6.893e-08},
};

// The same for the 10-digit class (33 sample ranges, every one of ranges 0 ... 10, its full list
// of 268,676 entries).
constexpr CostPiece ten_digit_pieces[] = {
    {0, 1.075e-06}, {1, 9.327e-07}, {2, 8.254e-07}, {3, 8.191e-07},
    {4, 8.547e-07}, {5, 8.956e-07}, {6, 8.586e-07}, {7, 7.866e-07},
    {8, 7.513e-07}, {9, 7.346e-07}, {10, 6.957e-07}, {20, 5.358e-07},
    {50, 4.196e-07}, {100, 3.561e-07}, {200, 3.231e-07}, {300, 3.763e-07},
    {400, 4.022e-07}, {499, 2.799e-07}, {501, 1.716e-07}, {555, 2.142e-07},
    {556, 2.256e-07}, {600, 2.067e-07}, {624, 2.609e-07}, {626, 3.776e-07},
    {700, 3.793e-07}, {800, 3.174e-07}, {832, 1.669e-07}, {834, 1.486e-08},
    {900, 1.493e-08}, {1000, 1.452e-08}, {1100, 1.335e-08}, {1240, 1.911e-08},
    {1249, 2.562e-08},
};

}  // namespace

const RangeCostModel fifteen_digit_cost = {.pieces = fifteen_digit_pieces, .seconds_per_range = 0.0073};
const RangeCostModel sixteen_digit_cost = {.pieces = sixteen_digit_pieces, .seconds_per_range = 0.0099};
const RangeCostModel ten_digit_cost = {.pieces = ten_digit_pieces, .seconds_per_range = 0.0066};

const RangeCostModel* class_cost_model(int32_t digits) {
  if (digits == 15) return &fifteen_digit_cost;
  if (digits == 16) return &sixteen_digit_cost;
  if (digits == 10) return &ten_digit_cost;
  return nullptr;
}

double live_q_density() {
  double d = 1;
  for (int p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) d *= 1.0 - 1.0 / p;
  return d;
}

uint64_t window_pairs(const Window& w, std::span<const uint64_t> iqs, const DigitClass& bounds) {
  // q grows with the index, so both ends of the iq slice with n_floor < iq * q <= n_ceiling only
  // move down: [lo, hi) with iqs[lo - 1] <= n_floor / q < iqs[lo] and iqs[hi - 1] <= n_ceiling / q.
  size_t lo = iqs.size(), hi = iqs.size();
  uint64_t pairs = 0;
  for (int32_t k = 0; k < window_size; ++k) {
    if (w.window_rest[k] == 0) continue;
    const uint64_t q = w.window_q[k];
    while (hi > 0 && iqs[hi - 1] > bounds.n_ceiling / q) --hi;
    while (lo > 0 && iqs[lo - 1] > bounds.n_floor / q) --lo;
    if (hi > lo) pairs += hi - lo;
  }
  return pairs;
}

double estimated_pairs(std::span<const uint64_t> iqs, uint64_t first, uint64_t last, const DigitClass& bounds) {
  if (first > last) return 0;
  const uint64_t q0 = span_first_q(first), q1 = span_last_q(last);
  // Only iq with n_floor < iq * q1 and iq * q0 <= n_ceiling meet the span.
  const auto begin = std::upper_bound(iqs.begin(), iqs.end(), bounds.n_floor / q1);
  const auto end = std::upper_bound(iqs.begin(), iqs.end(), bounds.n_ceiling / q0);
  double q_count = 0;
  for (auto it = begin; it < end; ++it) {
    const uint64_t iq = *it;
    const uint64_t lo = std::max(q0, bounds.n_floor / iq + 1);
    const uint64_t hi = std::min(q1, bounds.n_ceiling / iq);
    if (hi >= lo) q_count += static_cast<double>(hi - lo + 1);
  }
  return q_count * live_q_density();
}

double estimated_seconds(const RangeCostModel& model, std::span<const uint64_t> iqs, uint64_t first, uint64_t last,
                         const DigitClass& bounds) {
  if (first > last) return 0;
  double seconds = model.seconds_per_range * static_cast<double>(last - first + 1);
  for (size_t i = 0; i < model.pieces.size(); ++i) {
    const uint64_t lo = std::max(first, model.pieces[i].first_range);
    const uint64_t hi = i + 1 < model.pieces.size() ? std::min(last, model.pieces[i + 1].first_range - 1) : last;
    if (lo <= hi) seconds += model.pieces[i].seconds_per_pair * estimated_pairs(iqs, lo, hi, bounds);
  }
  return seconds;
}
