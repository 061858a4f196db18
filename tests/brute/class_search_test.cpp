// valdrin --digits D over every range of its class, with the class's full list written by
// valdrin-iqlist --digits D, against the brute-force enumeration: the same cycle reports and the
// same too-long lines (for 6 and 7 on the plain path too). Classes 6 and 7 in every run, 8 among
// the slow tests (the enumeration takes about 20 s on 2 threads), 9 and 10 by hand: label
// exhaustive, and only with VALDRIN_EXHAUSTIVE=1 (VALDRIN_BRUTE_THREADS sets the threads of both
// sides):
//   VALDRIN_EXHAUSTIVE=1 VALDRIN_BRUTE_THREADS=8 ctest --test-dir build/release -L exhaustive -V
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "class_checks.hpp"
#include "support/temp_dir.hpp"

namespace {

// The last range of each class: that of the largest odd q <= 10^D div iq_min, iq_min = 12 up to
// 9 digits (rule 1 drops 8 there) and 8 from 10 on: 10^7 div 12 < 10^6, 10^8 div 12 = 8,333,333,
// 10^9 div 12 = 83,333,333, 10^10 div 8 = 1,250,000,000 (even: 1,249,999,999 is the last q).
uint64_t last_range(int digits) {
  switch (digits) {
    case 8: return 8;
    case 9: return 83;
    case 10: return 1249;
    default: return 0;
  }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class ClassSearch : public testing::TestWithParam<int> {};

TEST_P(ClassSearch, SameResultsAsTheEnumeration) {
  const int digits = GetParam();
  if (!exhaustive_wanted(digits)) GTEST_SKIP() << "class " << digits << " runs only with VALDRIN_EXHAUSTIVE=1";
  const BruteClass c = brute_class(digits);
  const std::string d = std::to_string(digits);
  const std::string threads = std::to_string(brute_threads());
  TempDir dir;
  const ProcessResult list = run_process({VALDRIN_IQLIST_BINARY, "--digits", d}, dir.path);
  ASSERT_EQ(list.exit_code, 0) << list.err;

  const std::string last = std::to_string(last_range(digits));
  auto start = std::chrono::steady_clock::now();
  const ProcessResult run =
      run_process({VALDRIN_BINARY, "--digits", d, "--threads", threads, "--quiet", "0", last}, dir.path);
  const double search_seconds = seconds_since(start);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string error;
  ClassResults searched = parse_cycles_text(read_file(dir.path / ("output_korvat_d" + d + "_0-" + last + ".txt")), error);
  ASSERT_EQ(error, "");
  searched.sort();

  start = std::chrono::steady_clock::now();
  const ClassResults enumerated = enumerate_class(c, brute_threads());
  const double enumeration_seconds = seconds_since(start);
  EXPECT_EQ(searched, enumerated) << results_difference(enumerated, searched);
  EXPECT_NE(run.out.find("found " + std::to_string(enumerated.cycles.size()) + " cycles."), std::string::npos);
  expect_true_cycles(c, enumerated);
  // The plain reference path as well, where the class is small.
  if (digits <= 7) {
    const ProcessResult plain = run_process(
        {VALDRIN_BINARY, "--digits", d, "--threads", threads, "--quiet", "--plain", "0", last}, dir.path);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    ClassResults reference =
        parse_cycles_text(read_file(dir.path / ("output_korvat_d" + d + "_0-" + last + ".txt")), error);
    ASSERT_EQ(error, "");
    reference.sort();
    EXPECT_EQ(reference, enumerated) << "plain path: " << results_difference(enumerated, reference);
  }
  std::printf("class %d: %zu cycles (%zu amicable pairs), %zu too long; valdrin %.1f s, enumeration %.1f s on %s threads\n",
              digits, enumerated.cycles.size(), count_of_size(enumerated, 2), enumerated.too_long.size(), search_seconds,
              enumeration_seconds, threads.c_str());
}

// The top of the largest class: valdrin --digits 17 on its last range, with a partial list (8, the
// only iq of the full list that pairs with its q; a partial list is a legitimate way to split a
// search by iq), against the same pairs examined one by one with exact divisor sums of the
// enumeration's own: n up to 10^17, t up to about 5.7 * 10^17.
TEST(ClassSearchTop, LastRangeOfSeventeenDigits) {
  const BruteClass c = brute_class(17);
  const uint64_t range = 12499999999;
  TempDir dir;
  write_file(dir.path / "iqs_selk_d17.txt", "8 15\n");
  const std::vector<uint64_t> iqs = {8};
  const std::string a = std::to_string(range);
  const ProcessResult run = run_process({VALDRIN_BINARY, "--digits", "17", "--threads", "2", "--quiet", a}, dir.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string error;
  ClassResults searched = parse_cycles_text(read_file(dir.path / ("output_korvat_d17_" + a + "-" + a + ".txt")), error);
  ASSERT_EQ(error, "");
  searched.sort();

  // The pairs of the range: odd q without a prime factor up to 53, each listed iq with
  // 10^16 < iq * q <= 10^17.
  std::vector<uint64_t> ns;
  for (uint64_t q = range * 1000000; q < (range + 1) * 1000000; ++q) {
    bool rough = q % 2 == 1;
    for (uint64_t p : {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) rough = rough && q % p != 0;
    if (!rough) continue;
    for (const uint64_t iq : iqs) {
      if (iq > c.n_ceiling / q) break;
      if (iq * q > c.n_floor) ns.push_back(iq * q);
    }
  }
  ASSERT_GT(ns.size(), 100000U);
  const ClassResults examined = examine_numbers(c, ns);
  EXPECT_EQ(searched, examined) << results_difference(examined, searched);
  EXPECT_NE(run.out.find("found " + std::to_string(examined.cycles.size()) + " cycles."), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(SixSeven, ClassSearch, testing::Values(6, 7));
INSTANTIATE_TEST_SUITE_P(SlowEight, ClassSearch, testing::Values(8));
INSTANTIATE_TEST_SUITE_P(ExhaustiveNineTen, ClassSearch, testing::Values(9, 10));

}  // namespace
