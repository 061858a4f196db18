// The real valdrin binary on several threads: the console and both files byte for byte the same
// as a single-threaded run (timing and date texts masked) on a span with a cycle; the status
// line only on standard error; every refused option with its message, exit status 2 and nothing
// created; --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "arith/kernel_set.hpp"
#include "masked_output.hpp"
#include "support/pari_oracle.hpp"
#include "search/range_digest.hpp"
#include "support/temp_dir.hpp"

namespace {

// Three entries of the full iq list, 64 among them: range 9751890 holds the amicable pair
// 624121010473024 = 64 * 9751890788641 and 634027693178816. About 1.5 s a range; the span
// 9751889 to 9751892 is four ranges.
const char* const fixture_list = "8 15\n50 93\n64 127\n";
const char* const first_range = "9751889";
const char* const last_range = "9751892";
const std::string span_suffix = std::string(first_range) + "-" + last_range + ".txt";

std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
  return names;
}

// One run in a fresh directory with the fixture list: its exit status, streams and both files.
struct RunResult {
  ProcessResult result;
  std::string cycles, worklog, digest;
  std::set<std::string> files;
};

RunResult run_in_fresh_dir(const std::vector<std::string>& args, const std::string& suffix = span_suffix) {
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", fixture_list);
  std::vector<std::string> argv = {VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r;
  r.result = run_process(argv, dir.path);
  r.cycles = read_file(dir.path / ("output_korvat_" + suffix));
  r.worklog = read_file(dir.path / ("workdone_korvat_" + suffix));
  r.digest = read_file(dir.path / ("digest_korvat_" + suffix));
  r.files = files_in(dir);
  return r;
}

// The digest lines with their notes (version, kernels) taken off, each line read back first; the
// notes must name this version and, where kernels is given, that set or path.
std::string digest_core(const std::string& text, const std::string& kernels = "") {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    RangeDigest d;
    std::string fault;
    EXPECT_TRUE(parse_digest_line(line, d, fault)) << fault;
    EXPECT_EQ(d.version, "1.0") << line;
    if (!kernels.empty()) {
      EXPECT_EQ(d.kernels, kernels) << line;
    }
    d.version.clear();
    d.kernels.clear();
    out += digest_line(d) + "\n";
  }
  return out;
}

// The same bytes as the single-threaded run, but for the notes of the digest lines, which name
// the path or kernels of each (kernels, when given).
void expect_same_as_single_threaded(const RunResult& r, const RunResult& one, const std::string& kernels = "") {
  EXPECT_EQ(r.result.exit_code, 0);
  EXPECT_EQ(masked(r.result.out), masked(one.result.out));
  EXPECT_EQ(r.cycles, one.cycles);
  EXPECT_EQ(masked(r.worklog), masked(one.worklog));
  if (kernels.empty()) {
    EXPECT_EQ(r.digest, one.digest);
  } else {
    EXPECT_EQ(digest_core(r.digest, kernels), digest_core(one.digest));
  }
  EXPECT_EQ(r.files, one.files);
}

