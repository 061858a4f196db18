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
    {8, 7.270e-10, 7.314e-10}, {12, 1.146e-06, 1.500e-06}, {16, 1.059e-08, 1.142e-08},
    {18, 6.301e-08, 6.260e-08}, {20, 3.369e-06, 3.940e-06}, {32, 1.972e-07, 2.267e-07},
    {36, 1.991e-06, 1.818e-06}, {40, 3.199e-08, 3.256e-08}, {44, 4.188e-09, 3.896e-09},
    {48, 6.002e-07, 7.540e-07}, {50, 4.106e-09, 6.239e-09}, {52, 5.550e-09, 5.606e-09},
    {56, 3.162e-06, 3.305e-06}, {64, 3.413e-07, 3.871e-07}, {68, 1.032e-09, 1.371e-09},
    {70, 7.337e-06, 8.665e-06}, {72, 5.650e-08, 6.033e-08}, {76, 1.863e-09, 1.663e-09},
    {80, 1.734e-06, 2.114e-06}, {88, 3.578e-06, 4.049e-06}, {92, 1.649e-09, 2.082e-09},
    {100, 3.547e-06, 4.053e-06}, {104, 3.977e-06, 4.312e-06}, {108, 1.772e-06, 1.904e-06},
    {110, 2.006e-07, 2.618e-07}, {112, 1.225e-06, 1.348e-06}, {116, 1.789e-09, 1.030e-09},
    {128, 7.528e-07, 8.116e-07}, {130, 2.262e-08, 2.712e-08}, {136, 6.479e-07, 7.357e-07},
    {144, 1.294e-06, 1.533e-06}, {152, 3.714e-07, 4.139e-07}, {154, 1.417e-09, 1.638e-09},
    {156, 1.340e-06, 1.481e-06}, {160, 1.913e-06, 2.176e-06}, {162, 5.343e-08, 5.279e-08},
    {170, 3.443e-09, 3.070e-09}, {176, 1.878e-06, 2.116e-06}, {182, 8.479e-10, 1.228e-09},
    {184, 6.369e-08, 7.341e-08}, {190, 1.940e-09, 1.628e-09}, {192, 5.702e-07, 6.333e-07},
    {196, 8.807e-07, 9.949e-07}, {200, 9.192e-07, 1.053e-06}, {208, 1.881e-06, 2.315e-06},
    {220, 3.264e-06, 3.665e-06}, {228, 1.672e-06, 1.865e-06}, {230, 9.797e-10, 1.051e-09},
    {232, 1.670e-08, 1.739e-08}, {248, 1.113e-08, 1.230e-08}, {250, 9.355e-10, 9.664e-10},
    {256, 9.239e-07, 9.443e-07}, {260, 3.213e-06, 3.591e-06}, {272, 2.222e-06, 3.002e-06},
    {288, 6.977e-08, 6.545e-08}, {290, 2.898e-09, 2.549e-09}, {296, 9.768e-09, 1.178e-08},
    {300, 1.433e-06, 1.531e-06}, {304, 1.935e-06, 2.283e-06}, {310, 1.512e-09, 2.919e-09},
    {320, 1.782e-06, 1.882e-06}, {324, 1.585e-06, 1.798e-06}, {328, 5.261e-09, 6.589e-09},
    {336, 5.002e-07, 5.483e-07}, {340, 3.290e-06, 3.759e-06}, {344, 6.567e-09, 6.719e-09},
    {350, 7.676e-06, 9.127e-06}, {352, 2.065e-06, 2.294e-06}, {368, 1.739e-06, 1.990e-06},
    {370, 1.809e-09, 8.207e-10}, {372, 1.356e-06, 1.572e-06}, {376, 6.907e-09, 5.520e-09},
    {392, 3.902e-06, 4.506e-06}, {400, 2.746e-06, 3.089e-06},
};

