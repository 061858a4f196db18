// The window sieve of the fast path: factors the whole window at once. The q with a prime factor
// up to 53 are marked first (a bitmap built word by word from periodic masks); every prime from 59
// up to the square root of the window's largest q then steps through its multiples among the live
// q and divides its power out; what is left above 1 is a prime. The window is worked on in
// segments that stay in the second-level cache; the primes above a segment's length are sorted
// into per-segment buckets first, so each segment sees only its own hits.
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "arith/montgomery.hpp"
#include "arith/sieving_primes.hpp"
#include "arith/small_primes.hpp"
#include "search/window.hpp"

namespace {

constexpr int segment_bits = 15;
constexpr uint32_t segment_size = 1u << segment_bits;  // 3 x 256 KB of the window at a time
constexpr int32_t segment_count = (window_size + segment_size - 1) / segment_size;
constexpr uint64_t rough_above = small_primes[trial_prime_count - 1];  // 1223: factors above it make up window_rest
constexpr int32_t rejecting_count = rejecting_prime_count;              // 2 ... 53
constexpr int32_t live_words = (window_size + 63) / 64;

// For each of the first 16 primes p (small_primes[0 ... 15]) and each c in [0, p) the bits j of a
// 64-bit word whose index c + j is a multiple of p: the word pattern of p's multiples, periodic in c.
constexpr const uint64_t* rejecting_primes = small_primes.data();
constexpr int32_t pattern_total = 381;  // the sum of the 16 primes

struct RejectPatterns {
  std::array<uint64_t, pattern_total> mask{};
  std::array<int32_t, rejecting_count> first{};  // where p's masks begin in mask
};

constexpr RejectPatterns make_reject_patterns() {
  RejectPatterns r;
  int32_t at = 0;
  for (int32_t i = 0; i < rejecting_count; ++i) {
    const uint32_t p = rejecting_primes[i];
    r.first[i] = at;
    for (uint32_t c = 0; c < p; ++c) {
      uint64_t m = 0;
      for (uint32_t j = 0; j < 64; ++j) {
        if ((c + j) % p == 0) m |= 1ULL << j;
      }
      r.mask[at++] = m;
    }
  }
  return r;
}

constexpr RejectPatterns reject_patterns = make_reject_patterns();
static_assert(reject_patterns.first[rejecting_count - 1] + 53 == pattern_total, "masks of 2 ... 53");

// The offset in the window of the first multiple of p that is >= start.
inline uint64_t first_multiple_offset(uint64_t start, uint64_t p) {
  const uint64_t r = start % p;
  return r == 0 ? 0 : p - r;
}

// A hit of a prime above the segment length: its offset in the segment and the prime.
struct BucketEntry {
  uint32_t offset;
  uint32_t p;
};

// The working memory of one sieve, kept from window to window.
struct Scratch {
  std::vector<uint64_t> live = std::vector<uint64_t>(live_words);  // bit k: start + k has no factor <= 53
  std::array<std::vector<BucketEntry>, segment_count> buckets;
  std::vector<uint32_t> next;                              // per small prime: its next offset
  std::vector<uint64_t> inverse;                           // per small prime: p^-1 mod 2^64
};

// The scratches not in use, owned by the process: a sieve takes one (or a new one) and gives it
// back when it ends, so each running sieve has its own and their buffers are kept from window to
// window. Not a thread_local: MinGW-w64 frees a thread's emulated thread-local storage before it
// runs the destructors of that thread's thread_local objects, so a thread_local Scratch freed
// its vectors from freed memory when its thread ended (under Wine every Windows run did, and it
// crashed where that memory had been used again).
class ScratchPool {
 public:
  std::unique_ptr<Scratch> take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<Scratch> s = std::move(free_.back());
        free_.pop_back();
        return s;
      }
    }
    return std::make_unique<Scratch>();
  }
  // Without memory for the list the scratch is freed instead (s still owns it then).
  void give_back(std::unique_ptr<Scratch> s) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    try {
      free_.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Scratch>> free_;
};

// Never destroyed, so that a sieve still running while the process ends never meets a pool that
// is gone.
ScratchPool& scratch_pool() {
  static ScratchPool* const pool = new ScratchPool;
  return *pool;
}

// A scratch of the pool for the time of one sieve, given back however the sieve ends.
class PooledScratch {
 public:
  PooledScratch() : s_(scratch_pool().take()) {}
  ~PooledScratch() { scratch_pool().give_back(std::move(s_)); }
  PooledScratch(const PooledScratch&) = delete;
  PooledScratch& operator=(const PooledScratch&) = delete;
  Scratch& operator*() { return *s_; }

 private:
  std::unique_ptr<Scratch> s_;
};

inline bool is_live(const Scratch& s, uint64_t k) { return (s.live[k >> 6] >> (k & 63)) & 1; }

// Bit k of s.live set exactly when start + k has no prime factor up to 53 (and k < window_size).
void mark_live(Scratch& s, uint64_t start) {
  // For prime i, c[i] = (64 w - first multiple offset) mod p for the current word w.
  std::array<uint32_t, rejecting_count> c{};
  for (int32_t i = 0; i < rejecting_count; ++i) {
    const uint32_t p = rejecting_primes[i];
    c[i] = static_cast<uint32_t>((p - first_multiple_offset(start, p)) % p);
  }
  for (int32_t w = 0; w < live_words; ++w) {
    uint64_t word = ~0ULL;
    for (int32_t i = 0; i < rejecting_count; ++i) {
      const uint32_t p = rejecting_primes[i];
      word &= ~reject_patterns.mask[reject_patterns.first[i] + c[i]];
      c[i] += 64 % p;
      if (c[i] >= p) c[i] -= p;
    }
    s.live[w] = word;
  }
  constexpr int32_t tail = window_size % 64;
  if (tail != 0) s.live[live_words - 1] &= (1ULL << tail) - 1;
}

