// The memory of a run from the sizes of its tables and windows, and the out-of-memory line.
#include "app/memory_need.hpp"

#include <cmath>

#include "arith/prime_table.hpp"
#include "platform/process.hpp"
#include "rough/rough_table.hpp"
#include "search/window.hpp"

namespace {

// An upper bound of the primes up to x, 1.25506 x / ln x (Rosser and Schoenfeld), as 32-bit values.
uint64_t prime_bytes_up_to(uint64_t x) {
  // The six primes below 17 are 2, 3, 5, 7, 11 and 13. Returning here also keeps x = 0 and x = 1
  // away from the logarithm, which would be infinite or zero.
  if (x < 17) return 6 * sizeof(uint32_t);
  const double bound = 1.25506 * static_cast<double>(x) / std::log(static_cast<double>(x));
  // Adding 1 before the cut rounds up: x = 100 gives 27.25, so 28 entries or 112 bytes.
  return static_cast<uint64_t>(bound + 1) * sizeof(uint32_t);
}

std::string megabytes(uint64_t bytes) {
  // Rounds to the nearest 2^20 bytes, halves upward: 1.5 * 2^20 bytes show as 2 MB. A nonzero size
  // that rounds to 0 is shown as 1 MB.
  const uint64_t mb = (bytes + (1u << 20) / 2) >> 20;
  return std::to_string(mb == 0 && bytes > 0 ? 1 : mb) + " MB";
}

}  // namespace

MemoryNeed memory_need(const DigitClass& bounds, int32_t threads, uint64_t sieving_bound) {
  MemoryNeed m;
  m.digits = bounds.digits;
  m.threads = threads < 1 ? 1 : threads;
  m.prime_table = sizeof(PrimeTable);
  // Each entry takes 16 bytes, one 64-bit iq and one 64-bit sum.
  m.iq_list = static_cast<uint64_t>(bounds.list_capacity) * 2 * sizeof(uint64_t);
  m.rough_table = sizeof(RoughTable);
  m.sieving_primes = sieving_bound == 0 ? 0 : prime_bytes_up_to(sieving_bound);
  m.window = sizeof(Window);
  m.thread_stack = platform::thread_stack_bytes();
  m.thread_arena = platform::thread_heap_reserve_bytes();
  // Counts one more stack, besides the thread_stack field.
  m.program = program_bytes + m.thread_stack;
  return m;
}

std::string out_of_memory_line(const OutOfMemory& failure, const MemoryNeed& need) {
  const std::string size = failure.bytes > 0 ? " (" + megabytes(failure.bytes) + ")" : "";
  const std::string line = "valdrin: out of memory: cannot allocate " + failure.what + size;
  // With digits at 0 there is no class to describe, so the line ends after the failed allocation.
  if (need.digits == 0) return line;
  const std::string threads = std::to_string(need.threads) + (need.threads == 1 ? " thread" : " threads");
  return line + "; the " + std::to_string(need.digits) + "-digit class on " + threads + " needs about " +
         megabytes(need.total()) + " of address space (" + megabytes(need.tables()) + " of tables, " +
         megabytes(need.per_thread()) +
         " for each thread and " + megabytes(need.program) + " for the program)";
}
