// For the tests of the rho lanes: how far a busy slot's walk has gone, which the search never
// asks. Defined in rho_lanes.cpp, beside what it reads.
#pragma once
#include <cstdint>

#include "arith/rho_lanes.hpp"

struct RhoLanesProbe {
  // The number of steps k the walk of a busy slot has taken since start().
  static uint64_t walk_steps(const RhoLanes& lanes, int slot);
};