// One single-threaded run of the span (about 6 s) is the reference for the runs on several
// threads, all in one test so that it is made once.
TEST(ThreadsBinary, SeveralThreadsWriteTheSameBytesAsOne) {
  const RunResult one = run_in_fresh_dir({"--threads", "1", first_range, last_range});
  {
    SCOPED_TRACE("--threads 1: the pair, in order");
    ASSERT_EQ(one.result.exit_code, 0) << one.result.err;
    EXPECT_EQ(one.result.err, "");
    EXPECT_EQ(one.cycles, "New cycle found!!\n624121010473024\n634027693178816\n");
    // The pair checked with PARI: each is the other's sum of proper divisors.
    const std::vector<u128> sigma = pari_sigma({624121010473024ULL, 634027693178816ULL});
    ASSERT_EQ(sigma.size(), 2u);
    EXPECT_TRUE(sigma[0] == u128{624121010473024ULL} + 634027693178816ULL);
    EXPECT_TRUE(sigma[1] == sigma[0]);
    std::string doing, log;
    for (int a = 9751889; a <= 9751892; ++a) {
      const std::string line = "<date>: Doing range " + std::to_string(a) + "*10e6...\n";
      doing += line + (a == 9751890 ? "New cycle found!!\n624121010473024\n634027693178816\n" : "");
      log += line + "Range took <s> sec.\n";
    }
    const std::string closing = "all range is done\nfound 1 cycles.\n";
    const std::string console = masked(one.result.out);
    const std::string start = "Start the main search...\n";
    ASSERT_NE(console.find(start), std::string::npos) << console;
    EXPECT_EQ(console.substr(console.find(start) + start.size()), doing + closing);
    EXPECT_EQ(masked(one.worklog), log + closing);
    // One digest line per range, in order; the pair's range has its cycle.
    std::istringstream digests(one.digest);
    int a = 9751889;
    for (std::string line; std::getline(digests, line); ++a) {
      RangeDigest d;
      std::string fault;
      ASSERT_TRUE(parse_digest_line(line, d, fault)) << fault;
      EXPECT_EQ(d.range, static_cast<uint64_t>(a));
      EXPECT_EQ(d.counts.cycles, a == 9751890 ? 1u : 0u);
      EXPECT_GT(d.counts.terms, 0u);
    }
    EXPECT_EQ(a, 9751893);
  }
  {
    SCOPED_TRACE("--threads 8 among the range numbers");
    // Standard error is no terminal, so there is no status line.
    const RunResult r = run_in_fresh_dir({first_range, "--threads", "8", last_range});
    expect_same_as_single_threaded(r, one);
    EXPECT_EQ(r.result.err, "");
  }
  {
    SCOPED_TRACE("--plain on all hardware threads");
    const RunResult r = run_in_fresh_dir({"--plain", first_range, last_range, "--quiet"});
    expect_same_as_single_threaded(r, one, "plain");
    EXPECT_EQ(r.result.err, "");
  }
  {
    SCOPED_TRACE("--serial on 2 threads");
    const RunResult r = run_in_fresh_dir({"--serial", "--threads", "2", "--quiet", first_range, last_range});
    expect_same_as_single_threaded(r, one);
  }
  {
    SCOPED_TRACE("--progress on 3 threads");
    const RunResult r = run_in_fresh_dir({"--progress", "--threads=3", first_range, last_range});
    expect_same_as_single_threaded(r, one);
    const std::string& err = r.result.err;
    EXPECT_EQ(err.rfind("\r0/4 ranges done (0.0%), -- ranges/min, 0 cycles, time left unknown", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    // It ends taken off: blanks over it and the cursor back at the start of the line.
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err.back(), '\r');
    EXPECT_EQ(err[err.size() - 2], ' ');
    for (const std::string* text : {&r.cycles, &r.worklog, &r.result.out}) {
      EXPECT_EQ(text->find("ranges done"), std::string::npos);
      EXPECT_EQ(text->find('\r'), std::string::npos);
    }
  }
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedOptions : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOptions, MessageExitStatus2AndNothingCreated) {
  const RefusedCase& c = GetParam();
  const RunResult r = run_in_fresh_dir(c.args, "3-4.txt");
  EXPECT_EQ(r.result.exit_code, 2);
  EXPECT_EQ(r.result.out, "");
  EXPECT_EQ(r.result.err, std::string(c.error) + "\n");
  EXPECT_EQ(r.files, std::set<std::string>{"iqs_selk.txt"});
}

const RefusedCase refused_cases[] = {
    {"unknown", {"3", "4", "--fast"}, "valdrin: unknown option \"--fast\" (valdrin --help lists the options)"},
    {"unknown_before_help", {"--fast", "--help"}, "valdrin: unknown option \"--fast\" (valdrin --help lists the options)"},
    {"threads_zero", {"--threads", "0", "3", "4"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"0\""},
    {"threads_word", {"3", "--threads", "x", "4"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"x\""},
    {"threads_too_many", {"3", "4", "--threads=5000"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"5000\""},
    {"threads_without_value", {"3", "4", "--threads"}, "valdrin: option --threads needs a value"},
    {"value_to_a_flag", {"--progress=1", "3", "4"}, "valdrin: option --progress takes no value"},
    {"no_range_numbers", {"--threads", "4"}, "valdrin: no range numbers given (valdrin --help shows the usage)"},
    {"negative_after_options", {"--quiet", "-5", "4"},
     "valdrin: the first range number \"-5\" is negative; range numbers are 0 or more"},
};

INSTANTIATE_TEST_SUITE_P(ThreadsBinary, RefusedOptions, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadsBinary, HelpAndVersionOnStandardOutput) {
  std::string help;
  const std::string auto_kernels = kernel_set_name(best_kernel_set(processor_features()));
  for (const std::string& line : help_lines(static_cast<int32_t>(std::thread::hardware_concurrency()), auto_kernels)) {
    help += line + "\n";
  }
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, help},
      {{"3", "4", "--help"}, help},
      {{"--version"}, "Valdrin version 1.0\n"},
      {{"--threads", "2", "--version", "3"}, "Valdrin version 1.0\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_in_fresh_dir(c.args, "3-4.txt");
    EXPECT_EQ(r.result.exit_code, 0) << c.args[0];
    EXPECT_EQ(r.result.out, c.out) << c.args[0];
    EXPECT_EQ(r.result.err, "") << c.args[0];
    EXPECT_EQ(r.files, std::set<std::string>{"iqs_selk.txt"}) << c.args[0];
  }
}

}  // namespace
