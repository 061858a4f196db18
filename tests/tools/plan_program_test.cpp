// valdrin-plan as a program, and valdrin's --slice option it prints: wrong command lines of either
// are refused with one line, exit status 2 and nothing created; a plan is one valdrin command per
// line, as many as asked for, of the class's ranges in order.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/text_lines.hpp"

namespace {

// Counts what lies directly in the directory, without going into subdirectories; an empty
// directory gives 0. Comparing the count before and after a run shows whether the run left
// something new behind.
size_t entries_in(const TempDir& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++n;
  return n;
}

// Runs the program in a temporary directory of its own, so one case cannot leave files for the
// next. The message need only be a part of the single error line, so a case can check just the
// words that matter to it. The ASSERT on the list run leaves this call alone; the test goes on
// with its next case.
void expect_refused(const std::string& program, const std::vector<std::string>& args, const std::string& message) {
  TempDir dir;
  // valdrin gets the 8-digit iq list in its directory first, as for a real run, so that the
  // refusal comes from the arguments under test. valdrin-plan is started in an empty directory.
  if (program == VALDRIN_BINARY) {
    const ProcessResult list = run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, dir.path);
    ASSERT_EQ(list.exit_code, 0) << list.err;
  }
  // Counted after the list is written, so the list file is not taken for something the refused
  // command created.
  const size_t before = entries_in(dir);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult r = run_process(argv, dir.path);
  std::string shown;
  // The arguments joined by spaces tell in a failure message which of the many cases failed.
  for (const std::string& a : args) shown += a + " ";
  EXPECT_EQ(r.exit_code, 2) << shown;
  EXPECT_EQ(r.out, "") << shown;
  EXPECT_EQ(lines_of(r.err).size(), 1u) << shown << r.err;
  EXPECT_NE(r.err.find(message), std::string::npos) << shown << r.err;
  EXPECT_EQ(entries_in(dir), before) << shown << "created a file";
}

// The numeric cases sit just outside the limits: digits 5 and 18 around 6 to 17, units 0 and
// 1000001 around 1 to 1000000.
TEST(PlanProgram, BadArgumentsRefused) {
  const std::string plan = VALDRIN_PLAN_BINARY;
  const std::string digits = "--digits needs a class from 6 to 17";
  expect_refused(plan, {}, "--digits D is needed");
  expect_refused(plan, {"--units", "3"}, "--digits D is needed");
  expect_refused(plan, {"--digits", "8"}, "give one of --units N and --hours H");
  expect_refused(plan, {"--digits", "8", "--units", "3", "--hours", "1"}, "give one of --units N and --hours H");
  expect_refused(plan, {"--digits", "5", "--units", "3"}, digits);
  expect_refused(plan, {"--digits", "18", "--units", "3"}, digits);
  // The word after --digits is another option, so no class is given; the refusal is the same as
  // for a class out of range.
  expect_refused(plan, {"--digits", "--units", "3"}, digits);
  expect_refused(plan, {"--digits", "8", "--units", "0"}, "--units needs a whole number from 1 to 1000000");
  expect_refused(plan, {"--digits", "8", "--units", "1000001"}, "--units needs a whole number from 1 to 1000000");
  expect_refused(plan, {"--digits", "8", "--units", "-2"}, "--units needs a whole number");
  expect_refused(plan, {"--digits", "8", "--hours", "0"}, "--hours needs a number of hours above 0");
  expect_refused(plan, {"--digits", "8", "--hours", "-1"}, "--hours needs a number of hours above 0");
  expect_refused(plan, {"--digits", "8", "--hours", "1e3"}, "--hours needs a number of hours above 0");
  expect_refused(plan, {"--digits", "8", "--hours"}, "--hours needs a number of hours above 0");
  expect_refused(plan, {"--digits", "8", "--span", "5", "3", "--units", "2"}, "A is above B");
  expect_refused(plan, {"--digits", "8", "--span", "5", "--units", "2"}, "--span needs two range numbers");
  // The ranges of the 8-digit class are 0 to 8, so 9 is the first number past the end.
  expect_refused(plan, {"--digits", "8", "--span", "0", "9", "--units", "2"},
                 "goes beyond range 8, the last range of the 8-digit class");
  // A range has 10000 blocks and a unit takes at least one. The span 3 to 3 is a single range, so
  // 10001 units is one more than can be cut from it.
  expect_refused(plan, {"--digits", "8", "--span", "3", "3", "--units", "10001"},
                 "10001 units are more than the span's 10000 blocks");
  expect_refused(plan, {"--digits", "8", "--units", "3", "extra"}, "unexpected argument \"extra\"");
  expect_refused(plan, {"--digits", "8", "--units", "3", "--threads", "2"}, "unexpected argument \"--threads\"");
  expect_refused(plan, {"--digits", "8", "--units", "3", "--iq-list"}, "valdrin-plan: --iq-list needs a file name");
  expect_refused(plan, {"--digits", "8", "--units", "3", "--iq-list", "missing.txt"},
                 "valdrin-plan: cannot open the iq list file missing.txt");
}

