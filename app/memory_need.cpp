// The memory of a run from the sizes of its tables and windows, and the out-of-memory line.
#include "app/memory_need.hpp"

#include <pthread.h>

#include <cmath>
#include <cstdlib>

#include "arith/prime_table.hpp"
#include "rough/rough_table.hpp"
#include "search/window.hpp"

namespace {

// The stack a new thread gets: the system's default for threads.
uint64_t default_thread_stack() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_attr_init(&attr) != 0) return 0;
  if (pthread_attr_getstacksize(&attr, &size) != 0) size = 0;
  pthread_attr_destroy(&attr);
  return size;
}

// What glibc's malloc reserves for each thread's arena on 64-bit systems (HEAP_MAX_SIZE, twice
// the largest mmap threshold of 32 MB); other C libraries reserve no such share here.
uint64_t malloc_arena_reserve() {
#if defined(__GLIBC__)
  return sizeof(void*) == 8 ? uint64_t{64} << 20 : uint64_t{1} << 20;
#else
  return 0;
#endif
}

// An upper bound of the primes up to x, 1.25506 x / ln x (Rosser and Schoenfeld), as 32-bit values.
uint64_t prime_bytes_up_to(uint64_t x) {
  if (x < 17) return 6 * sizeof(uint32_t);
  const double bound = 1.25506 * static_cast<double>(x) / std::log(static_cast<double>(x));
  return static_cast<uint64_t>(bound + 1) * sizeof(uint32_t);
}

std::string megabytes(uint64_t bytes) {
  const uint64_t mb = (bytes + (1u << 20) / 2) >> 20;
  return std::to_string(mb == 0 && bytes > 0 ? 1 : mb) + " MB";
}

}  // namespace

MemoryNeed memory_need(const DigitClass& bounds, int32_t threads, uint64_t sieving_bound) {
  MemoryNeed m;
  m.digits = bounds.digits;
  m.threads = threads < 1 ? 1 : threads;
  m.prime_table = sizeof(PrimeTable);
  m.iq_list = static_cast<uint64_t>(bounds.list_capacity) * 2 * sizeof(uint64_t);
  m.rough_table = sizeof(RoughTable);
  m.sieving_primes = sieving_bound == 0 ? 0 : prime_bytes_up_to(sieving_bound);
  m.window = sizeof(Window);
  m.thread_stack = default_thread_stack();
  m.thread_arena = malloc_arena_reserve();
  m.program = program_bytes + m.thread_stack;
  return m;
}

std::string out_of_memory_line(const OutOfMemory& failure, const MemoryNeed& need) {
  const std::string size = failure.bytes > 0 ? " (" + megabytes(failure.bytes) + ")" : "";
  const std::string line = "valdrin: out of memory: cannot allocate " + failure.what + size;
  if (need.digits == 0) return line;
  const std::string threads = std::to_string(need.threads) + (need.threads == 1 ? " thread" : " threads");
  return line + "; the " + std::to_string(need.digits) + "-digit class on " + threads + " needs about " +
         megabytes(need.total()) + " of address space (" + megabytes(need.tables()) + " of tables, " +
         megabytes(need.per_thread()) +
         " for each thread and " + megabytes(need.program) + " for the program)";
}
