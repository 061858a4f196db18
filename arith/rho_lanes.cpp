// Pollard-Brent rho on many numbers at once: the per-slot control of the walks (stages,
// gcds, budgets, the replay of a batch whose product hides the factor), common to every kernel
// set; the walks themselves advance in the set's rho kernel (rho_kernel.hpp).
#include "arith/rho_lanes.hpp"

#include "arith/rho_lanes_probe.hpp"

#include <cassert>

#include "arith/gcd.hpp"
#include "arith/kernel_set.hpp"
#include "arith/rho_kernel.hpp"

namespace {

// Each walk is x_0 = 2, x_(i+1) = x_i^2 + 1 mod n, in Brent's form without the skipped first
// half: at the start of a stage the anchor x takes the current value and every step of the
// stage multiplies x - y into the product. The gcds of the product with n fall on one clock for
// all slots, every rho_lanes_batch steps of the RhoLanes, so that every block of the kernel runs
// a whole batch and the gcds of all busy slots run together. A slot started between two gcd
// points has a first stage up to the next one; the further stages have rho_lanes_batch steps,
// then twice as many each, and end at gcd points too. A gcd costs about as much as 60 steps of
// one slot.

// The modulus of an idle lane: its walk runs along and is never looked at.
constexpr uint64_t idle_modulus = 1229ULL * 1231;

// x^2 + 1 mod n and (a - b) mod n in 128-bit remainders, for the replay.
uint64_t plain_step(uint64_t x, uint64_t n) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * x + 1) % n);
}

uint64_t plain_diff(uint64_t a, uint64_t b, uint64_t n) { return a >= b ? a - b : a + n - b; }

}  // namespace

struct RhoLanes::Impl {
  struct Slot {
    uint64_t n = 0;
    uint64_t budget = 0;
    uint64_t result = 0;
    uint64_t started = 0;      // the clock at start()
    uint64_t batch_start = 0;  // the clock at the last gcd (or at start())
    uint64_t stage_end = 0;    // the clock at which the anchor next takes the walk value
    uint64_t next_stage = 0;   // the length of the stage after that
    uint64_t x_saved = 0;      // anchor and walk value (ordinary, mod n) at the last gcd
    uint64_t y_saved = 0;
    bool busy = false;
  };

  const KernelSet& kernels;
  std::unique_ptr<RhoKernel> walks;
  int busy_count = 0;
  uint64_t clock = 0;  // steps taken by the busy slots since construction
  Slot slots[rho_lane_slots];

  explicit Impl(const KernelSet& k) : kernels(k), walks(k.make_rho_kernel()) {}

  void finish(int s, uint64_t result) {
    Slot& sl = slots[s];
    sl.result = result;
    sl.busy = false;
    --busy_count;
    walks->load(s, idle_modulus);
  }

  // The product of the last batch is 0 mod n: walk the batch again from the saved values in plain
  // arithmetic (the same for both kernels), a gcd per 16 steps, and one a step in the 16 steps
  // whose product is 0 mod n. Result: a proper divisor, or 0 when one step meets n itself.
  static uint64_t replay(const Slot& sl, uint64_t steps) {
    constexpr uint64_t chunk = 16;
    const uint64_t n = sl.n;
    uint64_t y = sl.y_saved;
    for (uint64_t done = 0; done < steps; done += chunk) {
      const uint64_t len = steps - done < chunk ? steps - done : chunk;
      const uint64_t y_chunk = y;
      uint64_t p = 1;
      for (uint64_t i = 0; i < len; ++i) {
        y = plain_step(y, n);
        p = static_cast<uint64_t>(static_cast<unsigned __int128>(p) * plain_diff(sl.x_saved, y, n) % n);
      }
      const uint64_t g = gcd_binary(p, n);
      if (g == 1) continue;
      if (g < n) return g;
      y = y_chunk;
      for (uint64_t i = 0; i < len; ++i) {
        y = plain_step(y, n);
        const uint64_t gi = gcd_binary(plain_diff(sl.x_saved, y, n), n);
        if (gi != 1) return gi < n ? gi : 0;
      }
      return 0;  // not reached: some step of the chunk shares a factor with n
    }
    return 0;  // not reached: some step of the batch shares a factor with n
  }