// With --iq-list the plan is cut for that list and each unit names it: the class's full list gives
// the plan without it, a list without its iq up to 1,000 (most of the class's pairs) a smaller
// estimate; a list out of order is refused as valdrin refuses it.
TEST(PlanProgram, PlansForTheListItIsGiven) {
  TempDir dir;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", "8", "-o", "full.txt"}, dir.path).exit_code, 0);
  {
    // The streams live in this inner block so that they are closed, and their contents written
    // out, before the programs below read the files.
    std::ifstream in(dir.path / "full.txt");
    std::ofstream cut(dir.path / "cut.txt"), bad(dir.path / "bad.txt");
    // The loop ends when a pair can no longer be read, which is at the end of the list.
    for (uint64_t iq = 0, sigma = 0; in >> iq >> sigma;)
      if (iq > 1000) cut << iq << " " << sigma << "\n";
    bad << "12 28\n8 15\n";
  }
  // Reads the number after "estimated ", which is 10 characters long; stod stops at the first
  // character that is not part of it. Without the marker the result is -1, which the comparisons
  // on the cut list's estimate below turn into a failure.
  const auto estimate = [](const ProcessResult& r) {
    const size_t at = r.err.find("estimated ");
    return at == std::string::npos ? -1.0 : std::stod(r.err.substr(at + 10));
  };
  const ProcessResult plain = run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "12"}, dir.path);
  const ProcessResult full =
      run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "12", "--iq-list", "full.txt"}, dir.path);
  const ProcessResult cut =
      run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "12", "--iq-list", "cut.txt"}, dir.path);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(full.exit_code, 0) << full.err;
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  std::string named;
  // "valdrin --digits 8" has 18 characters, so the option lands right after the class, where the
  // plan is expected to print it. The loop works on a copy of each line.
  for (std::string line : lines_of(plain.out)) named += line.insert(18, " --iq-list full.txt") + "\n";
  EXPECT_EQ(full.out, named);
  EXPECT_DOUBLE_EQ(estimate(full), estimate(plain));
  EXPECT_GT(estimate(cut), 0);
  EXPECT_LT(estimate(cut), 0.9 * estimate(full));
  // rfind from position 0 can match just at the start, so this is a test for a prefix.
  for (const std::string& line : lines_of(cut.out)) EXPECT_EQ(line.rfind("valdrin --digits 8 --iq-list cut.txt ", 0), 0u) << line;
  const ProcessResult bad =
      run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "3", "--iq-list", "bad.txt"}, dir.path);
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("valdrin-plan: bad.txt, line 2: iq \"8\" is below the iq 12 before it"), std::string::npos) << bad.err;
}

// The cases cover a slice with more than one range, a range outside the class, empty and reversed
// slices, and malformed ones: an end above 10000, a missing end and a leading zero.
TEST(PlanProgram, SliceThatDoesNotFitRefused) {
  const std::string valdrin = VALDRIN_BINARY;
  expect_refused(valdrin, {"--digits", "8", "--slice", "0-2500", "0", "1"},
                 "valdrin: --slice 0-2500 is a slice of one range, but ranges 0 to 1 are given");
  expect_refused(valdrin, {"--digits", "8", "--slice", "0-2500", "9", "9"}, "is beyond 0 to 8");
  expect_refused(valdrin, {"--digits", "8", "--slice", "100-100", "0"}, "the slice \"100-100\" is empty");
  expect_refused(valdrin, {"--digits", "8", "--slice", "200-100", "0"}, "the slice \"200-100\" is empty");
  expect_refused(valdrin, {"--digits", "8", "--slice", "0-10001", "0"}, "is not a slice FIRST-END");
  expect_refused(valdrin, {"--digits", "8", "--slice", "0-", "0"}, "is not a slice FIRST-END");
  expect_refused(valdrin, {"--digits", "8", "--slice", "07-100", "0"}, "is not a slice FIRST-END");
  expect_refused(valdrin, {"--digits", "8", "0", "--slice"}, "valdrin: option --slice needs a value");
}

