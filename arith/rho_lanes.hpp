// Pollard-Brent rho on many numbers at once. Each slot holds its own number and walk; one call
// advances every busy slot by the same number of steps, so the walks of different numbers overlap
// in the multiplier, or run side by side in the vectors of the kernel set's rho kernel
// (rho_kernel.hpp; the avx2 set: four to a vector in exact double-precision arithmetic).
#pragma once
#include <cstdint>
#include <memory>

#include "arith/rho_kernel.hpp"

struct KernelSet;

// Numbers a slot takes: odd composites below limit() (the set's rho_limit) without a prime factor
// up to 1223. The slots: rho_lane_slots (rho_kernel.hpp).
// Steps from one gcd to the next: the gcds of all slots fall on the multiples of this many steps
// of the RhoLanes' own count, whenever a slot started.
constexpr uint64_t rho_lanes_batch = 128;

class RhoLanes {
 public:
  // The walks in the rho kernel of the set; every set gives the same walks and the same results.
  explicit RhoLanes(const KernelSet& kernels);
  ~RhoLanes();
  RhoLanes(const RhoLanes&) = delete;
  RhoLanes& operator=(const RhoLanes&) = delete;

  // The slot holds a number whose search has not ended yet.
  bool busy(int slot) const;

  // Starts the search for a factor of n in a slot that is not busy. step_budget bounds the walk:
  // after about that many steps without a factor the slot ends with result 0. Domain: n odd,
  // composite, below limit(), without a prime factor up to 1223; step_budget >= 1.
  void start(int slot, uint64_t n, uint64_t step_budget);

  // Advances every busy slot by up to `steps` steps (at least 1). Returns the bit mask of the
  // slots whose search ended during this call; they are no longer busy and result() tells what
  // they found. Returns 0 at once when no slot is busy.
  uint32_t advance(int steps);

  // For a slot whose search has ended: a divisor d of its number with 1 < d < n, or 0 when the
  // walk found nothing within its budget or met only n (the caller then falls back to an exact
  // search).
  uint64_t result(int slot) const;

  // Number of busy slots.
  int busy_count() const;

  // The kernel set whose rho kernel runs the walks, and the numbers it takes (below limit()).
  const KernelSet& kernels() const;
  uint64_t limit() const;

  // A busy slot's current walk value x_k mod n, where x_0 = 2 and x_(i+1) = x_i^2 + 1 mod n (the
  // kernel self-check compares the sets by it; the tests read k by RhoLanesProbe).
  uint64_t walk_value(int slot) const;

 private:
  friend struct RhoLanesProbe;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
