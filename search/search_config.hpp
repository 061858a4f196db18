// The configuration of a search, fixed at start-up and handed down by const reference to every
// range, window and follower: which arithmetic (the plain reference path or the fast one), how the
// fast path follows its pairs, and the bounds of the digit class searched.
#pragma once
#include <cstdint>

#include "arith/kernel_set.hpp"
#include "search/digit_class.hpp"
#include "search/iq_list_identity.hpp"
#include "search/range_slice.hpp"

class SievingPrimes;
struct IqList;
struct RoughTable;
struct Window;
struct RangeOutput;
struct ScanStats;
struct EntrySpan;
struct SearchConfig;
enum class FollowEnd : uint8_t;

// The plain path runs the reference algorithms throughout (kept for comparison runs); the fast
// path gives the same divisor sums, cycles and lines.
enum class SearchPath : uint8_t { fast, plain };

// What a path does, as the configuration holds it: its window sieve, its scan of a window and its
// serial follower (sieve_range_window, scan_window and follow_sequence call them). The path is
// chosen once, where the configuration is built; nothing below asks which path it is on.
struct SearchPathFunctions {
  void (*sieve)(Window& w, uint64_t start, const SearchConfig& config);
  void (*scan)(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats, EntrySpan entries);
  FollowEnd (*follow)(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                      ScanStats* stats);
  bool needs_sieving_primes;  // the sieve reads config.sieving_primes (else config.rough_table)
  bool takes_kernels;         // the arithmetic runs in config.kernels (else the plain routines)
  const char* name;           // "plain" or "fast"
};

// The two paths (search/search_paths.cpp).
extern const SearchPathFunctions plain_path;
extern const SearchPathFunctions fast_path;
const SearchPathFunctions& path_functions(SearchPath path);

struct SearchConfig {
  const SearchPathFunctions* path = &fast_path;
  // How the range was searched, as the digest lines' note says it: the kernel set's name on the
  // fast path, "plain" on the plain path.
  const char* searched_by() const { return path->takes_kernels ? kernels->name : path->name; }
  bool lanes = true;  // fast path: many pairs followed at once (false: one after the other)
  // Fast path: the processor kernels of the arithmetic (--kernels; by default the best set the
  // processor runs). Every set gives the same divisor sums.
  const KernelSet* kernels = &processor_kernels();
  DigitClass bounds = default_digit_class;
  IqListIdentity list_identity;  // the identity of the iq list searched, for the range digests
  RangeSlice slice;              // the blocks of each range searched: the whole range, or a --slice run's
  // The read-only tables, built once at start-up and shared by every worker.
  const IqList* iq_list = nullptr;
  const RoughTable* rough_table = nullptr;
  const SievingPrimes* sieving_primes = nullptr;  // fast path: up to sieving_bound_for_range of the last range
};