// A plan's lines are valdrin commands of the class's ranges in order, each with its span and, for
// a slice, its blocks; --hours gives the units the estimate asks for.
TEST(PlanProgram, PrintsOneCommandPerUnit) {
  TempDir dir;
  const ProcessResult r = run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--units", "20"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Planning needs no iq list in the directory and leaves no file there.
  EXPECT_EQ(entries_in(dir), 0u);
  const std::vector<std::string> units = lines_of(r.out);
  ASSERT_EQ(units.size(), 20u);
  // The range and block at which the next unit has to start. Checking each unit against them and
  // then moving them on finds both gaps and overlaps.
  uint64_t range = 0;
  int block = 0;
  for (const std::string& unit : units) {
    std::istringstream in(unit);
    std::string program, digits_option, digits;
    in >> program >> digits_option >> digits;
    EXPECT_EQ(program + " " + digits_option + " " + digits, "valdrin --digits 8") << unit;
    std::string word;
    in >> word;
    // A unit without --slice takes its ranges whole, blocks 0 up to but not including 10000.
    int first_block = 0, end_block = 10000;
    // The word after the class is either --slice or the first range number; in both cases word
    // holds the first range number afterwards.
    if (word == "--slice") {
      std::string slice;
      in >> slice >> word;
      const size_t dash = slice.find('-');
      first_block = std::stoi(slice.substr(0, dash));
      end_block = std::stoi(slice.substr(dash + 1));
    }
    uint64_t num2 = 0;
    in >> num2;
    // Nothing but white space may follow the second range number.
    EXPECT_TRUE(in.eof() || (in >> std::ws).eof()) << unit;
    const uint64_t num1 = std::stoull(word);
    EXPECT_EQ(num1, range) << unit;
    EXPECT_EQ(first_block, block) << unit;
    // A unit that stops inside a range must name that range alone, and the next one goes on at its
    // end block: after "--slice 0-2500 0 0" range 0, block 2500 is due. A unit that ends at block
    // 10000 makes the range after its last one due, from block 0.
    if (end_block < 10000) {
      EXPECT_EQ(num2, num1) << unit;
      block = end_block;
    } else {
      range = num2 + 1;
      block = 0;
    }
  }
  // Range 9, block 0 is the position just past the class, so the last unit ended with range 8
  // complete.
  EXPECT_EQ(range, 9u);
  EXPECT_EQ(block, 0);
  // The estimate in the line on standard error, in seconds: --hours of about a tenth of it
  // gives about ten units, of more than all of it one unit of the whole class.
  const std::string marker = "estimated ";
  const size_t at = r.err.find(marker);
  ASSERT_NE(at, std::string::npos) << r.err;
  const double total = std::stod(r.err.substr(at + marker.size()));
  // Seconds to hours, then a share of 1/9.5: the quotient falls midway between 9 and 10, so small
  // rounding does not change the ten units it is rounded up to.
  const double hours = total / 3600 / 9.5;
  const ProcessResult tenth =
      run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--hours", std::to_string(hours)}, dir.path);
  ASSERT_EQ(tenth.exit_code, 0) << tenth.err;
  // to_string keeps six decimals, so the expected count uses the value the program was really
  // given. For a total of 100 s the hours are passed as 0.002924, or 10.5264 s; 100 / 10.5264 is
  // just under 9.5, giving 10 units.
  EXPECT_EQ(lines_of(tenth.out).size(), static_cast<size_t>(std::ceil(total / (std::stod(std::to_string(hours)) * 3600))));
  const ProcessResult all = run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--hours", "1000"}, dir.path);
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "valdrin --digits 8 0 8\n");
  const ProcessResult span =
      run_process({VALDRIN_PLAN_BINARY, "--digits", "8", "--span", "3", "3", "--units", "2"}, dir.path);
  ASSERT_EQ(span.exit_code, 0) << span.err;
  EXPECT_EQ(lines_of(span.out).size(), 2u);
  // Two units from a single range can only be slices of it, and the first has to start at block 0.
  EXPECT_EQ(span.out.rfind("valdrin --digits 8 --slice 0-", 0), 0u) << span.out;
}

}  // namespace
