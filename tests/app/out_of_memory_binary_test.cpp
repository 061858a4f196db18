// valdrin under an address-space limit (ulimit -v) at sizes where each of its large allocations
// fails in turn: one line naming what could not be allocated and how much the run needs, exit
// status 2 while no file was touched and 1 after, the lock released, no core dump, and files
// that a resume without the limit completes to those of an unlimited run. The figure the line
// gives is enough: a run under a limit of that size completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "class_run_support.hpp"
#include "masked_output.hpp"

namespace fs = std::filesystem;

namespace {

// The run's files (the work log masked), or "" for each that is missing.
std::vector<std::string> run_files(const TempDir& dir, const std::string& span) {
  std::vector<std::string> files;
  for (const char* role : {"output", "workdone", "digest"}) {
    const fs::path f = dir.path / (std::string(role) + "_korvat_" + span + ".txt");
    files.push_back(fs::exists(f) ? masked(read_file(f)) : "");
  }
  return files;
}

ProcessResult run_limited(const TempDir& dir, uint64_t limit_mb, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/bash", "-c", "ulimit -v " + std::to_string(limit_mb * 1024) + " && exec \"$@\"",
                                   "bash", VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path);
}

// The "needs about N MB" of an out-of-memory line.
uint64_t needed_mb(const std::string& line) {
  const std::string key = "needs about ";
  const size_t at = line.find(key);
  return at == std::string::npos ? 0 : std::stoull(line.substr(at + key.size()));
}

struct Shortage {
  int digits;
  std::vector<std::string> args;  // after --digits D
  std::string span;               // the files' tag and span
  uint64_t limit_mb;
  std::vector<std::string> whats;  // what could not be allocated: one of these
  int status;                     // 2: before the files, 1: after
};

void PrintTo(const Shortage& k, std::ostream* os) { *os << k.digits << " digits under " << k.limit_mb << " MB"; }

class OutOfMemory : public testing::TestWithParam<Shortage> {};

TEST_P(OutOfMemory, OneLineTheLockReleasedAndTheFilesResumable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than these limits";
#endif
  const Shortage& k = GetParam();
  TempDir dir;
  const std::string digits = std::to_string(k.digits);
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", digits}, dir.path).exit_code, 0);
  std::vector<std::string> args = {"--digits", digits, "--quiet"};
  args.insert(args.end(), k.args.begin(), k.args.end());
  const std::set<std::string> before = files_in(dir);

  const ProcessResult r = run_limited(dir, k.limit_mb, args);
  EXPECT_EQ(r.exit_code, k.status) << r.err;
  bool named = false;
  for (const std::string& what : k.whats) named = named || r.err.rfind("valdrin: out of memory: cannot allocate " + what, 0) == 0;
  EXPECT_TRUE(named) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  const std::string need = "; the " + digits + "-digit class on ";
  EXPECT_NE(r.err.find(need), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path / ("lock_korvat_" + k.span + ".txt")));
  if (k.status == 2) {
    EXPECT_EQ(files_in(dir), before);
  }

  // An unlimited run gives the reference files; the stopped run resumes to them, or, when it
  // touched nothing, runs again to them under a limit of the size its line gave.
  TempDir whole;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", digits}, whole.path).exit_code, 0);
  ASSERT_EQ(run_valdrin(whole, args).exit_code, 0);
  const std::vector<std::string> reference = run_files(whole, k.span);
  if (k.status == 1) {
    std::vector<std::string> resume = args;
    resume.push_back("--resume");
    const ProcessResult resumed = run_valdrin(dir, resume);
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_EQ(run_files(dir, k.span), reference);
  }
  TempDir enough;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", digits}, enough.path).exit_code, 0);
  const uint64_t mb = needed_mb(r.err);
  ASSERT_GT(mb, k.limit_mb) << r.err;
  const ProcessResult within = run_limited(enough, mb, args);
  EXPECT_EQ(within.exit_code, 0) << "under " << mb << " MB: " << within.err;
  EXPECT_EQ(run_files(enough, k.span), reference);
}

// The sizes lie well between the steps of the start-up: about 30 MB for the program and the
// watching thread, 34 MB of prime table, 305 MB of iq list capacity, 162 MB of rough table, and
// for each of the 8-digit run's 8 workers its window, stack and malloc arena.
INSTANTIATE_TEST_SUITE_P(
    Limits, OutOfMemory,
    testing::Values(Shortage{6, {"--threads", "1", "0"}, "d6_0-0", 45, {"the prime table"}, 2},
                    Shortage{6, {"--threads", "1", "0"}, "d6_0-0", 250, {"the iq list"}, 2},
                    Shortage{6, {"--threads", "2", "0"}, "d6_0-0", 430, {"the rough table"}, 1},
                    // Which of the workers' allocations fails first depends on their order.
                    Shortage{8, {"--threads", "8", "1", "8"}, "d8_1-8", 900,
                             {"the window of a worker thread", "the stack of worker thread "}, 1}),
    [](const testing::TestParamInfo<Shortage>& i) {
      // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on "d" + std::string&&.
      std::string name = "d";
      name += std::to_string(i.param.digits);
      name += "_";
      name += std::to_string(i.param.limit_mb);
      name += "_MB";
      return name;
    });

}  // namespace
