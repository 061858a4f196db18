// The kernel sets a test runs: every set of the program, as a test parameter, skipped where the
// processor lacks it; the scalar set always runs.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "arith/kernel_set.hpp"

// Every set, scalar first.
inline const std::vector<KernelSetId>& every_kernel_set() {
  static const std::vector<KernelSetId> ids{KernelSetId::scalar, KernelSetId::avx2, KernelSetId::avx512};
  return ids;
}

// The sets this processor runs, scalar first.
inline std::vector<const KernelSet*> runnable_kernel_sets() {
  std::vector<const KernelSet*> sets;
  for (const KernelSetId id : supported_kernel_sets(processor_features())) sets.push_back(&kernel_set(id));
  return sets;
}

inline const KernelSet& scalar_set() { return kernel_set(KernelSetId::scalar); }

// A test fixture over the kernel sets: kernels() is the set of the parameter; SetUp skips a set
// the processor lacks.
class KernelSetTest : public ::testing::TestWithParam<KernelSetId> {
 protected:
  void SetUp() override {
    const std::string lacks = kernels_missing(GetParam(), processor_features());
    if (!lacks.empty()) GTEST_SKIP() << "the " << kernel_set_name(GetParam()) << " kernels need " << lacks;
  }
  const KernelSet& kernels() const { return kernel_set(GetParam()); }
};

inline std::string kernel_set_param_name(const ::testing::TestParamInfo<KernelSetId>& info) {
  return kernel_set_name(info.param);
}

#define VALDRIN_KERNEL_SETS(suite) \
  INSTANTIATE_TEST_SUITE_P(Kernels, suite, ::testing::ValuesIn(every_kernel_set()), kernel_set_param_name)

// The set's name in the tests' output.
inline void PrintTo(KernelSetId id, std::ostream* os) { *os << kernel_set_name(id); }