constexpr CostPiece fifteen_digit_all_iq_pieces[] = {
    {0, 3.734e-06}, {1, 3.646e-06}, {2, 3.373e-06}, {5, 3.221e-06},
    {10, 3.113e-06}, {20, 2.950e-06}, {50, 2.866e-06}, {100, 2.816e-06},
    {200, 2.765e-06}, {500, 2.706e-06}, {1000, 2.594e-06}, {2000, 2.579e-06},
    {5000, 2.534e-06}, {10000, 2.391e-06}, {20000, 2.130e-06}, {50000, 1.835e-06},
    {100000, 1.995e-06}, {200000, 2.068e-06}, {500000, 1.739e-06}, {1000000, 1.472e-06},
    {2000000, 1.266e-06}, {2439024, 1.316e-06}, {2439025, 1.156e-06}, {5000000, 1.343e-06},
    {10000000, 1.002e-06}, {20000000, 8.508e-07}, {30000000, 1.009e-06}, {40000000, 1.098e-06},
    {49999999, 7.889e-07}, {50000001, 3.659e-07}, {55555554, 3.907e-07}, {55555556, 4.828e-07},
    {60000000, 4.938e-07}, {62499999, 5.949e-07}, {62500001, 7.584e-07}, {70000000, 7.998e-07},
    {80000000, 8.313e-07}, {83333332, 6.715e-07}, {83333334, 7.306e-10}, {90000000, 7.313e-10},
    {100000000, 7.321e-10}, {110000000, 7.330e-10}, {124000000, 7.336e-10}, {124999999, 7.337e-10},
};

constexpr CostPiece fifteen_digit_pieces[] = {
    {0, 3.734e-06}, {1, 3.646e-06}, {2, 3.373e-06}, {5, 3.221e-06},
    {10, 3.113e-06}, {20, 2.950e-06}, {50, 2.866e-06}, {100, 2.816e-06},
    {200, 2.765e-06}, {500, 2.706e-06}, {1000, 2.594e-06}, {2000, 2.579e-06},
    {5000, 2.534e-06}, {10000, 2.391e-06}, {20000, 2.130e-06}, {50000, 1.835e-06},
    {100000, 1.995e-06}, {200000, 2.111e-06}, {500000, 1.995e-06}, {1000000, 1.806e-06},
    {2000000, 8.004e-07}, {2439024, 9.477e-10}, {2439025, 0.000e+00},
};

// The same for the 16-digit class (45 sample ranges, its full list of 12,136,449 entries).
constexpr IqCost sixteen_digit_own_iqs[] = {
    {8, 1.233e-09, 1.022e-09}, {10, 9.618e-10, 1.024e-09}, {12, 1.601e-06, 1.962e-06},
    {16, 1.195e-08, 1.658e-08}, {18, 4.993e-08, 6.557e-08}, {20, 3.792e-06, 4.879e-06},
    {32, 2.059e-07, 2.413e-07}, {36, 2.070e-06, 2.432e-06}, {40, 3.133e-08, 3.155e-08},
    {44, 5.063e-09, 7.073e-09}, {48, 7.551e-07, 9.050e-07}, {50, 2.647e-09, 1.954e-09},
    {52, 1.321e-09, 1.455e-09}, {56, 3.774e-06, 5.623e-06}, {64, 4.369e-07, 5.657e-07},
    {68, 3.818e-09, 1.857e-09}, {70, 9.066e-06, 1.190e-05}, {72, 7.441e-08, 7.099e-08},
    {76, 2.073e-09, 1.938e-09}, {80, 2.777e-06, 3.391e-06}, {88, 4.163e-06, 4.857e-06},
    {92, 2.749e-09, 2.448e-09}, {100, 4.026e-06, 5.127e-06}, {104, 6.170e-06, 7.559e-06},
    {108, 2.748e-06, 2.646e-06}, {110, 3.275e-07, 3.925e-07}, {112, 1.707e-06, 2.019e-06},
    {116, 3.435e-09, 7.039e-10}, {128, 9.362e-07, 1.112e-06}, {130, 3.878e-08, 4.404e-08},
    {136, 9.209e-07, 1.135e-06}, {144, 1.821e-06, 2.471e-06}, {152, 4.792e-07, 5.892e-07},
    {154, 2.099e-09, 9.968e-10}, {156, 1.879e-06, 2.468e-06}, {160, 2.383e-06, 3.035e-06},
    {162, 5.841e-08, 5.246e-08}, {170, 3.953e-09, 6.288e-09}, {176, 2.435e-06, 2.971e-06},
    {182, 1.420e-09, 8.306e-10}, {184, 8.736e-08, 1.015e-07}, {190, 2.894e-09, 2.960e-09},
    {192, 7.458e-07, 8.862e-07}, {196, 1.044e-06, 1.223e-06}, {200, 1.132e-06, 1.310e-06},
    {208, 2.517e-06, 3.078e-06}, {220, 4.385e-06, 5.637e-06}, {228, 2.146e-06, 3.220e-06},
    {230, 2.233e-09, 4.038e-09}, {232, 2.878e-08, 3.637e-08}, {238, 2.964e-09, 4.456e-09},
    {248, 1.760e-08, 2.726e-08}, {250, 2.511e-09, 2.232e-09}, {256, 1.252e-06, 1.509e-06},
    {260, 4.618e-06, 5.862e-06}, {272, 3.703e-06, 4.463e-06}, {288, 3.491e-08, 3.474e-08},
    {290, 1.674e-09, 1.289e-09}, {296, 9.515e-09, 1.244e-08}, {300, 1.924e-06, 2.300e-06},
    {304, 2.347e-06, 2.864e-06}, {310, 1.219e-10, 1.329e-09}, {320, 2.583e-06, 3.045e-06},
    {324, 2.699e-06, 3.024e-06}, {328, 9.467e-09, 1.305e-08}, {336, 6.199e-07, 7.573e-07},
    {340, 4.294e-06, 5.481e-06}, {344, 7.891e-09, 9.797e-09}, {350, 9.247e-06, 1.125e-05},
    {352, 2.578e-06, 3.101e-06}, {368, 2.234e-06, 2.669e-06}, {370, 1.059e-09, 1.453e-09},
    {372, 1.810e-06, 2.236e-06}, {376, 5.239e-09, 8.271e-09}, {392, 5.066e-06, 6.425e-06},
    {400, 3.140e-06, 3.922e-06},
};

