// The pairs of ranges, exact for a window and estimated per iq for a span, and the class cost model.
#include "search/range_cost.hpp"

#include <algorithm>
#include <vector>

namespace {

// The q of ranges first ... last: range 0 starts at 1, every range holds window_size q.
uint64_t span_first_q(uint64_t first) { return range_start(first); }
uint64_t span_last_q(uint64_t last) { return last * window_size + window_size - 1; }

// Cost per pair from range 0 up, measured single-threaded on 25/12/2026 on 42 sample ranges of
// whole q with all their iq (doc/search-speed.md, "The cost of a class"), as bench/class_cost.py
// prints it, divided by 1.666: the machine ran that much slower that day than on 24/12, when the
// other figures of doc/ were taken (the median over the 19 sample ranges scanned whole both days).
constexpr IqCost fifteen_digit_own_iqs[] = {
    {8, 1.958e-08}, {12, 1.445e-06}, {16, 2.211e-08}, {18, 5.487e-08},
    {20, 3.197e-06}, {32, 1.776e-07}, {36, 1.636e-06}, {40, 4.822e-08},
    {44, 1.832e-08}, {48, 6.524e-07}, {50, 1.454e-08}, {52, 1.478e-08},
    {56, 3.150e-06}, {64, 3.800e-07}, {68, 1.583e-08}, {70, 7.675e-06},
    {72, 5.550e-08}, {76, 1.378e-08}, {80, 1.890e-06}, {88, 3.305e-06},
    {92, 1.366e-08}, {100, 3.309e-06}, {104, 4.044e-06}, {108, 1.704e-06},
    {110, 2.191e-07}, {112, 1.233e-06}, {116, 1.394e-08}, {128, 7.607e-07},
    {130, 3.743e-08}, {136, 7.159e-07}, {144, 1.380e-06}, {152, 3.976e-07},
    {154, 1.330e-08}, {156, 1.385e-06}, {160, 2.008e-06}, {162, 5.830e-08},
    {170, 1.598e-08}, {176, 1.968e-06}, {182, 1.392e-08}, {184, 8.235e-08},
    {190, 1.420e-08}, {192, 5.683e-07}, {196, 8.798e-07}, {200, 8.986e-07},
    {208, 1.843e-06}, {220, 3.079e-06}, {228, 1.606e-06}, {230, 1.314e-08},
    {232, 2.806e-08}, {248, 2.243e-08}, {250, 1.290e-08}, {256, 7.537e-07},
    {260, 3.174e-06}, {272, 2.254e-06}, {288, 4.519e-08}, {290, 1.318e-08},
    {296, 1.643e-08}, {300, 1.096e-06}, {304, 1.734e-06}, {310, 1.298e-08},
    {320, 1.619e-06}, {324, 1.484e-06}, {328, 1.720e-08}, {336, 4.592e-07},
    {340, 3.011e-06}, {344, 1.435e-08}, {350, 6.625e-06}, {352, 2.048e-06},
    {368, 1.705e-06}, {370, 1.032e-08}, {372, 1.419e-06}, {376, 1.613e-08},
    {392, 3.735e-06}, {400, 2.478e-06},
};

constexpr CostPiece fifteen_digit_all_iq_pieces[] = {
    {0, 3.446e-06}, {1, 3.409e-06}, {2, 3.404e-06}, {5, 3.512e-06},
    {10, 3.533e-06}, {20, 3.405e-06}, {50, 3.382e-06}, {100, 3.392e-06},
    {200, 3.245e-06}, {500, 2.964e-06}, {1000, 2.840e-06}, {2000, 2.997e-06},
    {5000, 2.894e-06}, {10000, 2.679e-06}, {20000, 2.465e-06}, {50000, 2.068e-06},
    {100000, 2.061e-06}, {200000, 2.097e-06}, {500000, 1.880e-06}, {1000000, 1.499e-06},
    {2000000, 1.182e-06}, {2439024, 1.195e-06}, {2439025, 1.082e-06}, {5000000, 1.254e-06},
    {10000000, 9.426e-07}, {20000000, 8.217e-07}, {30000000, 9.290e-07}, {40000000, 9.478e-07},
    {49999999, 6.979e-07}, {50000001, 3.854e-07}, {55555554, 4.049e-07}, {55555556, 4.956e-07},
    {62499999, 5.903e-07}, {62500001, 7.324e-07}, {83333332, 5.898e-07}, {83333334, 1.958e-08},
};

constexpr CostPiece fifteen_digit_pieces[] = {
    {0, 3.446e-06}, {1, 3.409e-06}, {2, 3.404e-06}, {5, 3.512e-06},
    {10, 3.533e-06}, {20, 3.405e-06}, {50, 3.382e-06}, {100, 3.392e-06},
    {200, 3.245e-06}, {500, 2.964e-06}, {1000, 2.840e-06}, {2000, 2.997e-06},
    {5000, 2.894e-06}, {10000, 2.679e-06}, {20000, 2.465e-06}, {50000, 2.068e-06},
    {100000, 2.061e-06}, {200000, 2.143e-06}, {500000, 2.207e-06}, {1000000, 1.982e-06},
    {2000000, 9.003e-07}, {2439024, 1.945e-07}, {2439025, 0.000e+00},
};

// The same for the 16-digit class (45 sample ranges, its full list of 12,136,449 entries).
constexpr IqCost sixteen_digit_own_iqs[] = {
    {8, 1.287e-08}, {10, 1.312e-08}, {12, 1.904e-06}, {16, 2.410e-08},
    {18, 5.435e-08}, {20, 4.459e-06}, {32, 2.219e-07}, {36, 2.324e-06},
    {40, 4.295e-08}, {44, 1.607e-08}, {48, 8.728e-07}, {50, 1.511e-08},
    {52, 1.279e-08}, {56, 4.486e-06}, {64, 5.250e-07}, {68, 1.306e-08},
    {70, 9.794e-06}, {72, 5.298e-08}, {76, 1.308e-08}, {80, 2.498e-06},
    {88, 4.491e-06}, {92, 1.302e-08}, {100, 4.663e-06}, {104, 5.765e-06},
    {108, 2.629e-06}, {110, 2.953e-07}, {112, 1.753e-06}, {116, 1.295e-08},
    {128, 1.001e-06}, {130, 4.413e-08}, {136, 9.386e-07}, {144, 2.005e-06},
    {152, 5.171e-07}, {154, 1.337e-08}, {156, 2.012e-06}, {160, 2.871e-06},
    {162, 5.909e-08}, {170, 1.610e-08}, {176, 2.539e-06}, {182, 1.330e-08},
    {184, 1.028e-07}, {190, 1.380e-08}, {192, 7.951e-07}, {196, 1.114e-06},
    {200, 1.171e-06}, {208, 2.824e-06}, {220, 4.769e-06}, {228, 2.555e-06},
    {230, 1.247e-08}, {232, 3.324e-08}, {238, 1.279e-08}, {248, 2.670e-08},
    {250, 1.320e-08}, {256, 1.048e-06}, {260, 4.960e-06}, {272, 3.110e-06},
    {288, 4.348e-08}, {290, 1.267e-08}, {296, 2.079e-08}, {300, 1.736e-06},
    {304, 2.410e-06}, {310, 1.298e-08}, {320, 2.350e-06}, {324, 2.355e-06},
    {328, 2.086e-08}, {336, 7.018e-07}, {340, 4.728e-06}, {344, 1.901e-08},
    {350, 1.004e-05}, {352, 2.766e-06}, {368, 2.316e-06}, {370, 1.299e-08},
    {372, 2.025e-06}, {376, 1.858e-08}, {392, 5.410e-06}, {400, 3.728e-06},
};

constexpr CostPiece sixteen_digit_pieces[] = {
    {0, 5.593e-06}, {1, 5.516e-06}, {2, 5.342e-06}, {5, 5.107e-06},
    {10, 5.091e-06}, {20, 4.939e-06}, {50, 4.863e-06}, {100, 4.943e-06},
    {200, 4.662e-06}, {500, 4.451e-06}, {1000, 4.450e-06}, {2000, 4.402e-06},
    {5000, 4.156e-06}, {10000, 3.769e-06}, {20000, 3.724e-06}, {50000, 3.755e-06},
    {100000, 3.590e-06}, {200000, 3.153e-06}, {500000, 2.739e-06}, {1000000, 2.809e-06},
    {2000000, 2.788e-06}, {5000000, 3.185e-06}, {10000000, 3.108e-06}, {20000000, 1.275e-06},
    {24390243, 9.451e-08}, {24390244, 0.000e+00},
};

// The same for the 10-digit class (33 sample ranges, every one of ranges 0 ... 10, its full list
// of 268,676 entries).
constexpr IqCost ten_digit_own_iqs[] = {
    {8, 1.356e-08}, {12, 5.439e-07}, {16, 1.662e-08}, {18, 5.694e-08},
    {20, 1.165e-06}, {32, 8.094e-08}, {36, 7.617e-07}, {40, 4.314e-08},
    {44, 1.379e-08}, {48, 3.295e-07}, {52, 1.310e-08}, {56, 1.125e-06},
    {64, 1.630e-07}, {70, 2.587e-06}, {72, 5.367e-08}, {80, 7.830e-07},
    {88, 1.131e-06}, {100, 1.343e-06}, {104, 1.434e-06}, {108, 7.565e-07},
    {110, 9.205e-08}, {112, 4.757e-07}, {128, 3.168e-07}, {130, 1.707e-08},
    {136, 2.561e-07}, {144, 7.337e-07}, {152, 1.573e-07}, {156, 5.908e-07},
    {160, 9.052e-07}, {162, 5.826e-08}, {170, 1.416e-08}, {176, 7.998e-07},
    {184, 3.662e-08}, {190, 1.343e-08}, {192, 3.200e-07}, {196, 5.346e-07},
    {200, 5.642e-07}, {208, 7.721e-07}, {220, 1.286e-06}, {228, 7.385e-07},
    {230, 1.384e-08}, {232, 1.600e-08}, {248, 1.497e-08}, {256, 3.120e-07},
    {260, 1.283e-06}, {272, 9.490e-07}, {288, 5.023e-08}, {296, 1.400e-08},
    {300, 5.524e-07}, {304, 7.240e-07}, {320, 8.214e-07}, {324, 7.547e-07},
    {328, 1.393e-08}, {336, 2.741e-07}, {340, 1.331e-06}, {344, 1.371e-08},
    {350, 2.643e-06}, {352, 9.040e-07}, {368, 7.122e-07}, {372, 6.231e-07},
    {376, 1.437e-08}, {392, 1.596e-06}, {400, 1.226e-06},
};

constexpr CostPiece ten_digit_pieces[] = {
    {0, 9.131e-07}, {1, 8.497e-07}, {3, 8.068e-07}, {4, 7.827e-07},
    {5, 7.869e-07}, {6, 8.260e-07}, {7, 8.757e-07}, {8, 8.966e-07},
    {9, 9.252e-07}, {10, 8.259e-07}, {20, 1.156e-06}, {24, 1.609e-06},
    {25, 0.000e+00},
};

}  // namespace

