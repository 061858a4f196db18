// The choice of the run's kernel set from --kernels and the processor's features: auto takes the
// best set the features allow, a set they do not allow is refused with what is missing, and the
// refusal of a set that failed its start-up check names it and suggests scalar.
#include <gtest/gtest.h>

#include <string>

#include "app/kernel_choice.hpp"

namespace {

// Checks the kernel choice against invented processors, so most outcomes do not depend on the
// host's own features. Two helpers build feature sets, the AVX-512 one on top of the AVX2 one, and
// the first test clears single flags in copies of them. Each table row then goes through
// choose_kernel_set, which returns the refusal text and hands back the set through a pointer. The
// second test passes failure texts straight to kernel_check_refusal, so no kernel has to go wrong.
CpuFeatures avx2_machine() {
  CpuFeatures f;
  f.os_ymm = f.avx2 = f.fma = f.bmi2 = true;
  return f;
}

CpuFeatures avx512_machine() {
  CpuFeatures f = avx2_machine();
  f.os_zmm = f.avx512f = f.avx512dq = f.avx512bw = f.avx512vl = f.avx512ifma = f.avx512vbmi = f.avx512vpopcntdq = true;
  return f;
}

struct ChoiceCase {
  const char* name;
  CpuFeatures cpu;
  const char* asked;
  const char* chosen;   // the set's name, or nullptr when refused
  const char* refusal;  // the line, when refused
};

TEST(KernelChoice, AutoTakesTheBestAndALackingSetIsRefused) {
  // Every AVX-512 instruction flag stays set here, so the refusal must name the operating system's
  // support alone, and auto must step down to avx2 rather than to scalar.
  CpuFeatures no_os_zmm = avx512_machine();
  no_os_zmm.os_zmm = false;
  CpuFeatures no_ifma = avx512_machine();
  no_ifma.avx512ifma = false;
  CpuFeatures avx2_without_os = avx2_machine();
  avx2_without_os.os_ymm = false;
  // Selects the expectations per build: where avx2 is not built, auto gives scalar on every
  // machine in the table, and asking for a vector set is refused for lack of an x86-64 build.
  const bool x86 = kernel_set_built(KernelSetId::avx2);
  const ChoiceCase cases[] = {
      {"bare", CpuFeatures{}, "auto", "scalar", ""},
      {"bare_scalar", CpuFeatures{}, "scalar", "scalar", ""},
      {"bare_avx2", CpuFeatures{}, "avx2", nullptr,
       x86 ? "valdrin: --kernels avx2 is refused: this processor lacks AVX2, FMA, the operating system's support of "
             "the 256-bit registers (auto picks scalar here)"
           : "valdrin: --kernels avx2 is refused: this processor lacks a build for x86-64 (auto picks scalar here)"},
      {"avx2_auto", avx2_machine(), "auto", x86 ? "avx2" : "scalar", ""},
      {"avx2_avx512", avx2_machine(), "avx512", nullptr,
       x86 ? "valdrin: --kernels avx512 is refused: this processor lacks AVX512F, AVX512DQ, AVX512BW, AVX512VL, "
             "AVX512IFMA, the operating system's support of the 512-bit registers (auto picks avx2 here)"
           : "valdrin: --kernels avx512 is refused: this processor lacks a build for x86-64 (auto picks scalar here)"},
      {"avx2_no_os", avx2_without_os, "auto", "scalar", ""},
      {"avx512_auto", avx512_machine(), "auto", x86 ? "avx512" : "scalar", ""},
      {"avx512_avx2", avx512_machine(), "avx2", x86 ? "avx2" : nullptr,
       x86 ? "" : "valdrin: --kernels avx2 is refused: this processor lacks a build for x86-64 (auto picks scalar here)"},
      {"no_os_zmm", no_os_zmm, "auto", x86 ? "avx2" : "scalar", ""},
      {"no_os_zmm_avx512", no_os_zmm, "avx512", nullptr,
       x86 ? "valdrin: --kernels avx512 is refused: this processor lacks the operating system's support of the "
             "512-bit registers (auto picks avx2 here)"
           : "valdrin: --kernels avx512 is refused: this processor lacks a build for x86-64 (auto picks scalar here)"},
      {"no_ifma", no_ifma, "auto", x86 ? "avx2" : "scalar", ""},
      {"bad_name", avx512_machine(), "avx", nullptr, "valdrin: --kernels needs auto, scalar, avx2 or avx512, not \"avx\""},
  };
  for (const ChoiceCase& c : cases) {
    // Only sets this processor runs are checked here: the choice runs the start-up check.
    if (c.chosen != nullptr) {
      KernelSetId id;
      ASSERT_TRUE(parse_kernel_set_name(c.chosen, &id));
      // The invented features may exceed the host's. On a host with AVX2 only, the row avx512_auto
      // is skipped, while no_os_zmm_avx512 is still checked because it expects a refusal.
      if (!kernels_missing(id, processor_features()).empty()) continue;
    }
    // Reset for each row, so a set chosen by an earlier row cannot pass for this one's, and a
    // refusal must leave it null.
    const KernelSet* chosen = nullptr;
    const std::string refusal = choose_kernel_set(c.asked, c.cpu, &chosen);
    EXPECT_EQ(refusal, c.refusal) << c.name;
    if (c.chosen == nullptr) {
      EXPECT_EQ(chosen, nullptr) << c.name;
    } else {
      // Stops the test on null, since the next line dereferences the pointer.
      ASSERT_NE(chosen, nullptr) << c.name;
      EXPECT_STREQ(chosen->name, c.chosen) << c.name;
    }
  }
}

TEST(KernelChoice, CheckRefusalNamesTheSetAndSuggestsScalar) {
  // When scalar itself is the set that failed, the line suggests avx2 instead.
  EXPECT_EQ(kernel_check_refusal(kernel_set(KernelSetId::scalar), "x"),
            "valdrin: the scalar kernels gave a wrong answer in the start-up check (x); run with --kernels avx2 instead");
  // Asks whether the set is built, not whether this processor runs it.
  if (kernel_set_built(KernelSetId::avx512)) {
    EXPECT_EQ(kernel_check_refusal(kernel_set(KernelSetId::avx512), "sigma(1025)"),
              "valdrin: the avx512 kernels gave a wrong answer in the start-up check (sigma(1025)); run with "
              "--kernels scalar instead");
  }
}

}  // namespace