  // The end of a batch at a gcd point of the clock, with g the gcd of the product with n: either
  // the end of the search or the next batch.
  void batch_end(int s, uint64_t g) {
    Slot& sl = slots[s];
    if (g == sl.n) {
      finish(s, replay(sl, clock - sl.batch_start));
      return;
    }
    if (g != 1) {
      finish(s, g);
      return;
    }
    if (clock - sl.started >= sl.budget) {
      finish(s, 0);
      return;
    }
    if (clock == sl.stage_end) {
      walks->anchor(s);
      sl.stage_end = clock + sl.next_stage;
      sl.next_stage *= 2;
    }
    sl.batch_start = clock;
    sl.x_saved = walks->anchor_value(s);
    sl.y_saved = walks->value(s);
  }
};

RhoLanes::RhoLanes(const KernelSet& kernels) : impl_(std::make_unique<Impl>(kernels)) {
  for (int s = 0; s < rho_lane_slots; ++s) impl_->walks->load(s, idle_modulus);
}

RhoLanes::~RhoLanes() = default;

bool RhoLanes::busy(int slot) const { return impl_->slots[slot].busy; }

void RhoLanes::start(int slot, uint64_t n, uint64_t step_budget) {
  assert(slot >= 0 && slot < rho_lane_slots && !busy(slot));
  assert(n % 2 == 1 && n < impl_->kernels.rho_limit && n >= 1229ULL * 1229 && step_budget >= 1);
  Impl& im = *impl_;
  Impl::Slot& sl = im.slots[slot];
  sl = Impl::Slot{};
  sl.n = n;
  sl.budget = step_budget;
  sl.started = sl.batch_start = im.clock;
  // The first stage runs to the next gcd point, however short; the next ones are whole batches,
  // doubling.
  sl.stage_end = im.clock - im.clock % rho_lanes_batch + rho_lanes_batch;
  sl.next_stage = rho_lanes_batch;
  sl.x_saved = sl.y_saved = 2;
  sl.busy = true;
  im.walks->load(slot, n);
  ++im.busy_count;
}

uint32_t RhoLanes::advance(int steps) {
  Impl& im = *impl_;
  uint32_t ended = 0;
  uint64_t left = steps < 1 ? 1 : static_cast<uint64_t>(steps);
  while (left > 0 && im.busy_count > 0) {
    // Up to the next gcd point of the clock, which all busy slots share.
    const uint64_t to_gcd = rho_lanes_batch - im.clock % rho_lanes_batch;
    const uint64_t block = left < to_gcd ? left : to_gcd;
    im.walks->run(block);
    im.clock += block;
    left -= block;
    if (block != to_gcd) break;
    // The gcds of all busy slots, side by side in the kernel.
    uint32_t busy = 0;
    int at_end[rho_lane_slots];
    int count = 0;
    for (int s = 0; s < rho_lane_slots; ++s) {
      if (!im.slots[s].busy) continue;
      busy |= 1u << s;
      at_end[count++] = s;
    }
    uint64_t g[rho_lane_slots];
    im.walks->gcds(busy, g);
    for (int i = 0; i < count; ++i) {
      const int s = at_end[i];
      im.batch_end(s, g[s]);
      if (!im.slots[s].busy) ended |= 1u << s;
    }
  }
  return ended;
}

uint64_t RhoLanes::result(int slot) const { return impl_->slots[slot].result; }

int RhoLanes::busy_count() const { return impl_->busy_count; }

const KernelSet& RhoLanes::kernels() const { return impl_->kernels; }

uint64_t RhoLanes::limit() const { return impl_->kernels.rho_limit; }

uint64_t RhoLanesProbe::walk_steps(const RhoLanes& lanes, int slot) {
  return lanes.impl_->clock - lanes.impl_->slots[slot].started;
}

uint64_t RhoLanes::walk_value(int slot) const { return impl_->walks->value(slot); }
