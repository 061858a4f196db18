// The pairs of ranges, exact for a window and estimated per iq for a span, and the class cost model.
#include "search/range_cost.hpp"

#include <algorithm>
#include <vector>

namespace {

// The q of ranges first ... last: range 0 starts at 1, every range holds window_size q.
uint64_t span_first_q(uint64_t first) { return range_start(first); }
uint64_t span_last_q(uint64_t last) { return last * window_size + window_size - 1; }

// The 15-digit class, measured single-threaded on 25/12/2026 from 10:38 to 11:11 UTC, each
// benchmark a process of its own on one of five cores, the least of two sittings, as
// bench/class_cost.py prints it (doc/search-speed.md, "The cost of a class"): the cost per pair of
// each listed iq up to 400 over both halves of its q (BM_iq_cost) and its factor among the others,
// the pieces of all iq together (what a class without a model moves), and the cost per pair of the
// other iq from range 0 up (46 sample ranges, each 64 runs of whole q with all those iq; none from
// range 2,439,025 on, which only the own iq meet).
constexpr IqCost fifteen_digit_own_iqs[] = {
    {8, 1.141e-09, 1.253e-09}, {12, 9.917e-07, 1.131e-06}, {16, 7.754e-09, 7.534e-09},
    {18, 3.960e-08, 3.706e-08}, {20, 2.253e-06, 2.685e-06}, {32, 1.254e-07, 1.400e-07},
    {36, 1.224e-06, 1.400e-06}, {40, 2.802e-08, 2.745e-08}, {44, 3.815e-09, 3.421e-09},
    {48, 4.893e-07, 5.070e-07}, {50, 6.518e-10, 6.965e-10}, {52, 2.192e-09, 1.865e-09},
    {56, 2.278e-06, 2.427e-06}, {64, 3.095e-07, 3.312e-07}, {68, 1.064e-09, 8.600e-10},
    {70, 5.193e-06, 6.361e-06}, {72, 3.415e-08, 3.251e-08}, {76, 1.026e-09, 1.693e-09},
    {80, 1.238e-06, 1.378e-06}, {88, 2.233e-06, 2.551e-06}, {92, 1.599e-09, 9.564e-10},
    {100, 2.454e-06, 2.612e-06}, {104, 2.655e-06, 3.069e-06}, {108, 1.195e-06, 1.368e-06},
    {110, 1.423e-07, 1.638e-07}, {112, 8.703e-07, 9.673e-07}, {116, 1.202e-09, 6.816e-10},
    {128, 5.158e-07, 5.794e-07}, {130, 1.615e-08, 1.969e-08}, {136, 5.528e-07, 6.020e-07},
    {144, 1.076e-06, 1.160e-06}, {152, 2.946e-07, 3.288e-07}, {154, 1.281e-09, 9.675e-10},
    {156, 1.133e-06, 1.227e-06}, {160, 1.360e-06, 1.656e-06}, {162, 3.997e-08, 3.986e-08},
    {170, 2.697e-09, 2.742e-09}, {176, 1.438e-06, 1.618e-06}, {182, 1.296e-09, 1.389e-09},
    {184, 5.062e-08, 5.814e-08}, {190, 2.428e-09, 1.170e-09}, {192, 4.145e-07, 4.536e-07},
    {196, 7.064e-07, 7.620e-07}, {200, 6.755e-07, 7.902e-07}, {208, 1.541e-06, 1.755e-06},
    {220, 3.123e-06, 3.450e-06}, {228, 1.342e-06, 1.467e-06}, {230, 1.684e-09, 1.252e-09},
    {232, 1.320e-08, 1.383e-08}, {248, 8.683e-09, 1.010e-08}, {250, 1.321e-09, 1.799e-09},
    {256, 6.101e-07, 6.880e-07}, {260, 2.469e-06, 2.805e-06}, {272, 1.802e-06, 1.930e-06},
    {288, 2.975e-08, 2.945e-08}, {290, 1.095e-09, 1.407e-09}, {296, 7.162e-09, 9.217e-09},
    {300, 8.762e-07, 9.717e-07}, {304, 1.467e-06, 1.618e-06}, {310, 1.273e-09, 8.814e-10},
    {320, 1.226e-06, 1.454e-06}, {324, 1.215e-06, 1.437e-06}, {328, 4.615e-09, 5.142e-09},
    {336, 4.009e-07, 4.450e-07}, {340, 2.513e-06, 2.916e-06}, {344, 5.987e-09, 6.092e-09},
    {350, 5.435e-06, 6.434e-06}, {352, 1.588e-06, 1.881e-06}, {368, 1.817e-06, 1.784e-06},
    {370, 1.598e-09, 2.715e-09}, {372, 1.049e-06, 1.363e-06}, {376, 5.904e-09, 4.517e-09},
    {392, 2.903e-06, 3.310e-06}, {400, 1.848e-06, 2.108e-06},
};

constexpr CostPiece fifteen_digit_all_iq_pieces[] = {
    {0, 3.175e-06}, {2, 3.191e-06}, {5, 3.180e-06}, {10, 2.994e-06},
    {20, 2.849e-06}, {50, 2.832e-06}, {100, 2.826e-06}, {200, 2.697e-06},
    {500, 2.358e-06}, {1000, 2.120e-06}, {2000, 2.224e-06}, {5000, 2.320e-06},
    {10000, 2.170e-06}, {20000, 1.868e-06}, {50000, 1.667e-06}, {100000, 1.652e-06},
    {200000, 1.567e-06}, {500000, 1.351e-06}, {1000000, 1.232e-06}, {1300000, 1.164e-06},
    {1700000, 1.039e-06}, {2000000, 8.508e-07}, {2439024, 8.988e-07}, {2439025, 8.095e-07},
    {5000000, 8.945e-07}, {10000000, 6.741e-07}, {20000000, 5.972e-07}, {30000000, 6.955e-07},
    {40000000, 7.263e-07}, {49999999, 5.399e-07}, {50000001, 2.796e-07}, {55555554, 2.960e-07},
    {55555556, 3.507e-07}, {60000000, 3.532e-07}, {62499999, 4.262e-07}, {62500001, 5.397e-07},
    {70000000, 5.781e-07}, {80000000, 5.907e-07}, {83333332, 5.326e-07}, {83333334, 1.781e-09},
    {90000000, 1.870e-09}, {100000000, 1.852e-09}, {110000000, 1.584e-09}, {124000000, 1.073e-09},
    {124999999, 1.007e-09},
};

constexpr OwnIqFactor fifteen_digit_own_iq_factors[] = {
    {0, 0.748}, {1000000, 0.802}, {1300000, 0.912}, {1700000, 0.938},
    {2000000, 0.900}, {2439024, 0.920}, {2439025, 0.960}, {5000000, 0.957},
    {10000000, 0.939}, {20000000, 0.957}, {30000000, 0.964}, {40000000, 0.929},
    {49999999, 0.945}, {50000001, 0.988}, {55555554, 0.986}, {55555556, 0.944},
    {60000000, 0.940}, {62499999, 0.944}, {62500001, 0.948}, {70000000, 0.987},
    {80000000, 0.988}, {83333332, 1.107}, {83333334, 1.445}, {90000000, 1.497},
    {100000000, 1.460}, {110000000, 1.225}, {124000000, 0.821}, {124999999, 0.770},
};

constexpr CostPiece fifteen_digit_pieces[] = {
    {0, 3.175e-06}, {2, 3.191e-06}, {5, 3.180e-06}, {10, 2.994e-06},
    {20, 2.849e-06}, {50, 2.832e-06}, {100, 2.826e-06}, {200, 2.697e-06},
    {500, 2.358e-06}, {1000, 2.120e-06}, {2000, 2.224e-06}, {5000, 2.320e-06},
    {10000, 2.170e-06}, {20000, 1.868e-06}, {50000, 1.667e-06}, {100000, 1.652e-06},
    {200000, 1.618e-06}, {500000, 1.652e-06}, {1000000, 1.755e-06}, {1300000, 1.715e-06},
    {1700000, 1.408e-06}, {2000000, 5.794e-07}, {2439024, 2.624e-09}, {2439025, 0.000e+00},
};

// The same for the 16-digit class (47 sample ranges, its full list of 12,136,449 entries; 10:45 to
// 11:09 UTC, the least of two sittings).
constexpr IqCost sixteen_digit_own_iqs[] = {
    {8, 1.826e-09, 1.437e-09}, {10, 1.732e-09, 1.134e-09}, {12, 1.270e-06, 1.551e-06},
    {16, 9.767e-09, 1.235e-08}, {18, 3.659e-08, 3.545e-08}, {20, 3.565e-06, 3.765e-06},
    {32, 1.620e-07, 1.968e-07}, {36, 1.587e-06, 1.948e-06}, {40, 3.315e-08, 3.600e-08},
    {44, 3.742e-09, 5.152e-09}, {48, 6.152e-07, 7.397e-07}, {50, 1.145e-09, 1.161e-09},
    {52, 1.439e-09, 1.395e-09}, {56, 2.980e-06, 3.698e-06}, {64, 4.090e-07, 4.785e-07},
    {68, 3.310e-10, 8.001e-10}, {70, 6.958e-06, 8.315e-06}, {72, 3.503e-08, 3.511e-08},
    {76, 1.123e-09, 1.936e-09}, {80, 1.702e-06, 2.293e-06}, {88, 3.313e-06, 4.178e-06},
    {92, 8.771e-10, 8.669e-10}, {100, 3.469e-06, 3.769e-06}, {104, 3.751e-06, 4.585e-06},
    {108, 1.698e-06, 2.097e-06}, {110, 2.325e-07, 2.754e-07}, {112, 1.187e-06, 1.615e-06},
    {116, 1.031e-09, 3.635e-10}, {128, 7.709e-07, 9.304e-07}, {130, 2.478e-08, 3.483e-08},
    {136, 6.763e-07, 8.213e-07}, {144, 1.589e-06, 1.957e-06}, {152, 3.889e-07, 5.032e-07},
    {154, 1.904e-09, 1.918e-09}, {156, 1.368e-06, 1.711e-06}, {160, 1.937e-06, 2.363e-06},
    {162, 4.238e-08, 4.222e-08}, {170, 4.145e-09, 5.181e-09}, {176, 1.955e-06, 2.743e-06},
    {182, 4.746e-10, 1.602e-09}, {184, 6.801e-08, 8.289e-08}, {190, 1.952e-09, 2.370e-09},
    {192, 6.646e-07, 7.017e-07}, {196, 8.844e-07, 9.615e-07}, {200, 9.013e-07, 1.122e-06},
    {208, 1.958e-06, 2.528e-06}, {220, 3.445e-06, 4.794e-06}, {228, 1.665e-06, 2.018e-06},
    {230, 9.868e-10, 1.578e-09}, {232, 1.932e-08, 2.419e-08}, {238, 7.901e-10, 1.672e-09},
    {248, 1.266e-08, 1.619e-08}, {250, 1.758e-09, 3.504e-10}, {256, 7.687e-07, 9.181e-07},
    {260, 3.289e-06, 3.992e-06}, {272, 2.603e-06, 3.060e-06}, {288, 2.987e-08, 3.015e-08},
    {290, 1.106e-09, 6.324e-10}, {296, 8.839e-09, 1.189e-08}, {300, 1.169e-06, 1.403e-06},
    {304, 1.851e-06, 2.162e-06}, {310, 1.937e-09, 9.093e-10}, {320, 1.629e-06, 2.022e-06},
    {324, 1.588e-06, 2.261e-06}, {328, 7.294e-09, 9.858e-09}, {336, 5.539e-07, 6.693e-07},
    {340, 3.169e-06, 3.897e-06}, {344, 6.195e-09, 7.617e-09}, {350, 6.759e-06, 8.688e-06},
    {352, 1.938e-06, 2.599e-06}, {368, 1.680e-06, 2.207e-06}, {370, 1.658e-09, 1.497e-09},
    {372, 1.355e-06, 1.913e-06}, {376, 3.394e-09, 6.066e-09}, {392, 3.557e-06, 4.370e-06},
    {400, 2.554e-06, 3.236e-06},
};

constexpr OwnIqFactor sixteen_digit_own_iq_factors[] = {
    {0, 0.880}, {10000000, 0.917}, {20000000, 0.966}, {24390243, 1.034},
    {24390244, 1.012}, {50000000, 1.061}, {100000000, 1.059}, {200000000, 0.939},
    {300000000, 1.040}, {400000000, 1.085}, {499999999, 1.051}, {500000001, 1.035},
    {555555554, 1.055}, {555555556, 1.090}, {600000000, 1.053}, {624999999, 1.132},
    {625000001, 1.145}, {700000000, 1.022}, {800000000, 1.067}, {833333332, 0.633},
    {833333334, 0.408}, {900000000, 0.698}, {1000000000, 0.732}, {1100000000, 0.950},
    {1240000000, 1.249}, {1249999999, 1.328},
};

constexpr CostPiece sixteen_digit_pieces[] = {
    {0, 3.924e-06}, {1, 3.913e-06}, {2, 3.818e-06}, {5, 3.689e-06},
    {10, 3.811e-06}, {20, 3.843e-06}, {50, 3.574e-06}, {100, 3.521e-06},
    {200, 3.553e-06}, {500, 3.611e-06}, {1000, 3.522e-06}, {2000, 3.452e-06},
    {5000, 3.348e-06}, {10000, 3.169e-06}, {20000, 3.085e-06}, {50000, 2.859e-06},
    {100000, 2.747e-06}, {200000, 2.579e-06}, {500000, 2.341e-06}, {1000000, 2.239e-06},
    {2000000, 2.193e-06}, {5000000, 2.510e-06}, {10000000, 2.306e-06}, {20000000, 8.753e-07},
    {24390243, 9.433e-10}, {24390244, 0.000e+00},
};

// The 10-digit class's range 0 in ten slices of equal pairs, each run whole on one thread
// (median of six runs, 5 at a time on cores of their own): its time over the mean of the ten.
constexpr QCost ten_digit_q_costs[] = {
    {0, 1.24},      {13500, 1.17},  {45400, 1.12},  {94100, 1.05},  {161200, 1.03},
    {247800, 0.94}, {355700, 0.89}, {484700, 0.87}, {635000, 0.86}, {805800, 0.83},
};

// The 15-digit class's range 0 by single blocks of 100 q (blocks 3, 10, 30, 100, 300, 1000, 3000
// and 9999, each run alone on one thread, the least of two or four runs): its time over its
// share of the range by pairs, each from the geometric middle between its q and the one before.
constexpr QCost fifteen_digit_q_costs[] = {
    {0, 1.44}, {5500, 1.08}, {17400, 1.05}, {54800, 0.98}, {173000, 1.01}, {548000, 0.93},
};

// The same for the 10-digit class (35 sample ranges, every one of ranges 0 ... 10, its full list
// of 268,676 entries; 10:50 to 11:19 UTC, the least of four sittings).
constexpr IqCost ten_digit_own_iqs[] = {
    {8, 6.663e-10, 9.362e-10}, {12, 3.703e-07, 4.743e-07}, {16, 4.839e-09, 4.544e-09},
    {18, 5.573e-08, 5.223e-08}, {20, 7.776e-07, 9.423e-07}, {32, 4.842e-08, 5.434e-08},
    {36, 5.701e-07, 6.859e-07}, {40, 4.173e-08, 3.820e-08}, {44, 2.371e-09, 1.608e-09},
    {48, 2.227e-07, 2.749e-07}, {52, 1.146e-09, 8.290e-10}, {56, 7.465e-07, 9.551e-07},
    {64, 1.056e-07, 1.263e-07}, {70, 1.955e-06, 2.213e-06}, {72, 3.997e-08, 3.597e-08},
    {80, 5.295e-07, 6.177e-07}, {88, 7.945e-07, 9.267e-07}, {100, 9.425e-07, 1.092e-06},
    {104, 9.794e-07, 1.260e-06}, {108, 5.151e-07, 5.967e-07}, {110, 5.728e-08, 6.197e-08},
    {112, 3.185e-07, 3.896e-07}, {128, 2.050e-07, 2.520e-07}, {130, 3.510e-09, 4.758e-09},
    {136, 1.638e-07, 2.088e-07}, {144, 5.560e-07, 5.841e-07}, {152, 9.540e-08, 1.164e-07},
    {156, 4.075e-07, 4.718e-07}, {160, 6.888e-07, 7.312e-07}, {162, 4.074e-08, 3.914e-08},
    {170, 1.197e-09, 1.971e-09}, {176, 5.148e-07, 6.364e-07}, {184, 1.809e-08, 1.868e-08},
    {190, 5.807e-10, 8.769e-10}, {192, 2.122e-07, 2.453e-07}, {196, 3.567e-07, 4.105e-07},
    {200, 4.792e-07, 4.660e-07}, {208, 7.342e-07, 6.852e-07}, {220, 8.621e-07, 1.012e-06},
    {228, 4.958e-07, 5.759e-07}, {230, 5.558e-10, 1.134e-09}, {232, 1.806e-09, 4.015e-09},
    {248, 1.503e-09, 2.469e-09}, {256, 2.314e-07, 2.773e-07}, {260, 8.903e-07, 1.039e-06},
    {272, 6.122e-07, 7.563e-07}, {288, 3.585e-08, 3.455e-08}, {296, 2.420e-09, 7.965e-10},
    {300, 3.887e-07, 4.498e-07}, {304, 4.448e-07, 5.644e-07}, {320, 5.397e-07, 6.451e-07},
    {324, 5.101e-07, 5.932e-07}, {328, 7.073e-10, 1.039e-09}, {336, 2.040e-07, 2.291e-07},
    {340, 8.870e-07, 1.025e-06}, {344, 5.314e-10, 1.515e-09}, {350, 1.728e-06, 2.146e-06},
    {352, 5.518e-07, 6.852e-07}, {368, 4.496e-07, 5.274e-07}, {372, 4.018e-07, 4.742e-07},
    {376, 4.932e-10, 1.588e-09}, {392, 1.067e-06, 1.296e-06}, {400, 8.475e-07, 9.917e-07},
};

constexpr OwnIqFactor ten_digit_own_iq_factors[] = {
    {0, 0.994}, {9, 1.141}, {10, 1.156}, {20, 1.000},
    {24, 0.988}, {25, 0.973}, {50, 0.955}, {100, 0.962},
    {200, 0.986}, {300, 1.003}, {400, 1.004}, {499, 0.995},
    {501, 0.982}, {555, 0.964}, {556, 0.953}, {624, 0.948},
    {626, 0.973}, {700, 0.941}, {800, 0.882}, {832, 0.874},
    {834, 2.274}, {1240, 0.869},
};

constexpr CostPiece ten_digit_pieces[] = {
    {0, 7.375e-07}, {1, 6.664e-07}, {2, 6.468e-07}, {3, 6.199e-07},
    {4, 6.096e-07}, {5, 6.291e-07}, {6, 6.647e-07}, {7, 6.808e-07},
    {8, 6.781e-07}, {9, 6.900e-07}, {10, 6.390e-07}, {20, 7.894e-07},
    {24, 9.970e-07}, {25, 0.000e+00},
};

// The same for the 17-digit class (50 sample ranges of 2,000,000 pairs each; a first model,
// checked on 25/12/2026 at 11:41 UTC against 13 whole ranges, every one within 13 %).
constexpr IqCost seventeen_digit_own_iqs[] = {
    {8, 7.998e-10, 3.804e-10}, {10, 1.962e-09, 1.279e-09}, {12, 2.414e-06, 2.396e-06},
    {16, 2.066e-08, 2.246e-08}, {18, 3.678e-08, 3.820e-08}, {20, 4.603e-06, 5.801e-06},
    {32, 2.379e-07, 2.915e-07}, {36, 2.464e-06, 3.234e-06}, {40, 3.062e-08, 2.684e-08},
    {44, 5.469e-09, 4.842e-09}, {48, 9.108e-07, 1.101e-06}, {50, 7.793e-10, 1.335e-09},
    {52, 1.094e-09, 1.159e-09}, {56, 4.867e-06, 6.061e-06}, {64, 5.065e-07, 6.298e-07},
    {68, 8.726e-10, 9.277e-10}, {70, 1.052e-05, 1.245e-05}, {72, 6.678e-08, 7.203e-08},
    {76, 1.493e-09, 2.922e-10}, {80, 2.445e-06, 2.762e-06}, {88, 5.607e-06, 7.480e-06},
    {92, 7.372e-10, 1.473e-09}, {100, 4.983e-06, 5.745e-06}, {104, 6.199e-06, 7.909e-06},
    {108, 2.662e-06, 3.777e-06}, {110, 2.846e-07, 3.430e-07}, {112, 1.853e-06, 2.414e-06},
    {116, 1.261e-09, 1.042e-09}, {124, 7.920e-10, 1.281e-09}, {128, 1.065e-06, 1.256e-06},
    {130, 3.689e-08, 4.969e-08}, {136, 9.972e-07, 1.358e-06}, {144, 1.951e-06, 2.377e-06},
    {152, 5.553e-07, 7.261e-07}, {154, 3.091e-09, 1.963e-10}, {156, 1.954e-06, 2.499e-06},
    {160, 2.778e-06, 3.349e-06}, {162, 4.056e-08, 4.257e-08}, {170, 3.848e-09, 5.688e-09},
    {176, 2.563e-06, 3.284e-06}, {182, 6.725e-10, 7.032e-10}, {184, 1.001e-07, 1.252e-07},
    {190, 2.482e-09, 1.649e-09}, {192, 7.582e-07, 9.400e-07}, {196, 1.132e-06, 1.315e-06},
    {200, 1.185e-06, 1.359e-06}, {208, 2.684e-06, 3.920e-06}, {220, 4.771e-06, 6.102e-06},
    {228, 2.496e-06, 2.988e-06}, {230, 3.913e-10, 1.812e-09}, {232, 2.822e-08, 3.845e-08},
    {238, 2.184e-10, 7.323e-10}, {248, 2.268e-08, 2.341e-08}, {250, 1.214e-09, 2.709e-10},
    {256, 1.071e-06, 1.355e-06}, {260, 4.757e-06, 5.852e-06}, {272, 3.954e-06, 3.996e-06},
    {288, 3.103e-08, 3.149e-08}, {290, 8.221e-10, 9.993e-10}, {296, 1.353e-08, 2.019e-08},
    {300, 1.664e-06, 1.976e-06}, {304, 2.619e-06, 3.573e-06}, {310, 6.941e-10, 3.864e-09},
    {320, 2.377e-06, 2.949e-06}, {324, 2.319e-06, 2.801e-06}, {328, 8.701e-09, 1.299e-08},
    {336, 8.934e-07, 8.647e-07}, {340, 5.244e-06, 7.928e-06}, {344, 9.017e-09, 1.099e-08},
    {350, 1.073e-05, 1.325e-05}, {352, 2.949e-06, 3.782e-06}, {368, 2.925e-06, 3.263e-06},
    {370, 8.659e-10, 4.436e-10}, {372, 2.252e-06, 2.727e-06}, {376, 6.728e-09, 9.522e-09},
    {392, 7.242e-06, 7.609e-06}, {400, 3.649e-06, 4.646e-06},
};

constexpr OwnIqFactor seventeen_digit_own_iq_factors[] = {
    {0, 0.609}, {100000000, 0.827}, {200000000, 1.074}, {243902439, 1.115},
    {243902440, 1.055}, {500000000, 0.991}, {1000000000, 1.051}, {2000000000, 1.039},
    {3000000000, 0.946}, {4000000000, 1.024}, {4999999999, 1.023}, {5000000001, 0.952},
    {5555555554, 0.986}, {5555555556, 0.973}, {6000000000, 0.954}, {6249999999, 0.962},
    {6250000001, 0.985}, {7000000000, 1.125}, {8000000000, 1.164}, {8333333332, 1.072},
    {8333333334, 2.126}, {10000000000, 3.810},
};

constexpr CostPiece seventeen_digit_pieces[] = {
    {0, 5.744e-06}, {1, 5.396e-06}, {2, 5.462e-06}, {5, 6.161e-06},
    {10, 6.305e-06}, {20, 5.477e-06}, {50, 5.559e-06}, {100, 5.976e-06},
    {200, 6.086e-06}, {500, 6.101e-06}, {1000, 5.852e-06}, {2000, 5.552e-06},
    {5000, 5.239e-06}, {10000, 4.859e-06}, {20000, 5.133e-06}, {50000, 4.827e-06},
    {100000, 4.100e-06}, {200000, 4.088e-06}, {500000, 4.144e-06}, {1000000, 3.926e-06},
    {2000000, 3.689e-06}, {5000000, 3.451e-06}, {10000000, 3.531e-06}, {20000000, 3.578e-06},
    {50000000, 3.702e-06}, {100000000, 3.292e-06}, {200000000, 1.296e-06}, {243902439, 1.334e-09},
    {243902440, 0.000e+00},
};

}  // namespace

