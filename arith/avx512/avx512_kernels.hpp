// The kernels of the avx512 set (AVX-512 F, DQ, BW, VL and IFMA), one file per family beside this
// header, and the set's table. Each kernel is compiled for its instructions by its target
// attribute; it may run only where the processor has them.
#pragma once

#include "arith/kernel_set.hpp"

// avx512_kernels.cpp: the set.
const KernelSet& avx512_kernels();