// Removes the whole power of p from the unfactored part of q at k (a multiple of p): the part
// loses it, sigma gains sigma(p^e), and window_rest the power itself when p is above 1223.
template <bool rough>
inline void remove_prime(Window& w, uint64_t k, uint64_t p, uint64_t inverse) {
  uint64_t r = w.window_q[k] * inverse;  // exact: p divides the part
  uint64_t power = p;
  uint64_t sum = p + 1;
  for (;;) {
    const uint64_t next = r * inverse;
    if (static_cast<mont_u128>(next) * p >> 64 != 0) break;  // p does not divide r
    r = next;
    power *= p;
    sum = sum * p + 1;
  }
  w.window_q[k] = r;
  w.window_sigma[k] *= sum;
  if constexpr (rough) w.window_rest[k] *= power;
}

// The hits of every prime from `from` (a position in primes) up to max_p that is at least the
// segment length, live ones only, sorted into the segments' buckets.
void fill_buckets(Scratch& s, uint64_t start, std::span<const uint32_t> primes, size_t from, size_t to) {
  for (auto& b : s.buckets) b.clear();
  for (size_t i = from; i < to; ++i) {
    const uint64_t p = primes[i];
    for (uint64_t k = first_multiple_offset(start, p); k < static_cast<uint64_t>(window_size); k += p) {
      if (is_live(s, k)) {
        s.buckets[k >> segment_bits].push_back({static_cast<uint32_t>(k & (segment_size - 1)), static_cast<uint32_t>(p)});
      }
    }
  }
}

// Segment entries lo ... hi - 1 before sieving: a live q has everything still to factor, nothing
// found; a rejected one gets its final values.
void start_segment(Window& w, const Scratch& s, uint64_t start, uint64_t lo, uint64_t hi) {
  for (uint64_t k = lo; k < hi; ++k) {
    const bool live = is_live(s, k);
    w.window_q[k] = live ? start + k : 1;
    w.window_sigma[k] = 1;
    w.window_rest[k] = live ? 1 : 0;
  }
}

// After sieving: the part left above 1 is a prime; it joins sigma (and window_rest when above
// 1223), and window_q becomes q.
void finish_segment(Window& w, const Scratch& s, uint64_t start, uint64_t lo, uint64_t hi) {
  for (uint64_t k = lo; k < hi; ++k) {
    if (!is_live(s, k)) continue;
    const uint64_t left = w.window_q[k];
    if (left > 1) {
      w.window_sigma[k] *= left + 1;
      if (left > rough_above) w.window_rest[k] *= left;
    }
    w.window_q[k] = start + k;
  }
}

}  // namespace

uint64_t sieving_bound_for_range(uint64_t a) { return integer_sqrt(range_start(a) + window_size - 1); }

void sieve_window_fast(Window& w, uint64_t start, const SievingPrimes& sieving) {
  const uint64_t max_p = integer_sqrt(start + window_size - 1);
  if (max_p > sieving.bound()) {
    throw std::logic_error("sieve_window_fast: the sieving primes end below the square root of the window");
  }
  PooledScratch pooled;
  Scratch& s = *pooled;
  const std::span<const uint32_t> primes = sieving.all();
  const size_t end = sieving.count_up_to(max_p);                     // primes[0 ... end) are used
  const size_t small_end = std::min(end, sieving.count_up_to(segment_size - 1));
  const size_t plain_end = std::min(small_end, sieving.count_up_to(rough_above));
  mark_live(s, start);
  fill_buckets(s, start, primes, small_end, end);
  s.next.resize(small_end);
  s.inverse.resize(small_end);
  for (size_t i = rejecting_count; i < small_end; ++i) {
    s.next[i] = static_cast<uint32_t>(first_multiple_offset(start, primes[i]));
    s.inverse[i] = mont_inverse_2_64(primes[i]);
  }
  for (int32_t seg = 0; seg < segment_count; ++seg) {
    const uint64_t lo = static_cast<uint64_t>(seg) * segment_size;
    const uint64_t hi = std::min<uint64_t>(lo + segment_size, window_size);
    start_segment(w, s, start, lo, hi);
    for (size_t i = rejecting_count; i < small_end; ++i) {
      const uint64_t p = primes[i];
      uint64_t k = s.next[i];
      if (i < plain_end) {
        for (; k < hi; k += p) {
          if (is_live(s, k)) remove_prime<false>(w, k, p, s.inverse[i]);
        }
      } else {
        for (; k < hi; k += p) {
          if (is_live(s, k)) remove_prime<true>(w, k, p, s.inverse[i]);
        }
      }
      s.next[i] = static_cast<uint32_t>(k);
    }
    for (const BucketEntry& e : s.buckets[seg]) remove_prime<true>(w, lo + e.offset, e.p, mont_inverse_2_64(e.p));
    finish_segment(w, s, start, lo, hi);
  }
}
