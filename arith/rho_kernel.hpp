// The interface of a rho kernel: the arithmetic of the rho_lane_slots walks of a RhoLanes, advanced all
// together. The slot control (stages, budgets, gcd points, the replay) is common to every kernel
// (rho_lanes.cpp); a kernel holds the walks' values in its own representation. For every kernel
// and every slot with modulus n: the walk is x_0 = 2, x_(i+1) = x_i^2 + 1 mod n, and the product
// is that of (anchor - x_i) over the steps since load, times a unit mod n, so that its gcd with n
// is the same for every kernel.
#pragma once
#include <cstdint>
#include <memory>

// The walks a RhoLanes runs side by side.
// Thirty-two: a step is a chain of two dependent products, and the 512-bit kernel needs four
// independent vectors of eight in flight to hide it (with sixteen walks its steps were no faster
// than the 256-bit kernel's).
constexpr int rho_lane_slots = 32;

class RhoKernel {
 public:
  virtual ~RhoKernel() = default;
  // Slot s starts a walk mod n (odd, below the set's rho_limit): x = anchor = 2, product 1.
  virtual void load(int s, uint64_t n) = 0;
  // The anchor of slot s takes the current walk value.
  virtual void anchor(int s) = 0;
  // The walk value and the anchor of slot s, in [0, n).
  virtual uint64_t value(int s) const = 0;
  virtual uint64_t anchor_value(int s) const = 0;
  // Every slot takes `steps` steps of its walk, multiplying (anchor - x) into its product.
  virtual void run(uint64_t steps) = 0;
  // g[s] = gcd(product of slot s, its n) for every slot s whose bit is set in busy (the others
  // may be left untouched); g has room for rho_lane_slots values.
  virtual void gcds(uint32_t busy, uint64_t* g) const = 0;
};

// The portable kernel (rho_kernel_scalar.cpp): Montgomery arithmetic one slot after the other,
// for moduli below 2^60.
std::unique_ptr<RhoKernel> make_scalar_rho_kernel();
