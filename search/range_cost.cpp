// The pairs of ranges, exact for a window and estimated per iq for a span, and the class cost model.
#include "search/range_cost.hpp"

#include <algorithm>
#include <vector>

namespace {

// The q of ranges first ... last: range 0 starts at 1, every range holds window_size q.
uint64_t span_first_q(uint64_t first) { return range_start(first); }
uint64_t span_last_q(uint64_t last) { return last * window_size + window_size - 1; }

// The 15-digit class, measured single-threaded on 25/12/2026 from 08:30 UTC on an idle machine, as
// bench/class_cost.py prints it (doc/search-speed.md, "The cost of a class"): the cost per pair of
// each listed iq up to 400 over both halves of its q (BM_iq_cost), the pieces of all iq together
// (what a class without a model moves), and the cost per pair of the other iq from range 0 up (44
// sample ranges of whole q with all those iq; none from range 2,439,025 on, which only the own iq
// meet).
constexpr IqCost fifteen_digit_own_iqs[] = {
    {8, 1.141e-09, 1.253e-09}, {12, 1.002e-06, 1.281e-06}, {16, 7.653e-09, 7.789e-09},
    {18, 4.991e-08, 5.003e-08}, {20, 2.253e-06, 2.685e-06}, {32, 1.154e-07, 1.520e-07},
    {36, 1.549e-06, 1.738e-06}, {40, 4.959e-08, 5.033e-08}, {44, 3.815e-09, 3.421e-09},
    {48, 4.893e-07, 5.070e-07}, {50, 1.089e-09, 1.441e-09}, {52, 2.678e-09, 1.778e-09},
    {56, 2.278e-06, 2.427e-06}, {64, 3.095e-07, 3.312e-07}, {68, 2.466e-09, 1.550e-09},
    {70, 5.193e-06, 6.361e-06}, {72, 3.415e-08, 3.251e-08}, {76, 1.840e-09, 1.679e-09},
    {80, 1.238e-06, 1.378e-06}, {88, 2.233e-06, 2.551e-06}, {92, 1.599e-09, 9.564e-10},
    {100, 2.454e-06, 2.612e-06}, {104, 2.655e-06, 3.069e-06}, {108, 1.195e-06, 1.368e-06},
    {110, 1.423e-07, 1.638e-07}, {112, 8.703e-07, 9.673e-07}, {116, 1.281e-09, 1.879e-09},
    {128, 5.158e-07, 5.794e-07}, {130, 1.615e-08, 1.969e-08}, {136, 7.177e-07, 6.014e-07},
    {144, 1.436e-06, 1.542e-06}, {152, 2.946e-07, 3.288e-07}, {154, 2.250e-09, 1.130e-09},
    {156, 1.133e-06, 1.227e-06}, {160, 1.360e-06, 1.656e-06}, {162, 4.437e-08, 4.850e-08},
    {170, 2.697e-09, 2.742e-09}, {176, 1.501e-06, 1.671e-06}, {182, 3.445e-09, 1.921e-09},
    {184, 5.334e-08, 6.256e-08}, {190, 2.428e-09, 1.170e-09}, {192, 4.145e-07, 4.536e-07},
    {196, 7.064e-07, 7.620e-07}, {200, 6.755e-07, 7.902e-07}, {208, 1.447e-06, 1.853e-06},
    {220, 3.340e-06, 3.362e-06}, {228, 1.342e-06, 1.467e-06}, {230, 1.684e-09, 1.252e-09},
    {232, 1.306e-08, 1.452e-08}, {248, 8.683e-09, 1.010e-08}, {250, 2.862e-09, 1.378e-09},
    {256, 6.101e-07, 6.880e-07}, {260, 2.550e-06, 3.203e-06}, {272, 1.802e-06, 1.930e-06},
    {288, 2.975e-08, 2.945e-08}, {290, 1.095e-09, 1.407e-09}, {296, 8.603e-09, 1.017e-08},
    {300, 9.082e-07, 9.749e-07}, {304, 1.465e-06, 2.047e-06}, {310, 1.273e-09, 8.814e-10},
    {320, 1.226e-06, 1.454e-06}, {324, 1.215e-06, 1.437e-06}, {328, 4.845e-09, 5.032e-09},
    {336, 4.875e-07, 4.396e-07}, {340, 2.513e-06, 2.916e-06}, {344, 5.987e-09, 6.092e-09},
    {350, 6.092e-06, 7.936e-06}, {352, 1.805e-06, 2.016e-06}, {368, 1.817e-06, 1.784e-06},
    {370, 2.705e-09, 2.024e-09}, {372, 1.087e-06, 1.471e-06}, {376, 5.904e-09, 4.517e-09},
    {392, 2.964e-06, 4.045e-06}, {400, 2.028e-06, 2.271e-06},
};

constexpr CostPiece fifteen_digit_all_iq_pieces[] = {
    {0, 3.666e-06}, {1, 3.529e-06}, {2, 3.448e-06}, {5, 3.512e-06},
    {10, 3.253e-06}, {20, 2.979e-06}, {50, 2.929e-06}, {100, 2.826e-06},
    {200, 2.762e-06}, {500, 2.423e-06}, {1000, 2.120e-06}, {2000, 2.224e-06},
    {5000, 2.320e-06}, {10000, 2.170e-06}, {20000, 1.868e-06}, {50000, 1.667e-06},
    {100000, 1.652e-06}, {200000, 1.613e-06}, {500000, 1.385e-06}, {1000000, 1.030e-06},
    {2000000, 8.508e-07}, {2439024, 8.988e-07}, {2439025, 8.036e-07}, {5000000, 8.918e-07},
    {10000000, 6.672e-07}, {20000000, 6.305e-07}, {30000000, 7.156e-07}, {40000000, 7.265e-07},
    {49999999, 5.297e-07}, {50000001, 2.796e-07}, {55555554, 3.101e-07}, {55555556, 3.674e-07},
    {60000000, 3.532e-07}, {62499999, 4.262e-07}, {62500001, 5.458e-07}, {70000000, 5.847e-07},
    {80000000, 6.825e-07}, {83333332, 7.964e-07}, {83333334, 2.299e-09}, {90000000, 2.098e-09},
    {100000000, 1.908e-09}, {110000000, 1.640e-09}, {124000000, 1.073e-09}, {124999999, 1.007e-09},
};

constexpr OwnIqFactor fifteen_digit_own_iq_factors[] = {
    {0, 0.714}, {1000000, 0.786}, {2000000, 0.846}, {2439024, 0.862},
    {2439025, 0.918}, {5000000, 0.937}, {10000000, 0.902}, {20000000, 0.950},
    {30000000, 0.977}, {40000000, 0.908}, {49999999, 0.889}, {50000001, 0.893},
    {55555554, 0.929}, {55555556, 0.889}, {60000000, 0.837}, {62499999, 0.839},
    {62500001, 0.843}, {70000000, 0.860}, {80000000, 0.968}, {83333332, 1.400},
    {83333334, 1.866}, {90000000, 1.680}, {100000000, 1.504}, {110000000, 1.269},
    {124000000, 0.821}, {124999999, 0.770},
};

constexpr CostPiece fifteen_digit_pieces[] = {
    {0, 3.666e-06}, {1, 3.529e-06}, {2, 3.448e-06}, {5, 3.512e-06},
    {10, 3.253e-06}, {20, 2.979e-06}, {50, 2.929e-06}, {100, 2.826e-06},
    {200, 2.762e-06}, {500, 2.423e-06}, {1000, 2.120e-06}, {2000, 2.224e-06},
    {5000, 2.320e-06}, {10000, 2.170e-06}, {20000, 1.868e-06}, {50000, 1.667e-06},
    {100000, 1.652e-06}, {200000, 1.668e-06}, {500000, 1.701e-06}, {1000000, 1.448e-06},
    {2000000, 5.797e-07}, {2439024, 3.109e-09}, {2439025, 0.000e+00},
};

// The same for the 16-digit class (47 sample ranges, its full list of 12,136,449 entries).
constexpr IqCost sixteen_digit_own_iqs[] = {
    {8, 6.886e-10, 9.125e-10}, {10, 7.403e-10, 6.228e-10}, {12, 1.405e-06, 1.666e-06},
    {16, 1.361e-08, 1.665e-08}, {18, 4.097e-08, 4.004e-08}, {20, 3.336e-06, 4.217e-06},
    {32, 1.764e-07, 2.062e-07}, {36, 1.738e-06, 2.084e-06}, {40, 4.436e-08, 4.420e-08},
    {44, 3.549e-09, 5.449e-09}, {48, 8.313e-07, 8.316e-07}, {50, 7.408e-10, 1.759e-09},
    {52, 1.345e-09, 1.157e-09}, {56, 3.926e-06, 4.115e-06}, {64, 3.883e-07, 4.471e-07},
    {68, 1.135e-09, 1.077e-09}, {70, 8.197e-06, 9.800e-06}, {72, 3.778e-08, 3.907e-08},
    {76, 1.434e-09, 7.667e-10}, {80, 1.893e-06, 2.255e-06}, {88, 3.672e-06, 4.831e-06},
    {92, 1.174e-09, 1.674e-09}, {100, 3.576e-06, 4.393e-06}, {104, 4.316e-06, 5.209e-06},
    {108, 1.865e-06, 2.312e-06}, {110, 3.111e-07, 3.618e-07}, {112, 1.383e-06, 1.613e-06},
    {116, 1.034e-09, 1.111e-09}, {128, 8.193e-07, 9.622e-07}, {130, 2.764e-08, 3.305e-08},
    {136, 1.033e-06, 1.215e-06}, {144, 1.543e-06, 1.837e-06}, {152, 4.239e-07, 5.117e-07},
    {154, 1.542e-09, 1.248e-09}, {156, 1.542e-06, 1.892e-06}, {160, 2.523e-06, 2.830e-06},
    {162, 4.593e-08, 4.638e-08}, {170, 3.769e-09, 4.578e-09}, {176, 2.077e-06, 2.493e-06},
    {182, 9.497e-10, 1.243e-09}, {184, 7.710e-08, 9.079e-08}, {190, 1.741e-09, 2.633e-09},
    {192, 6.822e-07, 8.274e-07}, {196, 9.478e-07, 1.171e-06}, {200, 1.002e-06, 1.152e-06},
    {208, 2.220e-06, 2.616e-06}, {220, 3.745e-06, 4.574e-06}, {228, 2.043e-06, 2.424e-06},
    {230, 7.991e-10, 1.575e-09}, {232, 2.032e-08, 2.345e-08}, {238, 9.887e-10, 1.299e-09},
    {248, 1.360e-08, 1.687e-08}, {250, 1.326e-09, 1.459e-09}, {256, 9.402e-07, 1.036e-06},
    {260, 3.681e-06, 4.468e-06}, {272, 2.827e-06, 3.089e-06}, {288, 3.729e-08, 5.131e-08},
    {290, 2.598e-09, 1.352e-09}, {296, 8.148e-09, 1.112e-08}, {300, 1.278e-06, 1.505e-06},
    {304, 2.099e-06, 2.476e-06}, {310, 1.465e-09, 1.501e-09}, {320, 2.077e-06, 2.244e-06},
    {324, 1.772e-06, 2.155e-06}, {328, 8.382e-09, 1.094e-08}, {336, 5.489e-07, 7.282e-07},
    {340, 3.881e-06, 4.958e-06}, {344, 7.283e-09, 8.074e-09}, {350, 8.453e-06, 1.012e-05},
    {352, 2.238e-06, 2.657e-06}, {368, 2.047e-06, 2.328e-06}, {370, 1.866e-09, 1.202e-09},
    {372, 1.500e-06, 1.810e-06}, {376, 4.908e-09, 7.997e-09}, {392, 4.231e-06, 5.115e-06},
    {400, 2.833e-06, 3.399e-06},
};

constexpr CostPiece sixteen_digit_pieces[] = {
    {0, 5.008e-06}, {1, 4.846e-06}, {2, 4.561e-06}, {5, 4.294e-06},
    {10, 4.338e-06}, {20, 4.517e-06}, {50, 4.566e-06}, {100, 4.293e-06},
    {200, 4.104e-06}, {500, 3.874e-06}, {1000, 3.710e-06}, {2000, 3.871e-06},
    {5000, 3.672e-06}, {10000, 3.292e-06}, {20000, 3.106e-06}, {50000, 3.054e-06},
    {100000, 2.914e-06}, {200000, 2.540e-06}, {500000, 2.277e-06}, {1000000, 2.312e-06},
    {2000000, 2.333e-06}, {5000000, 2.426e-06}, {10000000, 2.220e-06}, {20000000, 9.337e-07},
    {24390243, 1.992e-09}, {24390244, 0.000e+00},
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
// of 268,676 entries; the least of three sittings).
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

// The same for the 17-digit class (50 sample ranges of 2,000,000 pairs each; a first model, not
// yet checked against whole ranges).
constexpr IqCost seventeen_digit_own_iqs[] = {
    {8, 9.348e-10, 1.116e-09}, {10, 7.729e-10, 1.636e-09}, {12, 2.071e-06, 2.456e-06},
    {16, 1.727e-08, 2.289e-08}, {18, 6.968e-08, 6.999e-08}, {20, 4.990e-06, 5.954e-06},
    {32, 2.619e-07, 3.110e-07}, {36, 2.619e-06, 3.035e-06}, {40, 3.196e-08, 4.590e-08},
    {44, 6.970e-09, 6.354e-09}, {48, 1.135e-06, 1.196e-06}, {50, 1.948e-09, 1.380e-09},
    {52, 8.531e-10, 1.302e-09}, {56, 5.235e-06, 6.292e-06}, {64, 7.273e-07, 8.702e-07},
    {68, 3.401e-10, 1.039e-09}, {70, 1.100e-05, 1.314e-05}, {72, 4.114e-08, 5.014e-08},
    {76, 9.327e-10, 7.975e-10}, {80, 3.587e-06, 4.182e-06}, {88, 5.409e-06, 6.431e-06},
    {92, 1.095e-09, 1.176e-09}, {100, 5.253e-06, 6.300e-06}, {104, 6.493e-06, 7.683e-06},
    {108, 3.521e-06, 4.069e-06}, {110, 3.185e-07, 3.836e-07}, {112, 2.233e-06, 2.567e-06},
    {116, 2.302e-09, 1.622e-09}, {124, 8.338e-10, 6.465e-10}, {128, 1.361e-06, 1.374e-06},
    {130, 3.831e-08, 4.710e-08}, {136, 1.192e-06, 1.398e-06}, {144, 2.343e-06, 2.707e-06},
    {152, 6.468e-07, 7.666e-07}, {154, 1.097e-09, 1.540e-09}, {156, 2.213e-06, 2.652e-06},
    {160, 3.897e-06, 4.199e-06}, {162, 4.596e-08, 4.677e-08}, {170, 4.959e-09, 6.960e-09},
    {176, 3.611e-06, 4.200e-06}, {182, 9.146e-10, 1.129e-09}, {184, 1.195e-07, 1.378e-07},
    {190, 1.926e-09, 2.037e-09}, {192, 8.993e-07, 1.052e-06}, {196, 1.326e-06, 1.442e-06},
    {200, 1.307e-06, 1.543e-06}, {208, 3.219e-06, 4.083e-06}, {220, 5.624e-06, 6.538e-06},
    {228, 2.755e-06, 3.241e-06}, {230, 8.420e-10, 1.206e-09}, {232, 3.197e-08, 3.954e-08},
    {238, 2.792e-09, 1.031e-09}, {248, 2.377e-08, 2.755e-08}, {250, 4.491e-10, 1.175e-09},
    {256, 1.248e-06, 1.490e-06}, {260, 5.439e-06, 6.360e-06}, {272, 4.186e-06, 4.345e-06},
    {288, 2.997e-08, 3.086e-08}, {290, 9.259e-10, 1.223e-09}, {296, 1.366e-08, 1.793e-08},
    {300, 1.811e-06, 2.128e-06}, {304, 3.004e-06, 3.636e-06}, {310, 1.060e-09, 1.010e-09},
    {320, 2.808e-06, 3.251e-06}, {324, 2.575e-06, 3.268e-06}, {328, 9.676e-09, 1.463e-08},
    {336, 7.917e-07, 9.297e-07}, {340, 5.779e-06, 6.582e-06}, {344, 1.066e-08, 1.179e-08},
    {350, 1.158e-05, 1.362e-05}, {352, 3.337e-06, 3.870e-06}, {368, 2.968e-06, 3.480e-06},
    {370, 1.157e-09, 1.420e-09}, {372, 2.216e-06, 2.663e-06}, {376, 6.836e-09, 1.124e-08},
    {392, 6.065e-06, 7.223e-06}, {400, 4.004e-06, 4.648e-06},
};

constexpr CostPiece seventeen_digit_pieces[] = {
    {0, 7.537e-06}, {1, 6.584e-06}, {2, 6.126e-06}, {5, 6.551e-06},
    {10, 7.121e-06}, {20, 7.198e-06}, {50, 6.566e-06}, {100, 5.964e-06},
    {200, 6.034e-06}, {500, 6.270e-06}, {1000, 6.308e-06}, {2000, 6.113e-06},
    {5000, 5.706e-06}, {10000, 5.421e-06}, {20000, 5.333e-06}, {50000, 5.050e-06},
    {100000, 4.679e-06}, {200000, 4.580e-06}, {500000, 4.654e-06}, {1000000, 4.476e-06},
    {2000000, 4.002e-06}, {5000000, 3.407e-06}, {10000000, 3.425e-06}, {20000000, 3.504e-06},
    {50000000, 3.630e-06}, {100000000, 3.386e-06}, {200000000, 1.449e-06}, {243902439, 3.667e-08},
    {243902440, 0.000e+00},
};

}  // namespace

const RangeCostModel fifteen_digit_cost = {.pieces = fifteen_digit_pieces, .seconds_per_range = 0.0183, .own_iqs = fifteen_digit_own_iqs, .own_iq_factors = fifteen_digit_own_iq_factors, .all_iq_pieces = fifteen_digit_all_iq_pieces, .q_costs = fifteen_digit_q_costs};
const RangeCostModel sixteen_digit_cost = {.pieces = sixteen_digit_pieces, .seconds_per_range = 0.0175, .own_iqs = sixteen_digit_own_iqs};
const RangeCostModel ten_digit_cost = {.pieces = ten_digit_pieces, .seconds_per_range = 0.0081, .own_iqs = ten_digit_own_iqs, .q_costs = ten_digit_q_costs};

const RangeCostModel seventeen_digit_cost = {.pieces = seventeen_digit_pieces, .seconds_per_range = 0.0289, .own_iqs = seventeen_digit_own_iqs};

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
