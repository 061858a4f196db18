// The brute-force enumeration of a class: a segmented divisor-sum sieve over the even n, and for
// each n with s(n) >= n the tests of t and the following of the sequence, with OwnSigma.
#include "class_enumeration.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "own_sigma.hpp"

namespace {

constexpr uint64_t segment_evens = 1 << 17;  // even n per sieve segment

uint64_t power_of_ten(int e) {
  uint64_t p = 1;
  for (int i = 0; i < e; ++i) p *= 10;
  return p;
}

// One thread's work: the sieve buffers and what it found.
struct Worker {
  std::vector<uint64_t> rest;   // the part of n not yet divided out
  std::vector<uint64_t> sigma;  // the divisor sum of the part divided out
  std::vector<uint64_t> path;   // the terms of the sequence being followed
  ClassResults found;
  BruteCounts counts;
};

struct Enumeration {
  BruteClass c;
  OwnSigma sums;
  std::vector<OwnDivisor> sieve_primes;  // the odd primes up to sqrt(10^D)
  uint64_t total_evens;

  // The sequence from x2 = s(t), with the search's rules: terms above the floor and below t, a
  // return to n within step_limit terms, and the checkpoint at steps 2, 4, 8, ... that notices a
  // cycle avoiding n.
  void follow(uint64_t n, uint64_t t, uint64_t x2, Worker& w) const {
    w.path.assign({n, t});
    uint64_t u = x2, before = t, two_before = n, checkpoint = n;
    int32_t l = 1, next_checkpoint = 2;
    for (;;) {
      if (u == n) {
        w.found.cycles.push_back(w.path);
        return;
      }
      w.path.push_back(u);
      if (l == next_checkpoint) {
        if (l == c.step_limit) {
          w.found.too_long.push_back(n);
          return;
        }
        next_checkpoint *= 2;
        checkpoint = two_before;
      }
      if (u == checkpoint) return;
      const uint64_t next = sums.sigma_below(u, t + u) - u;
      ++l;
      if (next >= t) return;
      two_before = before;
      before = u;
      u = next;
      if (u <= c.term_floor) return;
    }
  }

  void examine(uint64_t n, uint64_t t, Worker& w) const {
    ++w.counts.t_at_least_n;
    const uint64_t sigma_t = sums.sigma_below(t, 2 * t);
    if (sigma_t >= 2 * t) return;  // s(t) >= t: t is not the maximum
    const uint64_t st = sigma_t - t;
    if (st <= c.term_floor) return;
    ++w.counts.followed;
    follow(n, t, st, w);
  }

  // The even n with indexes first ... first + count - 1 (n = 10^(D-1) + 2 + 2 index).
  void segment(uint64_t first, uint64_t count, Worker& w) const {
    const uint64_t n0 = c.n_floor + 2 + 2 * first;
    w.rest.resize(count);
    w.sigma.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t n = n0 + 2 * i;
      const int twos = std::countr_zero(n);
      w.rest[i] = n >> twos;
      w.sigma[i] = (uint64_t{2} << twos) - 1;
    }
    for (const OwnDivisor& e : sieve_primes) {
      // The even multiples of p are 2p apart, p indexes apart.
      const uint64_t step = 2 * e.p;
      uint64_t i = ((n0 + step - 1) / step * step - n0) / 2;
      for (; i < count; i += e.p) {
        uint64_t v = w.rest[i] * e.inverse;
        uint64_t power = e.p, sum = 1 + e.p;
        while (v * e.inverse <= e.max_quotient) {
          v *= e.inverse;
          power *= e.p;
          sum += power;
        }
        w.rest[i] = v;
        w.sigma[i] *= sum;
      }
    }
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t n = n0 + 2 * i;
      const uint64_t sigma_n = w.rest[i] > 1 ? w.sigma[i] * (w.rest[i] + 1) : w.sigma[i];
      ++w.counts.even_n;
      if (sigma_n - n >= n) examine(n, sigma_n - n, w);
    }
  }
};

uint64_t isqrt(uint64_t x) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(x)));
  while (r * r > x) --r;
  while ((r + 1) * (r + 1) <= x) ++r;
  return r;
}

}  // namespace

BruteClass brute_class(int digits) {
  if (digits < brute_min_digits || digits > 17) throw std::invalid_argument("no such class");
  return {digits, power_of_ten(digits - 1), power_of_ten(digits), power_of_ten(digits - 5), 1024};
}

ClassResults examine_numbers(const BruteClass& c, const std::vector<uint64_t>& ns) {
  // t < 5.71 * 10^D for D <= 17 (doc/coverage.md), so every value stays below 6 * 10^D.
  const Enumeration e{c, OwnSigma(6 * c.n_ceiling), {}, 0};
  Worker w;
  for (const uint64_t n : ns) {
    const uint64_t sigma_n = e.sums.sigma(n);
    if (sigma_n - n >= n) e.examine(n, sigma_n - n, w);
  }
  w.found.sort();
  return w.found;
}

ClassResults enumerate_class(const BruteClass& c, int threads, BruteCounts* counts) {
  if (c.digits > brute_max_digits) throw std::invalid_argument("the sieve enumerates classes up to 11 digits");
  // sigma(n) < 6n for n <= 10^11 (sigma(n)/n < e^gamma ln ln n + 0.6483 / ln ln n), so t and
  // every followed term (all below t) are below 5 * 10^D.
  Enumeration e{c, OwnSigma(5 * c.n_ceiling), {}, (c.n_ceiling - c.n_floor) / 2};
  for (uint32_t p : own_odd_primes(static_cast<uint32_t>(isqrt(c.n_ceiling)))) e.sieve_primes.push_back(own_divisor(p));

  const uint64_t segments = (e.total_evens + segment_evens - 1) / segment_evens;
  std::atomic<uint64_t> next{0};
  std::vector<Worker> workers(static_cast<size_t>(std::max(threads, 1)));
  auto run = [&](Worker& w) {
    for (uint64_t k; (k = next.fetch_add(1)) < segments;) {
      const uint64_t first = k * segment_evens;
      e.segment(first, std::min(segment_evens, e.total_evens - first), w);
    }
  };
  std::vector<std::thread> pool;
  for (size_t i = 1; i < workers.size(); ++i) pool.emplace_back(run, std::ref(workers[i]));
  run(workers[0]);
  for (std::thread& t : pool) t.join();

  ClassResults all;
  for (Worker& w : workers) {
    all.cycles.insert(all.cycles.end(), w.found.cycles.begin(), w.found.cycles.end());
    all.too_long.insert(all.too_long.end(), w.found.too_long.begin(), w.found.too_long.end());
    if (counts != nullptr) {
      counts->even_n += w.counts.even_n;
      counts->t_at_least_n += w.counts.t_at_least_n;
      counts->followed += w.counts.followed;
    }
  }
  all.sort();
  return all;
}
