// Checks on iq list files: strict parsing, a segmented divisor-sum sieve over even numbers, and
// the exhaustive completeness check (no even abundant n with deficient s(n) outside the list).
#include "iqlist_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "support/pari_oracle.hpp"
#include "support/temp_dir.hpp"

std::vector<iq_pair> parse_iq_list(const std::string& text) {
  std::vector<iq_pair> list;
  size_t pos = 0;
  // One decimal number ending at the byte stop; false (and a test failure) otherwise.
  const auto number = [&](char stop, uint64_t& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
      if (value > (UINT64_MAX - digit) / 10) {
        ADD_FAILURE() << "number too large at byte " << start;
        return false;
      }
      value = value * 10 + digit;
      ++pos;
    }
    if (pos == start || (text[start] == '0' && pos - start > 1) || pos >= text.size() || text[pos] != stop) {
      ADD_FAILURE() << "malformed list at byte " << start << " (line " << list.size() + 1 << ")";
      return false;
    }
    ++pos;
    return true;
  };
  while (pos < text.size()) {
    iq_pair e{};
    if (!number(' ', e.iq) || !number('\n', e.sigma)) break;
    list.push_back(e);
  }
  return list;
}

void expect_sorted_smooth_and_true_sigmas(const std::vector<iq_pair>& list, uint64_t limit) {
  ASSERT_GT(list.size(), 10000U);
  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(list[i].iq % 2, 0U) << list[i].iq;
    ASSERT_EQ(smooth_part(list[i].iq), list[i].iq);
    ASSERT_LE(list[i].iq, limit);
    if (i > 0) {
      ASSERT_LT(list[i - 1].iq, list[i].iq) << "line " << i + 1;
    }
  }
  std::vector<uint64_t> sample;
  std::vector<uint64_t> expected;
  for (size_t k = 0; k < 10000; ++k) {
    const size_t i = k * (list.size() - 1) / 9999;
    sample.push_back(list[i].iq);
    expected.push_back(list[i].sigma);
  }
  const std::vector<u128> pari = pari_sigma(sample);
  ASSERT_EQ(pari.size(), sample.size());
  for (size_t k = 0; k < sample.size(); ++k) ASSERT_EQ(pari[k], u128{expected[k]}) << "iq " << sample[k];
}

std::vector<iq_pair> run_iqlist_program(uint64_t limit) {
  TempDir dir;
  const ProcessResult r =
      run_process({VALDRIN_IQLIST_BINARY, "--limit", std::to_string(limit), "-o", "list.txt"}, dir.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return parse_iq_list(read_file(dir.path / "list.txt"));
}

std::vector<uint64_t> iqs_of(const std::vector<iq_pair>& list) {
  std::vector<uint64_t> iqs;
  for (const iq_pair& e : list) iqs.push_back(e.iq);
  return iqs;
}

std::vector<uint64_t> plain_sigma_table(uint64_t m) {
  std::vector<uint64_t> sigma(m + 1, 0);
  for (uint64_t d = 1; d <= m; ++d)
    for (uint64_t k = d; k <= m; k += d) sigma[k] += d;
  return sigma;
}

uint64_t smooth_part(uint64_t n) {
  uint64_t s = 1;
  for (const uint64_t p : iq_primes)
    while (n % p == 0) {
      n /= p;
      s *= p;
    }
  return s;
}

std::vector<uint32_t> primes_up_to(uint32_t m) {
  std::vector<bool> composite(m + 1);
  std::vector<uint32_t> primes;
  for (uint64_t i = 2; i <= m; ++i) {
    if (composite[i]) continue;
    primes.push_back(static_cast<uint32_t>(i));
    for (uint64_t j = i * i; j <= m; j += i) composite[j] = true;
  }
  return primes;
}

void sieve_even_segment(uint64_t lo, uint64_t count, const std::vector<uint32_t>& odd_primes,
                        std::vector<uint64_t>& sigma, std::vector<uint64_t>& smooth) {
  const uint64_t hi = lo + 2 * (count - 1);
  std::vector<uint64_t> found(count);  // the part of n whose prime powers are found so far
  sigma.assign(count, 1);
  smooth.assign(count, 1);
  for (uint64_t k = 0; k < count; ++k) {
    const int e = std::countr_zero(lo + 2 * k);
    found[k] = smooth[k] = uint64_t{1} << e;
    sigma[k] = (uint64_t{2} << e) - 1;
  }
  for (const uint32_t p : odd_primes) {
    if (uint64_t{p} * p > hi) break;
    // The highest power of p up to hi, and the sum of all powers up to it.
    uint64_t power = p, power_sum = 1 + p;
    while (power <= hi / p) {
      power *= p;
      power_sum += power;
    }
    // From the highest power down: the even multiples of p^e are the n = 2 p^e m; those with
    // p | m hold a higher power of p and were done at a higher level.
    for (; power > 1; power_sum -= power, power /= p) {
      const uint64_t step = 2 * power;
      const uint64_t m = (lo + step - 1) / step;
      if (m * step > hi) continue;
      uint64_t skip = m % p;
      for (uint64_t k = (m * step - lo) / 2; k < count; k += power) {
        if (skip != 0) {
          found[k] *= power;
          sigma[k] *= power_sum;
          if (p <= 53) smooth[k] *= power;
        }
        if (++skip == p) skip = 0;
      }
    }
  }
  // What remains of n after the primes up to sqrt(hi) is 1 or a single prime.
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t rest = (lo + 2 * k) / found[k];
    if (rest > 1) {
      sigma[k] *= rest + 1;
      if (rest <= 53) smooth[k] *= rest;
    }
  }
}