const RangeCostModel fifteen_digit_cost = {.pieces = fifteen_digit_pieces, .seconds_per_range = 0.0105, .own_iqs = fifteen_digit_own_iqs, .all_iq_pieces = fifteen_digit_all_iq_pieces};
const RangeCostModel sixteen_digit_cost = {.pieces = sixteen_digit_pieces, .seconds_per_range = 0.0109, .own_iqs = sixteen_digit_own_iqs};
const RangeCostModel ten_digit_cost = {.pieces = ten_digit_pieces, .seconds_per_range = 0.0069, .own_iqs = ten_digit_own_iqs};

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

namespace {

// The q of q0 ... q1 with n_floor < iq * q <= n_ceiling.
double iq_q_count(uint64_t iq, uint64_t q0, uint64_t q1, const DigitClass& bounds) {
  const uint64_t lo = std::max(q0, bounds.n_floor / iq + 1);
  const uint64_t hi = std::min(q1, bounds.n_ceiling / iq);
  return hi >= lo ? static_cast<double>(hi - lo + 1) : 0;
}

}  // namespace

double estimated_pairs(std::span<const uint64_t> iqs, uint64_t first, uint64_t last, const DigitClass& bounds) {
  if (first > last) return 0;
  const uint64_t q0 = span_first_q(first), q1 = span_last_q(last);
  // Only iq with n_floor < iq * q1 and iq * q0 <= n_ceiling meet the span.
  const auto begin = std::upper_bound(iqs.begin(), iqs.end(), bounds.n_floor / q1);
  const auto end = std::upper_bound(iqs.begin(), iqs.end(), bounds.n_ceiling / q0);
  double q_count = 0;
  for (auto it = begin; it < end; ++it) q_count += iq_q_count(*it, q0, q1, bounds);
  return q_count * live_q_density();
}

