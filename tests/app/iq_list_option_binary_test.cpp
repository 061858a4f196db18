// valdrin --iq-list FILE as a program: the named list is the one searched, for any class; a
// missing or unnamed file is refused before anything is created; a resume must read the list the
// run began with, and the line of a stopped run repeats the option.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "class_run_support.hpp"

namespace {

// The one iq of the full list that pairs with the q of the amicable pair 624121010473024,
// 634027693178816 in range 9751890 (624121010473024 = 64 * 9751890787079).
TEST(IqListOption, TheNamedListIsTheOneSearched) {
  TempDir dir;
  write_file(dir.path / "part_64.txt", "64 127\n");
  const ProcessResult r = run_valdrin(dir, {"--threads", "1", "--quiet", "--iq-list", "part_64.txt", "9751890"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("There are 1 of them in total"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir.path / "output_korvat_9751890-9751890.txt"),
            "New cycle found!!\n624121010473024\n634027693178816\n");
}

TEST(IqListOption, RefusalsCreateNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--iq-list", "absent.txt", "0"}, "valdrin: cannot open the iq list file absent.txt: No such file or directory"},
      // No hint at valdrin-iqlist: the file was named, not the class's default.
      {{"--digits", "9", "--iq-list", "absent.txt", "0"},
       "valdrin: cannot open the iq list file absent.txt: No such file or directory"},
      {{"--iq-list=", "0"}, "valdrin: --iq-list needs a file name"},
      {{"0", "--iq-list"}, "valdrin: option --iq-list needs a value"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.path / "iqs_selk.txt", "64 127\n");
    const ProcessResult r = run_valdrin(dir, c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[0];
    EXPECT_EQ(r.err, c.message + "\n") << c.args[0];
    EXPECT_EQ(files_in(dir), std::set<std::string>{"iqs_selk.txt"}) << c.args[0];
  }
}

// A span searched with a part of a list resumes with that part, not with another list.
TEST(IqListOption, AResumeReadsTheListTheRunBeganWith) {
  TempDir dir;
  write_file(dir.path / "first.txt", "12 28\n");
  write_file(dir.path / "second.txt", "18 39\n");
  const ProcessResult run = run_valdrin(dir, {"--digits", "9", "--iq-list", "first.txt", "--threads", "2", "3", "4"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string checkpoint = read_file(dir.path / "checkpoint_korvat_d9_3-4.txt");

  const ProcessResult other = run_valdrin(dir, {"--digits", "9", "--iq-list", "second.txt", "--resume", "3", "4"});
  EXPECT_EQ(other.exit_code, 2);
  EXPECT_NE(other.err.find("but second.txt now holds"), std::string::npos) << other.err;
  EXPECT_EQ(read_file(dir.path / "checkpoint_korvat_d9_3-4.txt"), checkpoint);

  const ProcessResult same = run_valdrin(dir, {"--digits", "9", "--iq-list", "first.txt", "--resume", "3", "4"});
  EXPECT_EQ(same.exit_code, 0) << same.err;
}

}  // namespace
