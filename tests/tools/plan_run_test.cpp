// A plan carried out: the whole 8-digit class planned in 16 units, each unit run as printed in one
// directory, gives the cycles of the whole-class run, digests that valdrin-digest summary finds
// complete and compare finds equal to the whole run's range by range, and work logs that
// check_coverage.sh finds covering the class; a slice left out or a block searched twice is
// caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/text_lines.hpp"

namespace {

// The cycles reported in a cycles file, each as its member lines, in file order.
std::vector<std::string> cycles_in(const std::string& text) {
  std::vector<std::string> cycles;
  for (const std::string& line : lines_of(text)) {
    if (line == "New cycle found!!") {
      cycles.emplace_back();
    } else if (!cycles.empty()) {
      cycles.back() += line + "\n";
    }
  }
  return cycles;
}

// The files of dir whose names start with prefix, sorted.
std::vector<std::string> files_starting(const TempDir& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a unit's line as printed, with this build's valdrin for the program name.
ProcessResult run_unit(const std::string& line, const TempDir& dir) {
  std::vector<std::string> argv = words_of(line);
  EXPECT_EQ(argv.at(0), "valdrin") << line;
  argv[0] = VALDRIN_BINARY;
  return run_process(argv, dir.path);
}

ProcessResult digest_tool(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> argv = {VALDRIN_DIGEST_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path);
}

TEST(PlanRun, UnitsOfTheEightDigitClassAddUpToTheWholeRun) {
  TempDir whole, units;
  for (const TempDir* d : {&whole, &units}) {
    const ProcessResult list = run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, d->path);
    ASSERT_EQ(list.exit_code, 0) << list.err;
  }
  const ProcessResult run = run_process({VALDRIN_BINARY, "--digits", "8", "0", "8"}, whole.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const ProcessResult plan = run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "16"}, units.path);
  ASSERT_EQ(plan.exit_code, 0) << plan.err;
  const std::vector<std::string> unit_lines = lines_of(plan.out);
  ASSERT_EQ(unit_lines.size(), 16u);
  std::vector<std::string> slices;
  for (const std::string& line : unit_lines) {
    if (line.find(" --slice ") != std::string::npos) slices.push_back(line);
    const ProcessResult r = run_unit(line, units);
    ASSERT_EQ(r.exit_code, 0) << line << "\n" << r.err;
  }
  ASSERT_GE(slices.size(), 2u) << "range 0 of the class is far heavier than a unit";

  // The cycles of the units are those of the whole run.
  std::vector<std::string> unit_cycles;
  for (const std::string& name : files_starting(units, "output_korvat_d8_")) {
    const std::vector<std::string> c = cycles_in(read_file(units.path / name));
    unit_cycles.insert(unit_cycles.end(), c.begin(), c.end());
  }
  std::vector<std::string> whole_cycles = cycles_in(read_file(whole.path / "output_korvat_d8_0-8.txt"));
  ASSERT_FALSE(whole_cycles.empty());
  std::sort(unit_cycles.begin(), unit_cycles.end());
  std::sort(whole_cycles.begin(), whole_cycles.end());
  EXPECT_EQ(unit_cycles, whole_cycles);

  // Their digests cover the class, and put together per range are the whole run's.
  const std::vector<std::string> digests = files_starting(units, "digest_korvat_d8_");
  ASSERT_EQ(digests.size(), 16u);
  std::vector<std::string> args = {"summary", "--span", "0", "8"};
  args.insert(args.end(), digests.begin(), digests.end());
  const ProcessResult summary = digest_tool(args, units);
  EXPECT_EQ(summary.exit_code, 0) << summary.out << summary.err;
  EXPECT_NE(summary.out.find("class 8: 9 ranges ("), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("class 8: ranges 0 to 8 without a digest: none\n"), std::string::npos) << summary.out;
  EXPECT_EQ(summary.out.find("do not cover"), std::string::npos) << summary.out;
  std::filesystem::copy_file(whole.path / "digest_korvat_d8_0-8.txt", units.path / "whole_digest.txt");
  args = {"compare", "whole_digest.txt"};
  args.insert(args.end(), digests.begin(), digests.end());
  const ProcessResult compare = digest_tool(args, units);
  EXPECT_EQ(compare.exit_code, 0) << compare.out << compare.err;
  EXPECT_NE(compare.out.find("ranges: 9\nagree: 9 (0-8)\ndisagree: 0\n"), std::string::npos) << compare.out;

  // Their work logs cover the class.
  std::vector<std::string> check = {"/bin/sh", std::string(VALDRIN_SOURCE_DIR) + "/tools/check_coverage.sh", "0", "8"};
  for (const std::string& name : files_starting(units, "workdone_korvat_d8_")) check.push_back(name);
  const ProcessResult coverage = run_process(check, units.path);
  EXPECT_EQ(coverage.exit_code, 0) << coverage.out << coverage.err;
  EXPECT_EQ(coverage.out, "ranges 0 to 8: every range covered\n");

