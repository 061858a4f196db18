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

// The work log of a run of valdrin --slice first-end a a.
std::string slice_log(int a, int first, int end) {
  return "25/12/2026, 04.17.33: Doing range " + std::to_string(a) + "*10e6 slice " + std::to_string(first) + "-" +
         std::to_string(end) + "...\nRange took 0.5 sec.\n" + closing;
}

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

// A range counts as covered by its slices only when they hold all its blocks, each once; a slice
// alone never passes for its range, and a whole block covers the range whatever its slices.
TEST(CheckCoverage, SlicesCoverTheirRangeOnlyTogether) {
  TempDir dir;
  write_file(dir.path / "s1.txt", slice_log(7, 0, 2500));
  write_file(dir.path / "s2.txt", slice_log(7, 2500, 9000));
  write_file(dir.path / "s3.txt", slice_log(7, 9000, 10000));
  write_file(dir.path / "s2wide.txt", slice_log(7, 2000, 9000));
  write_file(dir.path / "whole8.txt", block(8) + closing);
  write_file(dir.path / "s8.txt", slice_log(8, 0, 100));
  write_file(dir.path / "begun.txt", "25/12/2026, 04.17.33: Doing range 8*10e6 slice 100-200...\n");
  struct Case {
    std::vector<std::string> logs;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"s1.txt", "s2.txt", "s3.txt", "whole8.txt"}, 0, "ranges 7 to 8: every range covered\n"},
      {{"s3.txt", "s1.txt", "s2.txt", "s8.txt", "whole8.txt"}, 0, "ranges 7 to 8: every range covered\n"},
      {{"s1.txt", "s3.txt", "whole8.txt"}, 1,
       "ranges not covered: 7\nslices that do not cover their range: range 7: blocks 2500-9000 missing\n"},
      {{"s1.txt", "s2wide.txt", "s3.txt", "whole8.txt"}, 1,
       "ranges not covered: 7\nslices that do not cover their range: range 7: blocks 2000-2500 held more than once\n"},
      {{"s1.txt", "s2.txt", "s2.txt", "s3.txt", "whole8.txt"}, 1,
       "ranges not covered: 7\nslices that do not cover their range: range 7: blocks 2500-9000 held more than once\n"},
      {{"s1.txt", "s2.txt", "s3.txt", "s8.txt", "begun.txt"}, 1,
       "begun.txt: no closing lines: the run did not finish (resume it with valdrin --resume)\n"
       "ranges not covered: 8\n"
       "slices that do not cover their range: range 8: blocks 100-10000 missing\n"
       "slice begun but not completed: range 8 blocks 100-200\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"7", "8"};
    args.insert(args.end(), c.logs.begin(), c.logs.end());
    const ProcessResult r = check(dir, args);
    EXPECT_EQ(r.exit_code, c.status) << c.logs[1];
    EXPECT_EQ(r.out, c.out) << c.logs[1];
  }
  // Range 0 too (a range number that reads as false).
  write_file(dir.path / "z1.txt", slice_log(0, 0, 30));
  write_file(dir.path / "z2.txt", slice_log(0, 30, 10000));
  const ProcessResult zero = check(dir, {"0", "1", "z2.txt", "z1.txt", "s8.txt"});
  EXPECT_EQ(zero.out, "ranges not covered: 1\n");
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
