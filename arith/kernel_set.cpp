// The kernel sets this program holds, what each needs of the processor, and the choice of auto.
#include "arith/kernel_set.hpp"

#include "arith/rho_kernel.hpp"

#if defined(__x86_64__)
#include "arith/avx2/avx2_kernels.hpp"
#include "arith/avx512/avx512_kernels.hpp"
// Defined as 0 or 1 on both branches, because kernel_set_built uses it as an ordinary value as
// well as in #if.
#define VALDRIN_X86_KERNELS 1
#else
#define VALDRIN_X86_KERNELS 0
#endif

namespace {

const KernelSet& scalar_kernels() {
  // Fields not named here keep the header's defaults, so this set has no wide kernels and no curve
  // lanes.
  static const KernelSet set{
      .id = KernelSetId::scalar,
      .name = "scalar",
      .small_prime_mask = nullptr,
      .base2_limit = 0,
      .strong_test_base2 = nullptr,
      .lucas_limit = 0,
      .lucas_ladder = nullptr,
      .rho_limit = 1ULL << 50,
      .make_rho_kernel = make_scalar_rho_kernel,
  };
  return set;
}

// One feature a set needs: its name as the refusal line gives it, and whether cpu has it.
struct Need {
  const char* name;
  // A pointer to member, so one table can be tested against whichever CpuFeatures the caller
  // passes.
  bool CpuFeatures::*has;
};

const Need avx2_needs[] = {
    {"AVX2", &CpuFeatures::avx2},
    {"FMA", &CpuFeatures::fma},
    {"the operating system's support of the 256-bit registers", &CpuFeatures::os_ymm},
};

const Need avx512_needs[] = {
    {"AVX2", &CpuFeatures::avx2},
    {"FMA", &CpuFeatures::fma},
    {"AVX512F", &CpuFeatures::avx512f},
    {"AVX512DQ", &CpuFeatures::avx512dq},
    {"AVX512BW", &CpuFeatures::avx512bw},
    {"AVX512VL", &CpuFeatures::avx512vl},
    {"AVX512IFMA", &CpuFeatures::avx512ifma},
    {"the operating system's support of the 512-bit registers", &CpuFeatures::os_zmm},
};

// Taking the array by reference lets N be deduced, so tables of different lengths share this loop.
// Names come out in table order: with AVX2 present but FMA and os_ymm absent, the result starts
// with "FMA, " and ends with the 256-bit register text.
template <size_t N>
std::string missing(const Need (&needs)[N], const CpuFeatures& cpu) {
  std::string lacks;
  for (const Need& need : needs) {
    if (cpu.*need.has) continue;
    if (!lacks.empty()) lacks += ", ";
    lacks += need.name;
  }
  return lacks;
}

}  // namespace

const char* kernel_set_name(KernelSetId id) {
  switch (id) {
    case KernelSetId::avx2:
      return "avx2";
    case KernelSetId::avx512:
      return "avx512";
    // Leaves the switch for the shared return, which also covers a value outside the enumeration.
    case KernelSetId::scalar:
      break;
  }
  return "scalar";
}

bool kernel_set_built(KernelSetId id) { return id == KernelSetId::scalar || VALDRIN_X86_KERNELS; }

const KernelSet& kernel_set(KernelSetId id) {
#if VALDRIN_X86_KERNELS
  if (id == KernelSetId::avx2) return avx2_kernels();
  if (id == KernelSetId::avx512) return avx512_kernels();
#endif
  (void)id;
  return scalar_kernels();
}

std::string kernels_missing(KernelSetId id, const CpuFeatures& cpu) {
  if (id == KernelSetId::scalar) return "";
  // Asked before the feature tables, since a capable processor does not help a program built
  // without the kernels.
  if (!kernel_set_built(id)) return "a build for x86-64";
  return id == KernelSetId::avx2 ? missing(avx2_needs, cpu) : missing(avx512_needs, cpu);
}

std::vector<KernelSetId> supported_kernel_sets(const CpuFeatures& cpu) {
  std::vector<KernelSetId> ids;
  // The order is a rule: best_kernel_set takes the last entry, so a better set must come later.
  for (const KernelSetId id : {KernelSetId::scalar, KernelSetId::avx2, KernelSetId::avx512}) {
    if (kernels_missing(id, cpu).empty()) ids.push_back(id);
  }
  return ids;
}

// The list is never empty, because kernels_missing returns "" for scalar on every processor.
KernelSetId best_kernel_set(const CpuFeatures& cpu) { return supported_kernel_sets(cpu).back(); }

const CpuFeatures& processor_features() {
  static const CpuFeatures features = detect_cpu_features();
  return features;
}

const KernelSet& processor_kernels() { return kernel_set(best_kernel_set(processor_features())); }

// The match is exact and case-sensitive; on failure *id keeps its old value.
bool parse_kernel_set_name(const std::string& text, KernelSetId* id) {
  for (const KernelSetId k : {KernelSetId::scalar, KernelSetId::avx2, KernelSetId::avx512}) {
    if (text == kernel_set_name(k)) {
      *id = k;
      return true;
    }
  }
  return false;
}