constexpr CostPiece sixteen_digit_pieces[] = {
    {0, 5.475e-06}, {1, 5.399e-06}, {2, 5.343e-06}, {5, 4.706e-06},
    {10, 4.704e-06}, {20, 4.578e-06}, {50, 4.210e-06}, {100, 4.146e-06},
    {200, 3.825e-06}, {500, 3.720e-06}, {1000, 3.669e-06}, {2000, 3.700e-06},
    {5000, 3.465e-06}, {10000, 3.246e-06}, {20000, 3.190e-06}, {50000, 3.238e-06},
    {100000, 3.079e-06}, {200000, 2.690e-06}, {500000, 2.524e-06}, {1000000, 2.484e-06},
    {2000000, 2.489e-06}, {5000000, 2.671e-06}, {10000000, 2.530e-06}, {20000000, 1.099e-06},
    {24390243, 1.995e-09}, {24390244, 0.000e+00},
};

// The same for the 10-digit class (33 sample ranges, every one of ranges 0 ... 10, its full list
// of 268,676 entries).
constexpr IqCost ten_digit_own_iqs[] = {
    {8, 1.171e-09, 7.485e-10}, {12, 4.341e-07, 4.977e-07}, {16, 3.614e-09, 4.349e-09},
    {18, 4.161e-08, 4.063e-08}, {20, 9.076e-07, 1.084e-06}, {32, 5.575e-08, 6.413e-08},
    {36, 6.051e-07, 6.984e-07}, {40, 2.842e-08, 2.838e-08}, {44, 1.493e-09, 1.259e-09},
    {48, 2.683e-07, 3.056e-07}, {52, 1.035e-09, 1.176e-09}, {56, 8.854e-07, 1.076e-06},
    {64, 1.214e-07, 1.466e-07}, {70, 2.028e-06, 2.522e-06}, {72, 3.795e-08, 3.714e-08},
    {80, 6.143e-07, 7.546e-07}, {88, 9.282e-07, 1.066e-06}, {100, 1.066e-06, 1.221e-06},
    {104, 1.198e-06, 1.370e-06}, {108, 6.004e-07, 6.860e-07}, {110, 6.800e-08, 7.403e-08},
    {112, 3.806e-07, 4.546e-07}, {128, 2.508e-07, 2.987e-07}, {130, 3.042e-09, 4.133e-09},
    {136, 1.963e-07, 2.399e-07}, {144, 5.692e-07, 6.637e-07}, {152, 1.209e-07, 1.421e-07},
    {156, 4.945e-07, 5.650e-07}, {160, 7.522e-07, 8.591e-07}, {162, 4.300e-08, 4.239e-08},
    {170, 9.127e-10, 1.774e-09}, {176, 6.175e-07, 7.496e-07}, {184, 1.997e-08, 2.034e-08},
    {190, 6.534e-10, 1.265e-09}, {192, 2.638e-07, 2.998e-07}, {196, 4.124e-07, 4.873e-07},
    {200, 4.626e-07, 5.404e-07}, {208, 6.139e-07, 7.300e-07}, {220, 1.012e-06, 1.226e-06},
    {228, 6.005e-07, 6.701e-07}, {230, 5.174e-10, 5.556e-10}, {232, 2.286e-09, 3.583e-09},
    {248, 1.972e-09, 1.405e-09}, {256, 2.354e-07, 2.798e-07}, {260, 9.877e-07, 1.169e-06},
    {272, 7.002e-07, 8.426e-07}, {288, 3.211e-08, 3.162e-08}, {296, 7.323e-10, 1.436e-09},
    {300, 4.239e-07, 4.776e-07}, {304, 5.265e-07, 6.274e-07}, {320, 6.104e-07, 6.992e-07},
    {324, 5.696e-07, 6.594e-07}, {328, 5.048e-10, 1.295e-09}, {336, 2.064e-07, 2.350e-07},
    {340, 9.655e-07, 1.150e-06}, {344, 1.178e-09, 4.726e-10}, {350, 1.880e-06, 2.358e-06},
    {352, 6.361e-07, 7.820e-07}, {368, 4.858e-07, 6.713e-07}, {372, 4.488e-07, 5.224e-07},
    {376, 4.568e-10, 1.216e-09}, {392, 1.193e-06, 1.426e-06}, {400, 9.346e-07, 1.083e-06},
};

