// The memory a run needs, from the real sizes of its tables and of what each worker thread holds,
// and the line that says so when an allocation fails. A failed allocation anywhere in a run
// becomes an OutOfMemory naming what could not be allocated; the run control turns it into that
// one line and its exit status.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <system_error>

#include "search/search_config.hpp"

// The bytes of address space a run of a class takes (what an address-space limit such as
// ulimit -v counts): what its tables take once, and what each worker thread adds. Pages of the
// tables that are never written (most of the iq list's capacity for a short list) and the malloc
// reservations take no memory, so the resident need is smaller; README gives it.
struct MemoryNeed {
  int32_t digits = 0;
  int32_t threads = 1;
  uint64_t prime_table = 0;     // the byte sieve and the primes below 20,000,000
  uint64_t iq_list = 0;         // the class's list capacity of iq and sigma values
  uint64_t rough_table = 0;     // the rough composites, their sums and their index
  uint64_t sieving_primes = 0;  // the fast path's primes up to the square root of the last q
  uint64_t window = 0;          // the window of one worker
  uint64_t thread_stack = 0;    // the stack of one thread
  uint64_t thread_arena = 0;    // the address space the C library's malloc reserves for a thread
  uint64_t program = 0;         // the program, its libraries, its small allocations and the stack
                                // of the thread that watches for the stop signals

  uint64_t tables() const { return prime_table + iq_list + rough_table + sieving_primes; }
  uint64_t per_thread() const { return window + thread_stack + thread_arena; }
  uint64_t total() const { return program + tables() + static_cast<uint64_t>(threads) * per_thread(); }
};

// The program's share of MemoryNeed::program besides the watching thread's stack: what valdrin
// takes before its tables, measured as the smallest address-space limit (ulimit -v) under which
// `valdrin --version` runs on Linux x86-64 (about 20 MB), rounded up.
inline constexpr uint64_t program_bytes = uint64_t{24} << 20;

// The need of a run of bounds on threads workers; sieving_bound is the fast path's bound of the
// sieving primes (0 on the plain path).
MemoryNeed memory_need(const DigitClass& bounds, int32_t threads, uint64_t sieving_bound);

// What could not be allocated: "the rough table", and its size (0: not known).
struct OutOfMemory {
  std::string what;
  uint64_t bytes = 0;
};

// "valdrin: out of memory: cannot allocate the rough table (162 MB); the 6-digit class on 1 thread
// needs about 629 MB of address space (502 MB of tables, 95 MB for each thread and 32 MB for the
// program)"; without
// the part after the semicolon when need is not known yet (digits 0).
std::string out_of_memory_line(const OutOfMemory& failure, const MemoryNeed& need);

// A thread that cannot be started: what std::thread throws when there is no memory for its stack.
inline bool thread_start_failed(const std::system_error& e) {
  return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
}

// Runs make(), turning a failed allocation in it (std::bad_alloc, or a thread that cannot be
// started) into an OutOfMemory of what and bytes.
template <class Make>
auto allocating(const char* what, uint64_t bytes, Make&& make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    throw OutOfMemory{what, bytes};
  } catch (const std::system_error& e) {
    if (!thread_start_failed(e)) throw;
    throw OutOfMemory{what, bytes};
  }
}
