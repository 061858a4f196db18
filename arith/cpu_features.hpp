// What the processor and the operating system let this program run: the instruction-set
// extensions the kernel sets need, read once at start-up from cpuid, and whether the operating
// system saves the vector registers they use (xgetbv). Off x86 every field is false.
#pragma once

struct CpuFeatures {
  // The operating system saves the 256-bit (ymm) state, and the 512-bit (zmm and mask) state.
  bool os_ymm = false;
  bool os_zmm = false;
  bool avx2 = false;
  bool fma = false;
  bool bmi2 = false;
  bool avx512f = false;
  bool avx512dq = false;
  bool avx512bw = false;
  bool avx512vl = false;
  bool avx512ifma = false;
  bool avx512vbmi = false;
  bool avx512vpopcntdq = false;
};

// The features of the processor this process runs on (cpuid leaves 1 and 7, xgetbv of XCR0).
CpuFeatures detect_cpu_features();
