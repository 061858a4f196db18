// The millisecond tick counter, from the monotonic clock, truncated to 32 bits.
#include "search/tick_counter.hpp"

#include <chrono>

uint32_t tick_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
