// tools/check_coverage.sh on work logs: the logs of real runs of adjoining spans cover their
// union; gaps, blocks begun but not completed, a log without its closing lines and a cycle count
// that disagrees with the cycles file are reported; a wrong command line is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

const std::string script = std::string(VALDRIN_SOURCE_DIR) + "/tools/check_coverage.sh";

ProcessResult check(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/sh", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path);
}

std::string block(int a) {
  return "22/12/2026, 06.17.33: Doing range " + std::to_string(a) + "*10e6...\nRange took 0.016 sec.\n";
}

const std::string closing = "all range is done\nfound 0 cycles.\n";

TEST(CheckCoverage, LogsOfRealRunsCoverTheirUnion) {
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", "8 15\n64 127\n");
  for (const auto& span : {std::vector<std::string>{"1", "3"}, std::vector<std::string>{"4", "6"}}) {
    const ProcessResult r = run_process({VALDRIN_BINARY, "--threads", "2", span[0], span[1]}, dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  const ProcessResult all = check(dir, {"1", "6", "workdone_korvat_1-3.txt", "workdone_korvat_4-6.txt"});
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "ranges 1 to 6: every range covered\n");
  const ProcessResult more = check(dir, {"0", "8", "workdone_korvat_4-6.txt", "workdone_korvat_1-3.txt"});
  EXPECT_EQ(more.exit_code, 1);
  EXPECT_EQ(more.out, "ranges not covered: 0 7-8\n");
}

TEST(CheckCoverage, GapsUnfinishedBlocksAndRunsReported) {
  TempDir dir;
  // Ranges 10, 11 and 13 complete, 12 begun when the run was killed; no closing lines.
  write_file(dir.path / "workdone_korvat_10-20.txt",
             block(10) + block(11) + "22/12/2026, 06.17.34: Doing range 12*10e6...\n" + block(13).substr(0, 60));
  // A second log covering 13 again and 15 to 16.
  write_file(dir.path / "workdone_korvat_13-16.txt", block(13) + block(15) + block(16) + closing);
  const ProcessResult r = check(dir, {"10", "17", "workdone_korvat_10-20.txt", "workdone_korvat_13-16.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "workdone_korvat_10-20.txt: no closing lines: the run did not finish (resume it with valdrin --resume)\n"
            "ranges not covered: 12 14 17\n"
            "ranges begun but not completed: 12\n");
}

TEST(CheckCoverage, CycleCountAgainstTheCyclesFile) {
  TempDir dir;
  write_file(dir.path / "workdone_korvat_5-5.txt", block(5) + "all range is done\nfound 1 cycles.\n");
  write_file(dir.path / "output_korvat_5-5.txt", "");
  const ProcessResult bad = check(dir, {"5", "5", "workdone_korvat_5-5.txt"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "workdone_korvat_5-5.txt: found 1 cycles, but ./output_korvat_5-5.txt lists 0\n"
                     "ranges 5 to 5: every range covered\n");
  write_file(dir.path / "output_korvat_5-5.txt", "New cycle found!!\n624121010473024\n634027693178816\n");
  const ProcessResult good = check(dir, {"5", "5", "workdone_korvat_5-5.txt"});
  EXPECT_EQ(good.exit_code, 0);
  EXPECT_EQ(good.out, "ranges 5 to 5: every range covered\n");
}

TEST(CheckCoverage, WrongCommandLinesRefused) {
  TempDir dir;
  write_file(dir.path / "log.txt", block(1) + closing);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"1", "2"}, {"x", "2", "log.txt"}, {"-1", "2", "log.txt"}, {"3", "2", "log.txt"}, {"1", "2", "missing.txt"}}) {
    const ProcessResult r = check(dir, args);
    EXPECT_EQ(r.exit_code, 2) << args[0] << " " << args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
