// valdrin --digits D as a program: refused class numbers and range numbers, the missing list of
// a class, the class's own file names, and a resume that names another class.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "class_run_support.hpp"

namespace {

// Every refusal: one line on standard error, exit status 2, the directory as it was.
void expect_refused(const std::vector<std::string>& args, const std::string& message) {
  TempDir dir;
  write_file(dir.path / "iqs_selk_d9.txt", "12 28\n");
  const ProcessResult r = run_valdrin(dir, args);
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  EXPECT_EQ(r.exit_code, 2) << shown;
  EXPECT_EQ(r.err, message + "\n") << shown;
  EXPECT_EQ(files_in(dir), std::set<std::string>{"iqs_selk_d9.txt"}) << shown;
}

TEST(DigitClassBinary, RefusedClassesAndRangesCreateNothing) {
  const std::string digits = "valdrin: --digits needs a whole number from 6 to 17, not ";
  expect_refused({"--digits", "5", "0"}, digits + "\"5\"");
  expect_refused({"--digits", "18", "0"}, digits + "\"18\"");
  expect_refused({"--digits", "x", "0"}, digits + "\"x\"");
  expect_refused({"0", "--digits"}, "valdrin: option --digits needs a value");
  expect_refused({"--digits", "9", "84"},
                 "valdrin: the first range number \"84\" is beyond 0 to 83 (the last range of the 9-digit class)");
  expect_refused({"--digits", "9", "-1", "3"},
                 "valdrin: the first range number \"-1\" is not a whole number from 0 to 83 (the last range of the "
                 "9-digit class)");
  // A stray third argument, as valdrin reads nothing after num2 for these classes.
  for (const std::string third : {"-5", "99999999999999999999999", "9"}) {
    expect_refused({"--digits", "9", "--threads", "2", "--quiet", "7", "8", third},
                   "valdrin: a third range argument \"" + third +
                       "\" was given; the 9-digit class takes two range numbers, num1 and num2");
  }
  // The class's list is missing: the message names the command that writes it.
  expect_refused({"--digits", "8", "0", "8"},
                 "valdrin: cannot open the iq list file iqs_selk_d8.txt: No such file or directory; "
                 "valdrin-iqlist --digits 8 writes it");
}

// The 15-digit class keeps its message for a missing list; a 9-digit run writes its own files,
// and neither a resume of another class nor one of 15 digits takes them up.
TEST(DigitClassBinary, ClassFilesAndResumeOfAnotherClass) {
  TempDir dir;
  const ProcessResult fifteen = run_valdrin(dir, {"0"});
  EXPECT_EQ(fifteen.exit_code, 2);
  EXPECT_EQ(fifteen.err, "valdrin: cannot open the iq list file iqs_selk.txt: No such file or directory\n");

  write_file(dir.path / "iqs_selk_d9.txt", "12 28\n18 39\n");
  const ProcessResult nine = run_valdrin(dir, {"--digits", "9", "--threads", "2", "3", "4"});
  ASSERT_EQ(nine.exit_code, 0) << nine.err;
  const std::set<std::string> files = {"iqs_selk_d9.txt", "output_korvat_d9_3-4.txt", "workdone_korvat_d9_3-4.txt",
                                       "digest_korvat_d9_3-4.txt", "checkpoint_korvat_d9_3-4.txt"};
  EXPECT_EQ(files_in(dir), files);
  const std::string checkpoint = read_file(dir.path / "checkpoint_korvat_d9_3-4.txt");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--digits", "8", "--resume", "3", "4"},
                                               std::vector<std::string>{"--resume", "3", "4"}}) {
    if (args[0] == "--digits") write_file(dir.path / "iqs_selk_d8.txt", "12 28\n");
    const ProcessResult r = run_valdrin(dir, args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    if (args[0] != "--digits") continue;  // the 15-digit list is missing, which stops it first
    EXPECT_NE(r.err.find("checkpoint_korvat_d8_3-4.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("checkpoint_korvat_d9_3-4.txt"), std::string::npos) << r.err;  // the one that is there
  }
  EXPECT_EQ(read_file(dir.path / "checkpoint_korvat_d9_3-4.txt"), checkpoint);
  // The same class resumes it.
  const ProcessResult again = run_valdrin(dir, {"--digits", "9", "--resume", "3", "4"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
}

}  // namespace
