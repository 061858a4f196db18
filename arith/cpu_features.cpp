// Reading the processor's features: cpuid for the instructions, xgetbv for the state the
// operating system saves on a context switch. An instruction set counts only with both.
#include "arith/cpu_features.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#include <cstdint>

namespace {

bool bit(unsigned word, int b) { return ((word >> b) & 1u) != 0; }

// XCR0, the state components the operating system has enabled (only when cpuid says OSXSAVE).
uint64_t read_xcr0() {
  uint32_t eax = 0, edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<uint64_t>(edx) << 32) | eax;
}

}  // namespace

CpuFeatures detect_cpu_features() {
  CpuFeatures f;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 7) return f;
  __cpuid_count(1, 0, eax, ebx, ecx, edx);
  const bool osxsave = bit(ecx, 27), avx = bit(ecx, 28);
  f.fma = bit(ecx, 12);
  if (osxsave) {
    const uint64_t xcr0 = read_xcr0();
    // SSE and AVX state (bits 1, 2); opmask, upper halves of zmm0-15 and zmm16-31 (bits 5 to 7).
    f.os_ymm = avx && (xcr0 & 0x6) == 0x6;
    f.os_zmm = f.os_ymm && (xcr0 & 0xE0) == 0xE0;
  }
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  f.avx2 = bit(ebx, 5);
  f.bmi2 = bit(ebx, 8);
  f.avx512f = bit(ebx, 16);
  f.avx512dq = bit(ebx, 17);
  f.avx512ifma = bit(ebx, 21);
  f.avx512bw = bit(ebx, 30);
  f.avx512vl = bit(ebx, 31);
  f.avx512vbmi = bit(ecx, 1);
  f.avx512vpopcntdq = bit(ecx, 14);
  return f;
}

#else

CpuFeatures detect_cpu_features() { return CpuFeatures{}; }

#endif