bool is_deficient(uint64_t t, const std::vector<uint32_t>& primes) {
  // w: the part of t factored so far, d = sigma(w), v = t / w. sigma(t)/t = sigma(w)/w *
  // sigma(v)/v, and sigma(v)/v > 1 for v > 1, so d >= 2w with v > 1 already means abundant.
  uint64_t v = t, w = 1, d = 1;
  bool v_is_prime = false;  // set once no prime factor of v can be below sqrt(v)
  for (const uint32_t p : primes) {
    if (uint64_t{p} * p > v) {
      v_is_prime = true;
      break;
    }
    if (v % p != 0) continue;
    uint64_t power = 1, power_sum = 1;
    do {
      v /= p;
      power *= p;
      power_sum += power;
    } while (v % p == 0);
    w *= power;
    d *= power_sum;
    if (d > 2 * w || (d == 2 * w && v > 1)) return false;
  }
  if (v > 1) {
    EXPECT_TRUE(v_is_prime) << "the prime table does not reach sqrt(" << t << ")";
    d *= v + 1;
    w *= v;
  }
  return d < 2 * w;
}

completeness_report check_completeness(uint64_t limit, const std::vector<uint64_t>& list_iqs) {
  completeness_report report;
  std::vector<uint64_t> in_list(limit / 64 + 1);  // one bit per iq <= limit
  for (const uint64_t iq : list_iqs) {
    if (iq > limit) {
      ADD_FAILURE() << "iq " << iq << " above the limit " << limit;
      continue;
    }
    in_list[iq / 64] |= uint64_t{1} << (iq % 64);
  }
  // t = sigma(n) - n < 6n here (the smallest n with sigma(n) >= 6n is about 1.3 * 10^14), so
  // the primes up to sqrt(6 limit) decide every t by trial division.
  const std::vector<uint32_t> primes = primes_up_to(static_cast<uint32_t>(std::sqrt(6.0 * limit)) + 2);
  const std::vector<uint32_t> odd_primes(primes.begin() + 1, primes.end());
  for_each_even(limit, 1 << 16, odd_primes, [&](uint64_t n, uint64_t sigma, uint64_t smooth) {
    if (sigma < 2 * n) return;
    ++report.abundant;
    if (in_list[smooth / 64] >> (smooth % 64) & 1) return;
    ++report.outside_list;
    if (!is_deficient(sigma - n, primes)) return;
    ++report.missed;
    if (report.first_missed.size() < 10) report.first_missed.push_back(n);
  });
  return report;
}
