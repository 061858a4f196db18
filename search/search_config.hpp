// The configuration of a search, fixed at start-up and handed down by const reference to every
// range, window and follower: which arithmetic (the plain reference path or the fast one), how the
// fast path follows its pairs, and the bounds of the digit class searched.
#pragma once
#include <cstdint>

#include "arith/kernel_set.hpp"
#include "search/digit_class.hpp"
#include "search/iq_list_identity.hpp"

class SievingPrimes;
struct IqList;
struct RoughTable;

// The plain path runs the reference algorithms throughout (kept for comparison runs); the fast
// path gives the same divisor sums, cycles and lines.
enum class SearchPath : uint8_t { fast, plain };

struct SearchConfig {
  SearchPath path = SearchPath::fast;
  bool lanes = true;  // fast path: many pairs followed at once (false: one after the other)
  // Fast path: the processor kernels of the arithmetic (--kernels; by default the best set the
  // processor runs). Every set gives the same divisor sums.
  const KernelSet* kernels = &processor_kernels();
  DigitClass bounds = default_digit_class;
  IqListIdentity list_identity;  // the identity of the iq list searched, for the range digests
  // The read-only tables, built once at start-up and shared by every worker.
  const IqList* iq_list = nullptr;
  const RoughTable* rough_table = nullptr;
  const SievingPrimes* sieving_primes = nullptr;  // fast path: up to sieving_bound_for_range of the last range

  bool plain() const { return path == SearchPath::plain; }
};