constexpr CostPiece ten_digit_pieces[] = {
    {0, 7.797e-07}, {1, 7.821e-07}, {2, 8.053e-07}, {3, 7.591e-07},
    {4, 7.158e-07}, {5, 7.101e-07}, {6, 7.258e-07}, {7, 7.413e-07},
    {8, 7.533e-07}, {9, 7.715e-07}, {10, 6.842e-07}, {20, 7.917e-07},
    {24, 1.000e-06}, {25, 0.000e+00},
};

}  // namespace

const RangeCostModel fifteen_digit_cost = {.pieces = fifteen_digit_pieces, .seconds_per_range = 0.0140, .own_iqs = fifteen_digit_own_iqs, .all_iq_pieces = fifteen_digit_all_iq_pieces};
const RangeCostModel sixteen_digit_cost = {.pieces = sixteen_digit_pieces, .seconds_per_range = 0.0179, .own_iqs = sixteen_digit_own_iqs};
const RangeCostModel ten_digit_cost = {.pieces = ten_digit_pieces, .seconds_per_range = 0.0081, .own_iqs = ten_digit_own_iqs};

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

namespace {

// The seconds of the pairs of own iq c with the q of ranges first ... last: its pairs there times
// its cost per pair at their middle q, on the line through its halves' means.
double own_iq_seconds(const IqCost& c, uint64_t first, uint64_t last, const DigitClass& bounds) {
  const double lowest = static_cast<double>(bounds.n_floor / c.iq + 1), highest = static_cast<double>(bounds.n_ceiling / c.iq);
  const double lo = std::max(static_cast<double>(span_first_q(first)), lowest);
  const double hi = std::min(static_cast<double>(span_last_q(last)), highest);
  if (hi < lo) return 0;
  const double at = ((lo + hi) / 2 - lowest) / (highest - lowest);  // 0 ... 1 along its q
  const double per_pair = c.first_half + (c.second_half - c.first_half) * (at - 0.25) / 0.5;
  return std::max(0.0, per_pair) * estimated_iq_pairs(c.iq, first, last, bounds);
}

}  // namespace

double estimated_seconds(const RangeCostModel& model, std::span<const uint64_t> iqs, uint64_t first, uint64_t last,
                         const DigitClass& bounds) {
  if (first > last) return 0;
  double seconds = model.seconds_per_range * static_cast<double>(last - first + 1);
  // The own iq of the model that the list holds: their pairs at their own cost, not the pieces'.
  std::vector<IqCost> own;
  for (const IqCost& c : model.own_iqs)
    if (std::binary_search(iqs.begin(), iqs.end(), c.iq)) own.push_back(c);
  for (const IqCost& c : own) seconds += own_iq_seconds(c, first, last, bounds);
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
