// Tests of the candidate scan on crafted windows and iq lists. With q = 1 and a chosen divisor sum
// for iq, a pair has n = iq and any wanted t; from t on every term is real, and each sequence the
// cases rely on is checked with PARI. Built twice: plainly, and with the scan counters
// (VALDRIN_STATS), which show at which test each pair ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "search/scan.hpp"
#include "search_support.hpp"
#include "support/pari_oracle.hpp"

namespace {

// The amicable pair of range 9751890: 624121010473024 = 64 * 9751890788641.
constexpr uint64_t amicable_small = 624121010473024ULL;
constexpr uint64_t amicable_large = 634027693178816ULL;
constexpr uint64_t amicable_q = 9751890788641ULL;
// s(amicable_into) = amicable_large: a way into the pair from above both members.
constexpr uint64_t amicable_into = 977291093943802ULL;  // 2 * 11^2 * 4038392950181
// s(t_up) = x_up < t_up and s(x_up) > t_up.
constexpr uint64_t t_up = 392620167010928ULL;
constexpr uint64_t x_up = 368082226426552ULL;
// s(t_down) = x_down > 10^10 and s(x_down) = 100001017 <= 10^10.
constexpr uint64_t t_down = 306836912227861ULL;  // 3041 * 100900004021
constexpr uint64_t x_down = 100900007063ULL;     // 1009 * 100000007
// Products of two primes with s(t) = P1 + P2 + 1 below 10^10, one of them above 10^15.
constexpr uint64_t t_small_s = 121011638027837ULL;
constexpr uint64_t t_small_s_above_ceiling = 1024032896011187ULL;  // 32000011 * 32001017
constexpr uint64_t big_prime = 20000000000021ULL;
// 2^24 * P with P the largest prime below 2^25 - 1: no prefix of t is abundant, t itself is.
constexpr uint64_t t_abundant_by_cofactor = 562949299109888ULL;

// The sequence after t_long keeps 27 terms in (10^10, t_long), then falls below 10^10.
constexpr uint64_t t_long = 661262350986526ULL;

constexpr uint64_t plain_n = 200000000000002ULL;  // an n that lies on none of the sequences
constexpr uint64_t low_n = 100000000000002ULL;    // the same, below the smaller t

std::string num(uint64_t x) { return std::to_string(x); }

// Runs the scan on window w and checks that both streams got exactly want, console first.
RangeOutput scan(const Window& w, ScanStats* stats) {
  RangeOutput out;
  scan_window(w, config_of(), out, stats);
  return out;
}

class Scan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_F(Scan, TheCraftedSequencesAreReal) {
  const std::vector<uint64_t> xs = {amicable_small, amicable_large, amicable_into, t_up, x_up, t_down, x_down,
                                    t_small_s, t_small_s_above_ceiling, 12 * big_prime, 30 * big_prime,
                                    6 * big_prime, t_abundant_by_cofactor};
  const auto s = pari_aliquot(xs);
  ASSERT_EQ(s.size(), xs.size());
  EXPECT_EQ(s[0], amicable_large);
  EXPECT_EQ(s[1], amicable_small);
  EXPECT_EQ(s[2], amicable_large);
  EXPECT_EQ(s[3], x_up);
  EXPECT_GT(s[4], t_up);
  EXPECT_EQ(s[5], x_down);
  EXPECT_LE(s[6], 10000000000ULL);
  EXPECT_LE(s[7], 10000000000ULL);
  EXPECT_LE(s[8], 10000000000ULL);
  EXPECT_GT(s[9], 12 * big_prime);
  EXPECT_GT(s[10], 30 * big_prime);
  EXPECT_GT(s[11], 6 * big_prime);
  EXPECT_GE(s[12], t_abundant_by_cofactor);
  EXPECT_GT(x_down, 10000000000ULL);
  EXPECT_EQ(amicable_small, 64 * amicable_q);
  EXPECT_EQ(pari_isprime({big_prime, 4038392950181ULL}), (std::vector<bool>{true, true}));
}

// One pair (n, t) on a window whose only live entry is q = 1 at index 1, with sigma(iq) = t + n.
struct ExitCase {
  const char* name;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;  // (n, t), n ascending
  std::vector<std::string> lines;                    // on the console, and the same in the cycles file
  ScanStats stats;                                   // examined, fast pass, factored, steps
};

const std::vector<ExitCase>& exit_cases() {
  static const std::vector<ExitCase> cases = {
      {"t_below_n", {{plain_n, plain_n - 1}}, {}, {1, 0, 0, 0}},
      {"n_equal_to_1e14_is_dropped", {{100000000000000ULL, t_down}}, {}, {1, 0, 0, 0}},
      // x_down is followed, and its successor falls to 10^10 or below.
      {"n_above_1e14_then_a_term_at_most_1e10", {{low_n, t_down}}, {}, {1, 1, 1, 1}},
      // 10^15 is examined (q = 1); 10^15 + 2 is beyond the admissible prefix.
      {"n_equal_to_1e15_is_examined",
       {{1000000000000000ULL, t_small_s_above_ceiling}, {1000000000000002ULL, t_small_s_above_ceiling}},
       {},
       {1, 1, 1, 0}},
      {"abundance_exit_at_3", {{plain_n, 12 * big_prime}}, {}, {1, 1, 0, 0}},
      {"abundance_exit_at_5", {{plain_n, 30 * big_prime}}, {}, {1, 1, 0, 0}},
      // 2 * 3 is perfect, not abundant: t = 6P is factored in full and then dropped.
      {"perfect_prefix_is_no_exit", {{low_n, 6 * big_prime}}, {}, {1, 1, 1, 0}},
      {"s_of_t_at_least_t", {{plain_n, t_abundant_by_cofactor}}, {}, {1, 1, 1, 0}},
      {"s_of_t_at_most_1e10", {{low_n, t_small_s}}, {}, {1, 1, 1, 0}},
      {"a_term_above_t", {{plain_n, t_up}}, {}, {1, 1, 1, 1}},
      // t = the larger amicable member: the term after s(t) is t itself.
      {"a_term_equal_to_t", {{plain_n, amicable_large}}, {}, {1, 1, 1, 1}},
      // The sequence enters the amicable pair, which does not contain n: caught at step 4.
      {"a_cycle_avoiding_n", {{plain_n, amicable_into}}, {}, {1, 1, 1, 3}},
      {"return_to_n_at_once",
       {{amicable_large, amicable_into}},
       {"New cycle found!!", num(amicable_large), num(amicable_small)},
       {1, 1, 1, 0}},
      {"return_to_n_after_a_step",
       {{amicable_small, amicable_into}},
       {"New cycle found!!", num(amicable_small), num(amicable_large)},
       {1, 1, 1, 1}},
  };
  return cases;
}

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ScanExit : public ::testing::TestWithParam<ExitCase> {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_P(ScanExit, EndsThePairWhereItShould) {
  const ExitCase& c = GetParam();
  std::vector<std::pair<uint64_t, uint64_t>> list;
  for (const auto& [n, t] : c.pairs) list.emplace_back(n, t + n);
  set_iq_list(list);
  auto w = crafted_window({{1, 1, 1}});
  ScanStats stats;
  const RangeOutput out = scan(*w, &stats);
  EXPECT_EQ(lines_to(out, Stream::console), c.lines);
  EXPECT_EQ(lines_to(out, Stream::cycles), c.lines);
  EXPECT_EQ(out.cycles, c.lines.empty() ? 0 : 1);
#ifdef VALDRIN_STATS
  EXPECT_EQ(stats.pairs_examined, c.stats.pairs_examined);
  EXPECT_EQ(stats.pairs_fast_pass, c.stats.pairs_fast_pass);
  EXPECT_EQ(stats.t_factored, c.stats.t_factored);
  EXPECT_EQ(stats.steps_followed, c.stats.steps_followed);
#else
  EXPECT_EQ(stats.pairs_examined + stats.pairs_fast_pass + stats.t_factored + stats.steps_followed, 0u);
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanExit, ::testing::ValuesIn(exit_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Cycles come in the order of the pairs: ascending q, and for one q ascending iq. The crafted pairs
// (amicable_small, 1) and (amicable_large, 1) and the real pair (64, 9751890788641) give three reports.
TEST_F(Scan, ReportsComeInTheOrderOfThePairs) {
  const uint64_t sigma_q = pari_sigma_of(amicable_q);
  set_iq_list({{64, 127}, {amicable_small, amicable_into + amicable_small}, {amicable_large, amicable_into + amicable_large}});
  auto w = crafted_window({{1, 1, 1}, {2, amicable_q, sigma_q}});
  const std::vector<std::string> small_first = {"New cycle found!!", num(amicable_small), num(amicable_large)};
  const std::vector<std::string> large_first = {"New cycle found!!", num(amicable_large), num(amicable_small)};
  std::vector<std::string> want = small_first;
  want.insert(want.end(), large_first.begin(), large_first.end());
  want.insert(want.end(), small_first.begin(), small_first.end());
  // Each line goes to the console and then to the cycles file.
  std::vector<std::pair<Stream, std::string>> interleaved;
  for (const auto& line : want) {
    interleaved.emplace_back(Stream::console, line);
    interleaved.emplace_back(Stream::cycles, line);
  }
  // A second call over the same window starts again from the end of the iq list.
  for (int call = 0; call < 2; ++call) {
    ScanStats stats;
    const RangeOutput out = scan(*w, &stats);
    EXPECT_EQ(out.lines, interleaved) << "call " << call;
    EXPECT_EQ(out.cycles, 3);
  }
}

// The admissible prefix shrinks as q grows and stops at -1; nothing beyond it is read.
TEST_F(Scan, AdmissiblePrefixShrinksWithQ) {
  const uint64_t e14 = 100000000000000ULL;
  // sigma(iq) = iq, sigma(q) = q: every t is 0 and every pair is dropped by the fast reject.
  set_iq_list({{2 * e14, 2 * e14}, {3 * e14, 3 * e14}, {5 * e14, 5 * e14}, {10 * e14, 10 * e14}});
  auto w = crafted_window({{1, 1, 1}, {3, 2, 2}, {5, 3, 3}, {7, 5, 5}, {9, 7, 7}, {11, 1000000000000001ULL, 1000000000000001ULL}});
  ScanStats stats;
  const RangeOutput out = scan(*w, &stats);
  EXPECT_TRUE(out.lines.empty());
#ifdef VALDRIN_STATS
  EXPECT_EQ(stats.pairs_examined, 4u + 3u + 2u + 1u + 0u + 0u);
  EXPECT_EQ(stats.pairs_fast_pass, 0u);
#endif
}

TEST_F(Scan, EmptyIqListGivesNoPairs) {
  set_iq_list({});
  auto w = crafted_window({{1, 1, 1}, {2, amicable_q, amicable_q + 1}});
  ScanStats stats;
  const RangeOutput out = scan(*w, &stats);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_EQ(stats.pairs_examined, 0u);
}

// Progress lines follow the pairs of each live entry whose index is a multiple of 100, on the
// console only; rejected entries at such indexes write nothing.
TEST_F(Scan, ProgressLinesForLiveIndexesThatAreMultiplesOf100) {
  set_iq_list({{amicable_small, amicable_into + amicable_small}});
  auto w = crafted_window({{0, 1, 1}, {150, 2, 3}, {400, 3, 4}, {999900, 5, 6}});
  const RangeOutput out = scan(*w, nullptr);
  std::vector<std::string> indexes;
  ASSERT_EQ(out.lines.size(), 6u + 3u);
  // The cycle of q = 1 at index 0 comes before the progress line of index 0.
  EXPECT_EQ(out.lines[0], std::make_pair(Stream::console, std::string("New cycle found!!")));
  for (size_t k = 6; k < out.lines.size(); ++k) {
    EXPECT_EQ(out.lines[k].first, Stream::console);
    const std::string& line = out.lines[k].second;
    const size_t mid = line.find(" is done. Time = ");
    ASSERT_TRUE(line.rfind("q = ", 0) == 0 && mid != std::string::npos) << line;
    const std::string seconds = line.substr(mid + 17);
    EXPECT_TRUE(!seconds.empty() && seconds.find_first_not_of("0123456789") == std::string::npos) << line;
    indexes.push_back(line.substr(4, mid - 4));
  }
  EXPECT_EQ(indexes, (std::vector<std::string>{"0", "400", "999900"}));
}

// A real window: range 9751890 with the one iq 64 holds exactly the pair 64 * 9751890788641.
TEST_F(Scan, RealWindowWithIq64FindsTheAmicablePair) {
  set_iq_list({{64, 127}});
  auto w = rejected_window();
  sieve_window(*w, range_start(9751890), test_rough_table());
  const RangeOutput out = scan(*w, nullptr);
  const std::vector<std::string> want = {"New cycle found!!", num(amicable_small), num(amicable_large)};
  EXPECT_EQ(lines_to(out, Stream::console), want);
  EXPECT_EQ(lines_to(out, Stream::cycles), want);
  EXPECT_EQ(out.cycles, 1);
}

// The sequence after t by PARI, up to and including the first term outside (10^10, t).
std::vector<uint64_t> pari_terms_after(uint64_t t) {
  const std::string script = "t = " + std::to_string(t) +
                             "; x = sigma(t) - t; while(x > 10^10 && x < t, print(x); x = sigma(x) - x); print(x)";
  std::vector<uint64_t> terms;
  for (const auto& line : gp_run(script)) terms.push_back(std::stoull(line));
  return terms;
}

class Follow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

// The step limit: a sequence with 27 terms in the band is too long for a limit of 16 (compared:
// x2 ... x17, after 15 divisor sums) and ends by itself under 32 or the scan's 1,024.
TEST_F(Follow, StepLimitWritesTheTooLongLineOnBothStreams) {
  const auto terms = pari_terms_after(t_long);
  ASSERT_EQ(terms.size(), 28u);
  EXPECT_LE(terms.back(), 10000000000ULL);
  const std::string line = num(plain_n) + " produces too long sequence";
  struct Limit {
    int32_t limit;
    FollowEnd end;
    uint64_t steps;
  };
  for (const Limit& c : {Limit{16, FollowEnd::too_long, 15}, Limit{32, FollowEnd::term_at_most_floor, 27},
                         Limit{1024, FollowEnd::term_at_most_floor, 27}}) {
    RangeOutput out;
    ScanStats stats;
    EXPECT_EQ(follow_sequence(config_of(SearchPath::fast, true, c.limit), plain_n, t_long, terms[0], out, &stats), c.end)
        << c.limit;
    const std::vector<std::pair<Stream, std::string>> want_lines =
        c.end == FollowEnd::too_long ? std::vector<std::pair<Stream, std::string>>{{Stream::console, line}, {Stream::cycles, line}}
                                     : std::vector<std::pair<Stream, std::string>>{};
    EXPECT_EQ(out.lines, want_lines) << c.limit;
    EXPECT_EQ(out.cycles, 0);
#ifdef VALDRIN_STATS
    EXPECT_EQ(stats.steps_followed, c.steps) << c.limit;
#endif
  }
}

// Each way the following ends, from the sequences of the exit cases.
TEST_F(Follow, EachEnd) {
  struct Case {
    uint64_t n, t, x2;
    FollowEnd end;
  };
  for (const Case& c : {Case{plain_n, t_down, x_down, FollowEnd::term_at_most_floor},
                        Case{plain_n, t_up, x_up, FollowEnd::term_at_least_t},
                        Case{plain_n, amicable_large, amicable_small, FollowEnd::term_at_least_t},
                        Case{plain_n, amicable_into, amicable_large, FollowEnd::cycle_avoiding_n},
                        Case{amicable_small, amicable_into, amicable_large, FollowEnd::returned_to_n},
                        Case{amicable_large, amicable_into, amicable_large, FollowEnd::returned_to_n}}) {
    RangeOutput out;
    EXPECT_EQ(follow_sequence(config_of(), c.n, c.t, c.x2, out), c.end) << c.n << " " << c.t;
    EXPECT_EQ(out.cycles, c.end == FollowEnd::returned_to_n ? 1 : 0);
  }
}

}  // namespace
