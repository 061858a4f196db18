// The start-up check of a kernel set: every set the processor runs passes it, its table's divisor
// sums are PARI's, and a set with one faulty kernel in any family is caught, with the family named.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/factor_fast.hpp"
#include "arith/kernel_check.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/rho_kernel.hpp"
#include "arith/small_primes.hpp"
#include "support/kernel_sets.hpp"
#include "support/pari_oracle.hpp"

namespace {

TEST(KernelCheck, EveryRunnableSetPasses) {
  for (const KernelSet* k : runnable_kernel_sets()) EXPECT_EQ(kernel_check_fault(*k), "") << k->name;
}

// The table's numbers have the divisor sums PARI gives, and cover what the check promises:
// every size to 2^62, both sides of the lane bounds 2^50 and 2^52, numbers above 2^62.
TEST(KernelCheck, TableSumsAgreeWithPari) {
  const std::span<const uint64_t> table = kernel_check_numbers();
  const std::vector<uint64_t> ns(table.begin(), table.end());
  const auto pari = pari_sigma(ns);
  ASSERT_EQ(pari.size(), ns.size());
  std::vector<bool> bits(64, false);
  for (size_t i = 0; i < ns.size(); ++i) {
    ASSERT_EQ(static_cast<u128>(sigma_fast(scalar_set(), ns[i], {})), pari[i]) << ns[i];
    ASSERT_LT(pari[i], static_cast<u128>(1) << 64) << ns[i];
    bits[64 - __builtin_clzll(ns[i])] = true;
    if (i > 0) {
      EXPECT_LT(ns[i - 1], ns[i]);
    }
  }
  for (int b = 1; b <= 63; ++b) EXPECT_TRUE(bits[b]) << "no number of " << b << " bits";
}

// Portable kernels to build faulty sets from: the mask by remainders, the two Baillie-PSW halves
// one number at a time, each wrong on some numbers of the table.
bool faulty_at(uint64_t n) { return n > (1ULL << 40) && n < (1ULL << 50) && n % 4 == 1; }

void mask_missing_three(uint64_t n, uint64_t mask[4]) {
  for (int w = 0; w < 4; ++w) mask[w] = 0;
  for (int i = 0; i < trial_prime_count; ++i) {
    if (n % small_primes[i] == 0) mask[i / 64] |= 1ULL << (i % 64);
  }
  if (n > (1ULL << 40)) mask[0] &= ~2ULL;  // the bit of 3
}

void base2_wrong(const uint64_t* n, int count, bool* passes) {
  for (int i = 0; i < count; ++i) passes[i] = strong_test_base2(mont_setup(n[i])) != faulty_at(n[i]);
}

void lucas_wrong(const uint64_t* n, const uint64_t*, const uint64_t*, const int*, bool* passes) {
  for (int i = 0; i < prime_kernel_batch; ++i) passes[i] = strong_lucas_test(mont_setup(n[i])) != faulty_at(n[i]);
}

// The scalar walks with one step too many on every fifth call of run.
class SkippingRhoKernel final : public RhoKernel {
 public:
  void load(int s, uint64_t n) override { inner_->load(s, n); }
  void anchor(int s) override { inner_->anchor(s); }
  uint64_t value(int s) const override { return inner_->value(s); }
  uint64_t anchor_value(int s) const override { return inner_->anchor_value(s); }
  void run(uint64_t steps) override { inner_->run(steps + (++calls_ % 5 == 0 ? 1 : 0)); }
  void gcds(uint32_t busy, uint64_t* g) const override { inner_->gcds(busy, g); }

 private:
  std::unique_ptr<RhoKernel> inner_ = make_scalar_rho_kernel();
  int calls_ = 0;
};

std::unique_ptr<RhoKernel> make_skipping_rho_kernel() { return std::make_unique<SkippingRhoKernel>(); }

// The curves one at a time, with the stage-2 product off by one for numbers above 2^56; and the
// same without the fault.
void curves_one_by_one(int plan, const uint64_t* n, const int* curve, uint64_t* z, uint64_t* product) {
  for (int i = 0; i < 16; ++i) ecm_curve_values(plan, n[i], curve[i], &z[i], &product[i]);
}

void curves_wrong(int plan, const uint64_t* n, const int* curve, uint64_t* z, uint64_t* product) {
  curves_one_by_one(plan, n, curve, z, product);
  for (int i = 0; i < 16; ++i) {
    if (n[i] > (1ULL << 56)) product[i] = (product[i] + 1) % n[i];
  }
}

TEST(KernelCheck, FindsAFaultyKernelInEachFamily) {
  struct Case {
    const char* family;
    KernelSet set;
    std::string fault_starts;
  };
  const KernelSet scalar = scalar_set();
  KernelSet mask = scalar, base2 = scalar, lucas = scalar, rho = scalar, curves = scalar;
  mask.small_prime_mask = mask_missing_three;
  base2.base2_limit = 1ULL << 50;
  base2.strong_test_base2 = base2_wrong;
  lucas.lucas_limit = 1ULL << 50;
  lucas.lucas_ladder = lucas_wrong;
  rho.make_rho_kernel = make_skipping_rho_kernel;
  curves.curve_limit = 1ULL << 63;
  curves.curve_batch = curves_wrong;
  const Case cases[] = {{"trial division", mask, "sigma("},
                        {"base-2 test", base2, "the base-2 strong test of "},
                        {"Lucas test", lucas, "the strong Lucas test of "},
                        {"rho walks", rho, "the rho walks"},
                        {"elliptic curves", curves, "the elliptic curves of "}};
  for (const Case& c : cases) {
    const std::string fault = kernel_check_fault(c.set);
    EXPECT_EQ(fault.rfind(c.fault_starts, 0), 0u) << c.family << ": \"" << fault << "\"";
  }
  // The same portable kernels without their faults pass: the check compares answers, not code.
  KernelSet sound = scalar;
  sound.base2_limit = 1ULL << 50;
  sound.strong_test_base2 = [](const uint64_t* n, int count, bool* passes) {
    for (int i = 0; i < count; ++i) passes[i] = strong_test_base2(mont_setup(n[i]));
  };
  sound.curve_limit = 1ULL << 63;
  sound.curve_batch = curves_one_by_one;
  EXPECT_EQ(kernel_check_fault(sound), "");
}

}  // namespace
