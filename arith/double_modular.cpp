// The processor check for the double-precision vector arithmetic.
#include "arith/double_modular.hpp"

bool cpu_has_avx2_fma() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // may run in a static initialiser, before the library's own
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}
