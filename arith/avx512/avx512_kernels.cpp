// The table of the avx512 set.
#include "arith/avx512/avx512_kernels.hpp"

#include "arith/avx2/avx2_kernels.hpp"

const KernelSet& avx512_kernels() {
  static const KernelSet set = [] {
    KernelSet s = avx2_kernels();
    s.id = KernelSetId::avx512;
    s.name = "avx512";
    return s;
  }();
  return set;
}
