// The switch between the vector and the scalar kernels of the fast arithmetic.
#include "arith/vector_kernels.hpp"

#include "arith/double_modular.hpp"

namespace {

bool vectors_on = cpu_has_avx2_fma();

}  // namespace

bool vector_kernels() { return vectors_on; }

bool use_vector_kernels(bool on) {
  vectors_on = on && cpu_has_avx2_fma();
  return vectors_on;
}
