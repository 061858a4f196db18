// Building the rough table fast: every entry is p*q with primes 1229 <= p <= q, so the entries and
// their divisor sums are generated from the prime table, segment by segment in ascending order,
// by several threads that each fill their own stretch of the two arrays.
#include "rough/rough_table.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "arith/small_primes.hpp"
#include "rough/huge_pages.hpp"

namespace {

// primes[200] = 1229 is the least prime a rough number can have.
constexpr int32_t first_rough_prime_index = trial_prime_count;

// Width of the segments in which the products are generated and ordered: a bitmap of 8 KB and a
// sum slot per integer (256 KB) stay in the core's cache.
constexpr uint64_t segment_width = 1 << 16;

// The stretches of the number line handed out to the threads.
constexpr int32_t stretch_count = 96;
constexpr int32_t max_build_threads = 8;

// Number of primes in the prime table that are <= x.
int64_t primes_up_to(const PrimeTable& t, uint64_t x) {
  return std::upper_bound(t.primes, t.primes + t.prime_count, x) - t.primes;
}

// Number of products p*q <= x of primes 1229 <= p <= q. For x < 1229^3 this counts exactly the
// composites up to x without a prime factor up to 1223. Needs x / 1229 below the table's last prime.
int64_t rough_composites_up_to(const PrimeTable& t, uint64_t x) {
  const uint64_t* primes = t.primes;
  int64_t count = 0;
  for (int32_t i = first_rough_prime_index; primes[i] * primes[i] <= x; ++i) {
    count += primes_up_to(t, x / primes[i]) - i;  // the primes q with p <= q <= x / p
  }
  return count;
}

// The least x whose count reaches the table size: the largest table entry.
uint64_t largest_rough_entry(const PrimeTable& t) {
  uint64_t lo = small_prime_threshold;  // count(lo) = 0
  uint64_t hi = 1229ULL * 1229 * 1229 - 1;
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (rough_composites_up_to(t, mid) >= rough_table_size) hi = mid; else lo = mid;
  }
  return hi;
}

// sigma(p*q) for primes p <= q.
uint32_t semiprime_sigma(uint64_t p, uint64_t q) {
  return static_cast<uint32_t>(p == q ? 1 + p + p * p : (p + 1) * (q + 1));
}

// Per-thread working storage for one stretch.
struct StretchWork {
  std::vector<int32_t> next_q;         // next_q[i]: index of the next cofactor prime for primes[i]
  std::vector<uint64_t> present;       // one bit per integer of the segment
  std::vector<uint32_t> sums;          // sigma of each present integer
  StretchWork(int32_t prime_slots)
      : next_q(prime_slots), present(segment_width / 64), sums(segment_width) {}
};

// Fills the entries for the integers lo..hi (inclusive) from table index `index` on: all p*q in
// that stretch, ascending, with their sums.
void fill_stretch(const PrimeTable& t, RoughTable& table, uint64_t lo, uint64_t hi, int64_t index, StretchWork& w) {
  const uint64_t* primes = t.primes;
  const int32_t prime_count = t.prime_count;
  int32_t top = first_rough_prime_index;  // primes[first..top-1] have p*p <= hi
  while (primes[top] * primes[top] <= hi) ++top;
  for (int32_t i = first_rough_prime_index; i < top; ++i) {
    const uint64_t p = primes[i];
    const uint64_t q_min = std::max(p, (lo + p - 1) / p);
    w.next_q[i] = static_cast<int32_t>(std::lower_bound(primes, primes + prime_count, q_min) - primes);
  }
  for (uint64_t base = lo; base <= hi; base += segment_width) {
    const uint64_t end = std::min(base + segment_width, hi + 1);  // segment is base..end-1
    std::fill(w.present.begin(), w.present.end(), 0);
    for (int32_t i = first_rough_prime_index; i < top; ++i) {
      const uint64_t p = primes[i];
      if (p * p >= end) break;
      int32_t j = w.next_q[i];
      for (uint64_t n; (n = p * primes[j]) < end; ++j) {
        const uint64_t k = n - base;
        w.present[k >> 6] |= uint64_t{1} << (k & 63);
        w.sums[k] = semiprime_sigma(p, primes[j]);
      }
      w.next_q[i] = j;
    }
    for (size_t word = 0; word < w.present.size(); ++word) {
      for (uint64_t bits = w.present[word]; bits != 0; bits &= bits - 1) {
        const uint64_t k = word * 64 + static_cast<uint64_t>(__builtin_ctzll(bits));
        table.rough_numbers[index] = static_cast<uint32_t>(base + k);
        table.rough_sums[index] = w.sums[k];
        ++index;
      }
    }
  }
}

}  // namespace

std::unique_ptr<RoughTable> build_rough_table(const PrimeTable& t, int32_t threads) {
  // Not value-initialised: the pages stay untouched until the build writes them, after the hint.
  auto table = std::unique_ptr<RoughTable>(new RoughTable);
  advise_huge_pages(table->rough_numbers, sizeof table->rough_numbers);
  advise_huge_pages(table->rough_sums, sizeof table->rough_sums);
  const uint64_t* primes = t.primes;
  const uint64_t first = 1229ULL * 1229;
  const uint64_t last = largest_rough_entry(t);
  int32_t prime_slots = first_rough_prime_index;
  while (primes[prime_slots] * primes[prime_slots] <= last) ++prime_slots;

  // Stretch s covers bounds[s]..bounds[s+1]-1 and starts at table index rough_composites_up_to(bounds[s]-1).
  uint64_t bounds[stretch_count + 1];
  for (int32_t s = 0; s <= stretch_count; ++s) bounds[s] = first + (last + 1 - first) * s / stretch_count;

  std::atomic<int32_t> next_stretch{0};
  // A failure on any thread (memory for a stretch's work) stops the others and is rethrown here.
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto worker = [&] {
    try {
      StretchWork work(prime_slots);
      for (int32_t s; (s = next_stretch.fetch_add(1)) < stretch_count;) {
        fill_stretch(t, *table, bounds[s], bounds[s + 1] - 1, rough_composites_up_to(t, bounds[s] - 1), work);
      }
    } catch (...) {
      next_stretch.store(stretch_count);
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(max_build_threads));  // no allocation while threads run
  for (int32_t t = 1; t < std::clamp(threads, 1, max_build_threads); ++t) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // no room for another thread: the ones started do the work, with the same result
    }
  }
  worker();
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);

  build_rough_index(*table);
  return table;
}
