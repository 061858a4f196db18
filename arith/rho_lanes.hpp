// Pollard-Brent rho on many numbers at once. Each slot holds its own number and walk; one call
// advances every busy slot by the same number of steps, so the walks of different numbers overlap
// in the multiplier, and, where the processor has 256-bit vectors with fused multiply-add, run four
// to a vector in exact double-precision arithmetic (every modulus is below 2^50).
#pragma once
#include <cstdint>
#include <memory>

// Numbers a slot takes: odd composites below 2^50 without a prime factor up to 1223.
constexpr uint64_t rho_lanes_limit = 1ULL << 50;
constexpr int rho_lane_slots = 16;
// Steps from one gcd to the next: the gcds of all slots fall on the multiples of this many steps
// of the RhoLanes' own count, whenever a slot started.
constexpr uint64_t rho_lanes_batch = 128;

// The processor runs the vector kernel (AVX2 and FMA).
bool rho_lanes_vectors_supported();

class RhoLanes {
 public:
  // The vector kernel when vector_kernels() (vector_kernels.hpp) holds and the processor has
  // it, else the scalar (Montgomery) one; both give the same walks and the same results.
  RhoLanes();
  ~RhoLanes();
  RhoLanes(const RhoLanes&) = delete;
  RhoLanes& operator=(const RhoLanes&) = delete;

  // The slot holds a number whose search has not ended yet.
  bool busy(int slot) const;

  // Starts the search for a factor of n in a slot that is not busy. step_budget bounds the walk:
  // after about that many steps without a factor the slot ends with result 0. Domain: n odd,
  // composite, below rho_lanes_limit, without a prime factor up to 1223; step_budget >= 1.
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

  // The kernel in use: true for the 256-bit double-precision one.
  bool uses_vectors() const;

  // For the tests of a busy slot: the number of steps its walk has taken since start(), k, and
  // its current value x_k mod n, where x_0 = 2 and x_(i+1) = x_i^2 + 1 mod n.
  uint64_t walk_steps(int slot) const;
  uint64_t walk_value(int slot) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