  // One slice left out: its range is not complete.
  const std::vector<std::string> slice_words = words_of(slices[1]);
  const std::string left_out =
      "digest_korvat_d8_" + slice_words[5] + "-" + slice_words[6] + "_slice_" + slice_words[4] + ".txt";
  std::vector<std::string> without = {"summary", "--span", "0", "8"};
  for (const std::string& d : digests) {
    if (d != left_out) without.push_back(d);
  }
  ASSERT_EQ(without.size(), 4 + digests.size() - 1) << left_out;
  const ProcessResult missing = digest_tool(without, units);
  EXPECT_EQ(missing.exit_code, 1) << missing.out;
  EXPECT_NE(missing.out.find("class 8: range " + slice_words[5] + " in slices that do not cover it: blocks " +
                             slice_words[4] + " missing"),
            std::string::npos)
      << missing.out;

  // The first slice searched once more with one block of the next: that block twice.
  std::vector<std::string> first = words_of(slices[0]);
  const std::string first_slice = first[4];
  const int end = std::stoi(first_slice.substr(first_slice.find('-') + 1));
  first[4] = first_slice.substr(0, first_slice.find('-') + 1) + std::to_string(end + 1);
  std::string doubled_line;
  for (const std::string& w : first) doubled_line += (doubled_line.empty() ? "" : " ") + w;
  ASSERT_EQ(run_unit(doubled_line, units).exit_code, 0) << doubled_line;
  std::vector<std::string> doubled = {"summary", "--span", "0", "8"};
  const std::vector<std::string> all_digests = files_starting(units, "digest_korvat_d8_");
  ASSERT_EQ(all_digests.size(), 17u);
  doubled.insert(doubled.end(), all_digests.begin(), all_digests.end());
  const ProcessResult twice = digest_tool(doubled, units);
  EXPECT_EQ(twice.exit_code, 1) << twice.out;
  EXPECT_NE(twice.out.find("held more than once"), std::string::npos) << twice.out;
}

// One slice run: its files carry the slice, its lines cover only its blocks, its lock is gone
// when it ends, and --resume of the same slice finds its checkpoint (of another slice none).
TEST(PlanRun, SliceRunFilesAndResume) {
  TempDir dir;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, dir.path).exit_code, 0);
  const std::vector<std::string> args = {"--digits", "8", "--slice", "3-50", "0", "0"};
  std::vector<std::string> argv = {VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult r = run_process(argv, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string tag = "_korvat_d8_0-0_slice_3-50.txt";
  EXPECT_EQ(files_starting(dir, "lock_"), std::vector<std::string>{});
  for (const char* role : {"output", "workdone", "digest", "checkpoint"}) {
    EXPECT_EQ(files_starting(dir, role), std::vector<std::string>{role + tag});
  }
  const std::vector<std::string> log = lines_of(read_file(dir.path / ("workdone" + tag)));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find(": Doing range 0*10e6 slice 3-50..."), std::string::npos) << log[0];
  const std::string digest = read_file(dir.path / ("digest" + tag));
  EXPECT_NE(digest.find(" slice 3-50\n"), std::string::npos) << digest;
  // Progress lines only of the slice's entries 300 ... 4999: the first of them that of entry 400
  // (q = 401, a prime; q = 301 = 7 * 43 is not searched).
  std::vector<int> progress;
  for (const std::string& line : lines_of(r.out)) {
    if (line.rfind("q = ", 0) == 0) progress.push_back(std::stoi(line.substr(4)));
  }
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 400);
  EXPECT_LT(progress.back(), 5000);
  const std::string cycles = read_file(dir.path / ("output" + tag));
  // The slice searched on one thread (no parts) and on all (in parts) gives the same files.
  TempDir one;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, one.path).exit_code, 0);
  std::vector<std::string> argv_one = argv;
  argv_one.insert(argv_one.begin() + 1, {"--threads", "1"});
  ASSERT_EQ(run_process(argv_one, one.path).exit_code, 0);
  EXPECT_EQ(read_file(one.path / ("output" + tag)), cycles);
  EXPECT_EQ(read_file(one.path / ("digest" + tag)), digest);
  argv.insert(argv.begin() + 1, "--resume");
  const ProcessResult again = run_process(argv, dir.path);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_file(dir.path / ("output" + tag)), cycles);
  const ProcessResult other =
      run_process({VALDRIN_BINARY, "--resume", "--digits", "8", "--slice", "3-51", "0", "0"}, dir.path);
  EXPECT_EQ(other.exit_code, 2);
  EXPECT_NE(other.err.find("checkpoint_korvat_d8_0-0_slice_3-51.txt"), std::string::npos) << other.err;
}

}  // namespace