double estimated_iq_pairs(uint64_t iq, uint64_t first, uint64_t last, const DigitClass& bounds) {
  if (first > last) return 0;
  return iq_q_count(iq, span_first_q(first), span_last_q(last), bounds) * live_q_density();
}

double estimated_seconds(const RangeCostModel& model, std::span<const uint64_t> iqs, uint64_t first, uint64_t last,
                         const DigitClass& bounds) {
  if (first > last) return 0;
  double seconds = model.seconds_per_range * static_cast<double>(last - first + 1);
  // The own iq of the model that the list holds: their pairs at their own cost, not the pieces'.
  std::vector<IqCost> own;
  for (const IqCost& c : model.own_iqs)
    if (std::binary_search(iqs.begin(), iqs.end(), c.iq)) own.push_back(c);
  for (const IqCost& c : own) seconds += c.seconds_per_pair * estimated_iq_pairs(c.iq, first, last, bounds);
  for (size_t i = 0; i < model.pieces.size(); ++i) {
    const uint64_t lo = std::max(first, model.pieces[i].first_range);
    const uint64_t hi = i + 1 < model.pieces.size() ? std::min(last, model.pieces[i + 1].first_range - 1) : last;
    if (lo > hi) continue;
    double others = estimated_pairs(iqs, lo, hi, bounds);
    for (const IqCost& c : own) others -= estimated_iq_pairs(c.iq, lo, hi, bounds);
    seconds += model.pieces[i].seconds_per_pair * std::max(0.0, others);
  }
  return seconds;
}