const RangeCostModel fifteen_digit_cost = {.pieces = fifteen_digit_pieces, .seconds_per_range = 0.0148, .own_iqs = fifteen_digit_own_iqs, .own_iq_factors = fifteen_digit_own_iq_factors, .all_iq_pieces = fifteen_digit_all_iq_pieces, .q_costs = fifteen_digit_q_costs};
const RangeCostModel sixteen_digit_cost = {.pieces = sixteen_digit_pieces, .seconds_per_range = 0.0193, .own_iqs = sixteen_digit_own_iqs, .own_iq_factors = sixteen_digit_own_iq_factors};
const RangeCostModel ten_digit_cost = {.pieces = ten_digit_pieces, .seconds_per_range = 0.0096, .own_iqs = ten_digit_own_iqs, .own_iq_factors = ten_digit_own_iq_factors, .q_costs = ten_digit_q_costs};

const RangeCostModel seventeen_digit_cost = {.pieces = seventeen_digit_pieces, .seconds_per_range = 0.0351, .own_iqs = seventeen_digit_own_iqs, .own_iq_factors = seventeen_digit_own_iq_factors};

const RangeCostModel* class_cost_model(int32_t digits) {
  if (digits == 15) return &fifteen_digit_cost;
  if (digits == 16) return &sixteen_digit_cost;
  if (digits == 10) return &ten_digit_cost;
  if (digits == 17) return &seventeen_digit_cost;
  return nullptr;
}

double q_cost_at(std::span<const QCost> q_costs, uint64_t q) {
  const auto after = std::upper_bound(q_costs.begin(), q_costs.end(), q,
                                      [](uint64_t v, const QCost& c) { return v < c.q_from; });
  return after == q_costs.begin() ? 1.0 : std::prev(after)->relative;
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
  // The own iq's cost, factor by factor (one factor of 1 without any).
  const OwnIqFactor one[] = {{0, 1.0}};
  const std::span<const OwnIqFactor> factors = model.own_iq_factors.empty() ? std::span<const OwnIqFactor>(one)
                                                                              : model.own_iq_factors;
  for (size_t i = 0; i < factors.size(); ++i) {
    const uint64_t lo = std::max(first, factors[i].first_range);
    const uint64_t hi = i + 1 < factors.size() ? std::min(last, factors[i + 1].first_range - 1) : last;
    if (lo > hi) continue;
    for (const IqCost& c : own) seconds += factors[i].factor * own_iq_seconds(c, lo, hi, bounds);
  }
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
