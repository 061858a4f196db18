// The real valdrin binary in a temporary directory with standard input closed: the argument
// cases with their exact console text, files and exit status; every refused start with its
// message on standard error, exit status 2, and earlier output files left as they were.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "arith/prime_table.hpp"
#include "rough/rough_table.hpp"
#include "masked_output.hpp"
#include "support/temp_dir.hpp"

namespace {

// A valid little list: odd pairs in between, mixed line ends; three even iq.
const char* const tiny_list = "2 3\r\n3 4\n4 7\n15 24\n12 28";

// Puts the binary's path before args as argv[0] and passes the case's own directory to
// run_process, so the relative file names the program uses stay inside that directory. Without
// input, std::nullopt goes on, which is the closed standard input; only
// FinalReadTakesOneLineOfInput passes text.
ProcessResult run_valdrin(const TempDir& dir, const std::vector<std::string>& args,
                          const std::optional<std::string>& input = std::nullopt) {
  std::vector<std::string> argv = {VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path, input);
}

// Lists one level only and takes directories as well as files, so a directory planted to block a
// file name shows up too. The set gives a fixed order, whatever order the directory iterator
// delivers.
std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
  return names;
}

// The maximal precomputed element the start-up reports: the rough table's last entry.
uint32_t maximal_precomputed_element() {
  // The static keeps the table from being built again for each parameter case. Taking the value
  // from the library means the expected console text follows the table when its last entry
  // changes.
  static const uint32_t value = build_rough_table(*make_prime_table(), 8)->last();
  return value;
}

// num1 and num2 hold what the program must settle on, not what was typed: args 7 and 3 go with 7
// and 7. The name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // the console line about num2, or ""
  int64_t num1, num2;   // settled: the files' names and the ranges searched
};

// GoogleTest finds this overload by the argument's type; without it a failure would show the
// struct as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ArgumentCases : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentCases, ConsoleFilesAndExitStatus) {
  const ArgumentCase& c = GetParam();
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", tiny_list);
  const ProcessResult r = run_valdrin(dir, c.args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");

  // One line per range with both ends included, so 0 to 5 gives six lines.
  std::string doing;
  for (int64_t a = c.num1; a <= c.num2; ++a) doing += "<date>: Doing range " + std::to_string(a) + "*10e6...\n";
  // An empty message adds no newline either; otherwise the cases without a notice would expect a
  // blank first line.
  std::string expected_console = std::string(c.message) + (*c.message ? "\n" : "") +
                                 "Opening all even iqs...\n"
                                 "Values of iqs are opened. There are 3 of them in total\n"
                                 "Precalculating sums of divisors for small n...\n"
                                 "Done. Maximal precomputed element is " +
                                 std::to_string(maximal_precomputed_element()) +
                                 "\n"
                                 "Start the main search...\n" +
                                 doing + "all range is done\nfound 0 cycles.\n";
  // The dates differ from run to run, so masked() must turn them into the placeholder before an
  // exact comparison is possible.
  EXPECT_EQ(masked(r.out), expected_console);

  const std::string suffix = std::to_string(c.num1) + "-" + std::to_string(c.num2) + ".txt";
  // Comparing the whole set also catches a stray file left beside the four that a finished run
  // writes.
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"iqs_selk.txt", "output_korvat_" + suffix, "workdone_korvat_" + suffix,
                                                  "digest_korvat_" + suffix, "checkpoint_korvat_" + suffix}));
  const std::string checkpoint = read_file(dir.path / ("checkpoint_korvat_" + suffix));
  // The newlines on both sides tie the match to a whole line: without the last one, "last_range 1"
  // would also be found in "last_range 12".
  EXPECT_NE(checkpoint.find("\nlast_range " + std::to_string(c.num2) + "\n"), std::string::npos) << checkpoint;
  EXPECT_NE(checkpoint.find("\nstate finished\n"), std::string::npos) << checkpoint;
  std::string expected_log;
  // The log repeats the console's range lines but adds the time each range took, which the console
  // does not show.
  for (int64_t a = c.num1; a <= c.num2; ++a) {
    expected_log += "<date>: Doing range " + std::to_string(a) + "*10e6...\nRange took <s> sec.\n";
  }
  expected_log += "all range is done\nfound 0 cycles.\n";
  EXPECT_EQ(masked(read_file(dir.path / ("workdone_korvat_" + suffix))), expected_log);
  // The cycles file exists even when nothing was found, and is then empty.
  EXPECT_EQ(read_file(dir.path / ("output_korvat_" + suffix)), "");
}

// Start of the one-argument notice, to which ClampedRangeNumberInTheFileNames adds the clamped
// numbers.
const char* const missing_message = "I can not find the second parameter. The range ";
// Text that is no number counts as 0. So "abc" and 5 search 0 to 5, while 5 and "x" become 5 and
// 0, which is the second-below-first case and shrinks to 5 - 5. Equal numbers are in order and
// give no notice. "0009" is read as decimal 9, and the two spaces after "The range" in the
// correction belong to the expected text.
const ArgumentCase argument_cases[] = {
    {"one_argument", {"12"}, "I can not find the second parameter. The range 12 - 12 will be searched", 12, 12},
    {"second_below_first", {"7", "3"},
     "The second number must be not smaller than the first one. The range  7 - 7 will be searched instead", 7, 7},
    {"equal", {"3", "3"}, "", 3, 3},
    {"first_not_a_number", {"abc", "5"}, "", 0, 5},
    {"second_not_a_number", {"5", "x"},
     "The second number must be not smaller than the first one. The range  5 - 5 will be searched instead", 5, 5},
    {"sign_and_leading_zeros", {"+4", "0009"}, "", 4, 9},
    {"third_argument_ignored", {"1", "2", "0"}, "", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Valdrin, ArgumentCases, ::testing::ValuesIn(argument_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// No list file is written here, so the usage text must come without the list being needed. The
// exit status is 0, unlike the 2 of a refused start.
TEST(ValdrinUsage, NoArgumentsPrintsTheNineLinesAndCreatesNothing) {
  TempDir dir;
  const ProcessResult r = run_valdrin(dir, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Valdrin version 1.0\n"
            "is designed to look for all Aliquot cycles (or in other words sociable numbers) which element preceding "
            "the maximal element is even and 15 digits long.\n"
            "Program usage:\n"
            "valdrin <num1> <num2>\n"
            "Then the search will start in the range from <num1> to <num2> (both numbers are included in the range)\n"
            "Numbers <num1> and <num2> should be between 0 and 83333333\n"
            "All found cycles will be written to the file\n"
            "output_korvat_<num1>-<num2>.txt\n"
            "Programmed by Tolvanek\n");
  EXPECT_TRUE(files_in(dir).empty());
}

TEST(ValdrinRun, FinalReadTakesOneLineOfInput) {
  for (const char* input : {"42\n", "abc\n", "\n\n  7 8\n"}) {
    TempDir dir;
    write_file(dir.path / "iqs_selk.txt", tiny_list);
    // The single range 2 - 2 keeps each run short; the input varies between a number, a word and
    // leading blank lines, and none of them may change the exit status.
    const ProcessResult r = run_valdrin(dir, {"2", "2"}, std::string(input));
    EXPECT_EQ(r.exit_code, 0) << input;
    EXPECT_NE(r.out.find("found 0 cycles.\n"), std::string::npos) << input;
  }
}

// Output files of an earlier run, which a refused start must leave as they were.
const char* const earlier_cycles = "New cycle found!!\n1\n2\n";
// Compared byte for byte and not through masked(), so even a log rewritten with only another date
// would fail.
const char* const earlier_log = "01/01/2024, 00.00.00: Doing range 3*10e6...\n";

// console is the complete standard output with its newlines, while error lacks the final newline,
// which the test adds. Arguments that are accepted must settle on 3 - 3, since the planted earlier
// files carry that range in their names.
struct RefusedCase {
  const char* name;
  const char* list;  // nullptr: no list file; "<dir>": a directory in its place
  std::vector<std::string> args;
  const char* console;
  const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedStarts : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedStarts, MessageExitStatus2AndEarlierFilesUntouched) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  // The null check must come first, because building a std::string from a null pointer is
  // undefined.
  if (c.list == nullptr) {
  } else if (std::string(c.list) == "<dir>") {
    // A directory can be opened but not read, which leads to the "cannot read" message where a
    // missing file gives "cannot open".
    std::filesystem::create_directory(dir.path / "iqs_selk.txt");
  } else {
    write_file(dir.path / "iqs_selk.txt", c.list);
  }
  write_file(dir.path / "output_korvat_3-3.txt", earlier_cycles);
  write_file(dir.path / "workdone_korvat_3-3.txt", earlier_log);
  // Taken after the earlier files are planted, so the later comparison shows both that they remain
  // and that no checkpoint or digest was added.
  const auto before = files_in(dir);
  const ProcessResult r = run_valdrin(dir, c.args);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, std::string(c.error) + "\n");
  EXPECT_EQ(r.out, c.console);
  EXPECT_EQ(files_in(dir), before);
  EXPECT_EQ(read_file(dir.path / "output_korvat_3-3.txt"), earlier_cycles);
  EXPECT_EQ(read_file(dir.path / "workdone_korvat_3-3.txt"), earlier_log);
}

const char* const opening = "Opening all even iqs...\n";
// Each row breaks one rule. 18446744073709551616 is 2^64, one above the largest value allowed. 118
// = 2 * 59 comes with its correct sum 3 * 60 = 180, so only the factor 59 can be the cause. The
// odd pairs (3, 4) and (5, 6) are valid but leave no even iq. A correction of the range is printed
// before the list is opened. Negative numbers are refused earlier still, with an empty console,
// and the message quotes them as typed even when they lie outside the 32-bit range.
const RefusedCase refused_cases[] = {
    {"list_missing", nullptr, {"3", "3"}, opening, "valdrin: cannot open the iq list file iqs_selk.txt: No such file or directory"},
    {"list_unreadable", "<dir>", {"3", "3"}, opening, "valdrin: cannot read the iq list file iqs_selk.txt: Is a directory"},
    {"bad_token", "2 3\n4 7\n12 2B\n", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 3: \"2B\" is not an unsigned decimal number"},
    {"number_too_large", "2 3\r\n18446744073709551616 7\r\n", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 2: \"18446744073709551616\" is above 18446744073709551615"},
    {"lone_number", "2 3\n4 7\n12", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 3: \"12\" has no divisor sum after it: the file ends inside a pair"},
    {"not_ascending", "2 3\n12 28\n4 7\n", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 3: iq \"4\" is below the iq 12 before it; the list must be ascending"},
    {"wrong_sum", "2 3\n4 7\n12 27\n", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 3: pair (12, 27): the divisor sum of iq 12 is 28, not 27"},
    {"prime_factor_above_53", "2 3\n4 7\n118 180\n", {"3", "3"}, opening,
     "valdrin: iqs_selk.txt, line 3: iq \"118\" has a prime factor above 53"},
    {"iq_zero", "0 0\n", {"3", "3"}, opening, "valdrin: iqs_selk.txt, line 1: iq \"0\" is not positive"},
    {"empty_list", "", {"3", "3"}, opening,
     "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
    {"only_white_space", "\r\n \t\n", {"3", "3"}, opening,
     "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
    {"only_odd_iq", "3 4\n5 6\n", {"3", "3"}, opening,
     "valdrin: the iq list file iqs_selk.txt holds no pair with an even iq; an empty list can find nothing"},
    {"correction_then_refused_list", "2 3\n4 9\n", {"3", "1"},
     "The second number must be not smaller than the first one. The range  3 - 3 will be searched instead\n"
     "Opening all even iqs...\n",
     "valdrin: iqs_selk.txt, line 2: pair (4, 9): the divisor sum of iq 4 is 7, not 9"},
    {"negative_first", "2 3\n", {"-3", "3"}, "", "valdrin: the first range number \"-3\" is negative; range numbers are 0 or more"},
    {"negative_second", "2 3\n", {"3", "-1"}, "", "valdrin: the second range number \"-1\" is negative; range numbers are 0 or more"},
    {"negative_clamped", "2 3\n", {"-99999999999"}, "",
     "valdrin: the first range number \"-99999999999\" is negative; range numbers are 0 or more"},
};

INSTANTIATE_TEST_SUITE_P(Valdrin, RefusedStarts, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Console text up to the end of reading the list. A run that stops with exactly this has failed on
// its output files before the divisor sums are precalculated.
const char* const list_opened = "Opening all even iqs...\nValues of iqs are opened. There are 3 of them in total\n";

TEST(ValdrinOutputFiles, CyclesFileThatCannotBeCreatedStopsBeforeTheSearch) {
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", tiny_list);
  // A directory of the same name blocks the file whatever rights the user running the tests has.
  std::filesystem::create_directory(dir.path / "output_korvat_3-3.txt");
  const ProcessResult r = run_valdrin(dir, {"3", "3"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "valdrin: cannot create the cycles file output_korvat_3-3.txt: Is a directory\n");
  EXPECT_EQ(r.out, list_opened);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"iqs_selk.txt", "output_korvat_3-3.txt"}));
}

TEST(ValdrinOutputFiles, WorkLogThatCannotBeCreatedLeavesTheCyclesFileAsItWas) {
  // With an earlier cycles file, its content must survive although the failure comes only at the
  // work log; without one, no new cycles file may remain.
  for (bool earlier : {true, false}) {
    TempDir dir;
    write_file(dir.path / "iqs_selk.txt", tiny_list);
    if (earlier) write_file(dir.path / "output_korvat_3-3.txt", earlier_cycles);
    std::filesystem::create_directory(dir.path / "workdone_korvat_3-3.txt");
    const auto before = files_in(dir);
    const ProcessResult r = run_valdrin(dir, {"3", "3"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "valdrin: cannot create the work log workdone_korvat_3-3.txt: Is a directory\n");
    EXPECT_EQ(r.out, list_opened);
    EXPECT_EQ(files_in(dir), before) << "a cycles file created for the refused run stays behind";
    if (earlier) {
      EXPECT_EQ(read_file(dir.path / "output_korvat_3-3.txt"), earlier_cycles);
    }
  }
}

TEST(ValdrinOutputFiles, ClampedRangeNumberInTheFileNames) {
  // 99999999999 is read as 2147483647. The blocked cycles file stops the run before it would
  // search that range, and its name shows the clamped number.
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", tiny_list);
  std::filesystem::create_directory(dir.path / "output_korvat_2147483647-2147483647.txt");
  const ProcessResult r = run_valdrin(dir, {"99999999999"});
  EXPECT_EQ(r.exit_code, 2);
  // The single argument serves as both ends of the range, so the clamped 2^31 - 1 appears twice in
  // the notice.
  EXPECT_EQ(r.out, std::string(missing_message) + "2147483647 - 2147483647 will be searched\n" + list_opened);
  EXPECT_EQ(r.err, "valdrin: cannot create the cycles file output_korvat_2147483647-2147483647.txt: Is a directory\n");
}

TEST(ValdrinOutputFiles, EarlierFilesReplacedByARunThatStarts) {
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", tiny_list);
  // Both old files are far longer than what the new run writes, so overwriting without truncating
  // would leave a tail of x or y behind.
  write_file(dir.path / "output_korvat_3-3.txt", std::string(10000, 'x'));
  write_file(dir.path / "workdone_korvat_3-3.txt", std::string(10000, 'y'));
  const ProcessResult r = run_valdrin(dir, {"3"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.path / "output_korvat_3-3.txt"), "");
  EXPECT_EQ(masked(read_file(dir.path / "workdone_korvat_3-3.txt")),
            "<date>: Doing range 3*10e6...\nRange took <s> sec.\nall range is done\nfound 0 cycles.\n");
}

}  // namespace
