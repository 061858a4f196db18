// The small functions of the run control: range numbers, file names, the dated prefix, the
// "Range took" line with the wrapping tick counter, and the writing of a range block.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/block_writer.hpp"
#include "app/command_line.hpp"
#include "app/file_names.hpp"
#include "app/range_loop.hpp"
#include "app/load_iq_list.hpp"
#include "app/worklog_lines.hpp"
#include "search/cycle_report.hpp"
#include "search/range_output.hpp"

namespace {

// Runs the small functions behind a run on tables of inputs and compares their results and texts
// exactly. Argument lists pass through expect_settled, which hands each row to
// settle_range_numbers with the bounds of one digit class and then checks either the error or the
// settled numbers and their console message. The time tests feed fixed clock and tick values, so
// their expected texts do not depend on when they run. The block test captures three streams in
// memory and shows that lines wait in a RangeOutput until write_range_block sends them out and
// adds its cycles to the running count.
struct NumberCase {
  const char* text;
  int32_t value;
};

TEST(RangeNumber, ReadAsStrtolWithThe32BitClamp) {
  // Leading blanks and one sign are accepted, then decimal digits up to the first other character;
  // with no digit there the result is 0. So "5x" gives 5, "+-5" gives 0 because a second sign is
  // no digit, and "0x10" gives 0 because reading stops at the x. Values outside 32 bits stick at
  // the nearer limit and do not wrap.
  const NumberCase cases[] = {
      {"12", 12},          {"0009", 9},           {"+4", 4},
      {"abc", 0},          {"x", 0},              {"", 0},
      {"5x", 5},           {"  \t7", 7},          {"7 8", 7},
      {"-5", -5},          {"+-5", 0},            {"--5", 0},
      {"2147483647", 2147483647},                 {"2147483648", INT32_MAX},
      {"99999999999", INT32_MAX},                 {"999999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},                 {"-99999999999", INT32_MIN},
      {"0x10", 0},         {"1e3", 1},            {"-0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_range_number(c.text), c.value) << '"' << c.text << '"';
}

// One argument list with its expected outcome. In a refused row num1, num2 and second are fillers
// that nothing compares.
struct SettleCase {
  std::vector<std::string> args;
  int64_t num1, num2;
  SecondNumber second;
  std::string message;  // console line, or the error when the arguments are refused
  bool refused;
};

// N is deduced from the array, so a table can grow without a count to keep in step. The bounds
// argument selects the rules, since the same text may be valid in one class and refused in
// another.
template <size_t N>
void expect_settled(const SettleCase (&cases)[N], const DigitClass& bounds) {
  for (const auto& c : cases) {
    const RangeArguments r = settle_range_numbers(c.args, bounds);
    // The label for failures uses args[0] unconditionally, so every row needs at least one
    // argument; a third or later argument does not appear in it.
    const std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    if (c.refused) {
      EXPECT_EQ(r.error, c.message) << shown;
      // After a refusal the numbers have no meaning, so only the error text is checked.
      continue;
    }
    EXPECT_EQ(r.error, "") << shown;
    EXPECT_EQ(r.num1, c.num1) << shown;
    EXPECT_EQ(r.num2, c.num2) << shown;
    EXPECT_EQ(r.second, c.second) << shown;
    // A second number that was given and kept must produce an empty message, which is why those
    // rows hold "".
    EXPECT_EQ(second_number_message(r), c.message) << shown;
  }
}

TEST(RangeNumber, SecondNumberSettledWithItsMessage) {
  // These rows use the lenient reading of parse_range_number. "x" reads as 0, which is below 5, so
  // the second number is raised to 5 with the "corrected" message. Arguments after the second are
  // ignored here, even a negative one, while a negative first or second number is refused.
  const SettleCase cases[] = {
      {{"12"}, 12, 12, SecondNumber::missing, "I can not find the second parameter. The range 12 - 12 will be searched", false},
      {{"7", "3"}, 7, 7, SecondNumber::corrected,
       "The second number must be not smaller than the first one. The range  7 - 7 will be searched instead", false},
      {{"3", "3"}, 3, 3, SecondNumber::given, "", false},
      {{"abc", "5"}, 0, 5, SecondNumber::given, "", false},
      {{"5", "x"}, 5, 5, SecondNumber::corrected,
       "The second number must be not smaller than the first one. The range  5 - 5 will be searched instead", false},
      {{"+4", "0009"}, 4, 9, SecondNumber::given, "", false},
      {{"3", "4", "1"}, 3, 4, SecondNumber::given, "", false},
      {{"7", "8", "-5"}, 7, 8, SecondNumber::given, "", false},
      {{"7", "8", "99999999999999999999999", "x"}, 7, 8, SecondNumber::given, "", false},
      {{"99999999999"}, INT32_MAX, INT32_MAX, SecondNumber::missing,
       "I can not find the second parameter. The range 2147483647 - 2147483647 will be searched", false},
      {{"-5", "3"}, 0, 0, SecondNumber::given, "valdrin: the first range number \"-5\" is negative; range numbers are 0 or more", true},
      {{"5", "-3"}, 0, 0, SecondNumber::given, "valdrin: the second range number \"-3\" is negative; range numbers are 0 or more", true},
  };
  expect_settled(cases, class_with_last_range(15));
}

// The other classes read unsigned 64-bit numbers up to their last range and refuse the rest.
TEST(RangeNumber, OtherClassesUpToTheirLastRange) {
  const std::string nine = " (the last range of the 9-digit class)";
  const std::string third = "valdrin: a third range argument ";
  const std::string takes_two = " was given; the 9-digit class takes two range numbers, num1 and num2";
  // This class takes plain digits only: a sign, a trailing letter or an empty text is refused, not
  // read as far as it goes. Extra arguments are refused before the order of the two numbers is
  // settled: "8 7 0 1" yields the error about "0", the first extra one, and not a correction of 7
  // to 8.
  const SettleCase nine_cases[] = {
      {{"0", "83"}, 0, 83, SecondNumber::given, "", false},
      {{"83"}, 83, 83, SecondNumber::missing, "I can not find the second parameter. The range 83 - 83 will be searched", false},
      {{"12", "3"}, 12, 12, SecondNumber::corrected,
       "The second number must be not smaller than the first one. The range  12 - 12 will be searched instead", false},
      {{"0009", "10"}, 9, 10, SecondNumber::given, "", false},
      {{"84"}, 0, 0, SecondNumber::given, "valdrin: the first range number \"84\" is beyond 0 to 83" + nine, true},
      {{"0", "84"}, 0, 0, SecondNumber::given, "valdrin: the second range number \"84\" is beyond 0 to 83" + nine, true},
      {{"-1"}, 0, 0, SecondNumber::given, "valdrin: the first range number \"-1\" is not a whole number from 0 to 83" + nine, true},
      {{"1", "x"}, 0, 0, SecondNumber::given, "valdrin: the second range number \"x\" is not a whole number from 0 to 83" + nine, true},
      {{"+4"}, 0, 0, SecondNumber::given, "valdrin: the first range number \"+4\" is not a whole number from 0 to 83" + nine, true},
      {{"5x"}, 0, 0, SecondNumber::given, "valdrin: the first range number \"5x\" is not a whole number from 0 to 83" + nine, true},
      {{""}, 0, 0, SecondNumber::given, "valdrin: the first range number \"\" is not a whole number from 0 to 83" + nine, true},
      // Nothing may follow num2, whatever it is.
      {{"7", "8", "-5"}, 0, 0, SecondNumber::given, third + "\"-5\"" + takes_two, true},
      {{"7", "8", "99999999999999999999999"}, 0, 0, SecondNumber::given,
       third + "\"99999999999999999999999\"" + takes_two, true},
      {{"7", "8", "8"}, 0, 0, SecondNumber::given, third + "\"8\"" + takes_two, true},
      {{"8", "7", "0", "1"}, 0, 0, SecondNumber::given, third + "\"0\"" + takes_two, true},
  };
  expect_settled(nine_cases, class_with_last_range(9));
  const std::string seventeen = " (the last range of the 17-digit class)";
  // 4294967296 is 2^32, so this row fails if a number passes through 32 bits on its way. The
  // 23-digit text exceeds 64 bits as well and must be reported as beyond the bound, not wrapped
  // into it.
  const SettleCase seventeen_cases[] = {
      {{"12499999999"}, 12499999999, 12499999999, SecondNumber::missing,
       "I can not find the second parameter. The range 12499999999 - 12499999999 will be searched", false},
      {{"4294967296", "4294967297"}, 4294967296, 4294967297, SecondNumber::given, "", false},
      {{"1", "2", "3"}, 0, 0, SecondNumber::given,
       "valdrin: a third range argument \"3\" was given; the 17-digit class takes two range numbers, num1 and num2",
       true},
      {{"12500000000"}, 0, 0, SecondNumber::given,
       "valdrin: the first range number \"12500000000\" is beyond 0 to 12499999999" + seventeen, true},
      {{"99999999999999999999999"}, 0, 0, SecondNumber::given,
       "valdrin: the first range number \"99999999999999999999999\" is beyond 0 to 12499999999" + seventeen, true},
  };
  expect_settled(seventeen_cases, class_with_last_range(17));
}

// The last range of each class: that of the largest odd q <= 10^D div iq_min.
TEST(RangeNumber, LastRangesOfTheClasses) {
  EXPECT_EQ(class_with_last_range(6).last_range, 0U);    // 10^6 div 12 = 83,333
  // 10^9 div 12 is 83,333,333, which is odd, and a range spans 10^6 values of q, so the last one
  // is 83.
  EXPECT_EQ(class_with_last_range(9).last_range, 83U);   // iq_min = 12
  EXPECT_EQ(class_with_last_range(10).last_range, 1249U);  // iq_min = 8: q <= 1,249,999,999
  // 10^15 div 8 is 125,000,000,000,000, which is even; the odd number below it,
  // 124,999,999,999,999, lies in range 124999999.
  EXPECT_EQ(class_with_last_range(15).last_range, 124999999U);
  EXPECT_EQ(class_with_last_range(17).last_range, 12499999999U);
  EXPECT_EQ(class_last_range(1000, 8), 0U);
  EXPECT_EQ(class_last_range(16000000, 8), 1U);  // q = 2,000,000 is even: 1,999,999 in range 1
}


TEST(OutputFiles, NamesFromTheSettledNumbers) {
  // The 15-digit class has no tag in its names; a resume finds its files by these names, so a
  // changed form would leave earlier runs unreachable.
  EXPECT_EQ(cycles_file_name(15, 4, 9), "output_korvat_4-9.txt");
  EXPECT_EQ(worklog_file_name(15, 4, 9), "workdone_korvat_4-9.txt");
  EXPECT_EQ(cycles_file_name(15, 0, 0), "output_korvat_0-0.txt");
  EXPECT_EQ(worklog_file_name(15, 2147483647, 2147483647), "workdone_korvat_2147483647-2147483647.txt");
  // Another class carries its tag, so results of two classes never mix.
  EXPECT_EQ(cycles_file_name(16, 4, 9), "output_korvat_d16_4-9.txt");
  EXPECT_EQ(worklog_file_name(6, 0, 0), "workdone_korvat_d6_0-0.txt");
  EXPECT_EQ(cycles_file_name(17, 12499999999, 12499999999), "output_korvat_d17_12499999999-12499999999.txt");
  EXPECT_EQ(class_iq_list_name(15), "iqs_selk.txt");
  EXPECT_EQ(class_iq_list_name(16), "iqs_selk_d16.txt");
  EXPECT_EQ(checkpoint_file_name(15, 3, 17), "checkpoint_korvat_3-17.txt");
  EXPECT_EQ(digest_file_name(15, 3, 17), "digest_korvat_3-17.txt");
  EXPECT_EQ(digest_file_name(16, 3, 17), "digest_korvat_d16_3-17.txt");
  EXPECT_EQ(checkpoint_file_name(9, 3, 17), "checkpoint_korvat_d9_3-17.txt");
  EXPECT_EQ(lock_file_name(15, 0, 12), "lock_korvat_0-12.txt");
  EXPECT_EQ(lock_file_name(16, 0, 12), "lock_korvat_d16_0-12.txt");
}

// Takes calendar values and converts them to the offsets of std::tm, where years count from 1900
// and months from 0: March 2017 becomes 117 and 2. The weekday and day of the year stay 0, so the
// result suits code that reads only the date and time fields.
std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(RangeLoop, TimestampPadsEachFieldButTheYear) {
  EXPECT_EQ(timestamp_prefix(local_time(2017, 3, 5, 9, 7, 3)), "05/03/2017, 09.07.03: ");
  EXPECT_EQ(timestamp_prefix(local_time(1999, 12, 31, 23, 59, 59)), "31/12/1999, 23.59.59: ");
  EXPECT_EQ(timestamp_prefix(local_time(2024, 1, 1, 0, 0, 0)), "01/01/2024, 00.00.00: ");
  EXPECT_EQ(timestamp_prefix(local_time(2016, 12, 31, 23, 59, 60)), "31/12/2016, 23.59.60: ");  // leap second
  EXPECT_EQ(timestamp_prefix(local_time(7, 10, 10, 10, 10, 10)), "10/10/7, 10.10.10: ");
  EXPECT_EQ(timestamp_prefix(local_time(12345, 6, 15, 12, 30, 45)), "15/06/12345, 12.30.45: ");
}

TEST(RangeLoop, CurrentTimestampHasTheDatedForm) {
  const std::string s = current_timestamp_prefix();
  // The length is 10 for the date, 2 for the comma and blank, 8 for the time and 2 for the colon
  // and blank. It is asserted first because the checks below index up to 19 and call substr(20),
  // which throws on a shorter text.
  ASSERT_EQ(s.size(), 22u) << s;  // dd/mm/yyyy, hh.mm.ss: with a four-digit year
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9, 12, 13, 15, 16, 18, 19}) EXPECT_TRUE(std::isdigit(s[i])) << s;
  // Joins the eight characters that are not digits, so together with the fourteen positions above
  // each of the 22 is checked once.
  EXPECT_EQ(s.substr(2, 1) + s.substr(5, 1) + s.substr(10, 2) + s.substr(14, 1) + s.substr(17, 1) + s.substr(20), "//, ..: ");
}

TEST(RangeLoop, RangeTookInPercentGForm) {
  // Ticks are milliseconds, and the seconds are printed with six significant digits: 12345.678 is
  // rounded to 12345.7, and a million seconds switches to the exponent form.
  EXPECT_EQ(range_took_line(1000, 1016), "Range took 0.016 sec.");
  EXPECT_EQ(range_took_line(0, 12345678), "Range took 12345.7 sec.");
  EXPECT_EQ(range_took_line(0, 5000), "Range took 5 sec.");
  EXPECT_EQ(range_took_line(77, 77), "Range took 0 sec.");
  EXPECT_EQ(range_took_line(0, 999999000), "Range took 999999 sec.");
  EXPECT_EQ(range_took_line(0, 1000000000), "Range took 1e+06 sec.");
}

TEST(RangeLoop, RangeTookAcrossTheTickWrapAround) {
  // The difference is taken in unsigned 32-bit arithmetic, so from 0xFFFFFFF8 it is 8 ticks to the
  // wrap and 8 more, 16 in all.
  EXPECT_EQ(range_took_line(0xFFFFFFF8u, 8), "Range took 0.016 sec.");
  EXPECT_EQ(range_took_line(0xFFFFFFFFu, 0), "Range took 0.001 sec.");
  // 967296 ticks to the wrap plus 32705 make 1000001, or 1000.001 seconds, which six digits show
  // as 1000.
  EXPECT_EQ(range_took_line(4294000000u, 32705), "Range took 1000 sec.");
  // An end one tick before the start cannot be told from a nearly full turn: 4294967295 ticks.
  EXPECT_EQ(range_took_line(1, 0), "Range took 4.29497e+06 sec.");
}

// Collects what a FILE* receives.
struct CapturedStream {
  // data and size must be declared before f: members are initialized in this order, and
  // open_memstream keeps the addresses of both to store the buffer and its length.
  char* data = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  ~CapturedStream() {
    // The stream still uses the buffer until it is closed, so fclose comes before free; the buffer
    // belongs to the caller of open_memstream.
    std::fclose(f);
    std::free(data);
  }
  std::string text() {
    // data and size are current only after a flush, so reading them without it could miss the
    // latest lines or find no buffer.
    std::fflush(f);
    return std::string(data, size);
  }
};

TEST(RangeLoop, BlockWrittenInOrderAndItsCyclesCounted) {
  CapturedStream console, cycles, worklog;
  OutputStreams streams;
  streams.console = console.f;
  streams.cycles = cycles.f;
  streams.worklog = worklog.f;

  // Starting at 1 tells adding from overwriting: with the block's 2 cycles the total must be 3.
  streams.cycles_found = 1;
  RangeOutput block;
  emit_line(block, Stream::console, "a");
  emit_line(block, Stream::worklog, "a");
  emit_line(block, Stream::console, "New cycle found!!");
  emit_line(block, Stream::cycles, "New cycle found!!");
  emit_line(block, Stream::worklog, "Range took 0 sec.");
  // The count comes from this field and not from the lines: the block holds one report line, yet 2
  // is added.
  block.cycles = 2;
  EXPECT_EQ(console.text(), "");  // collected, not written yet
  write_range_block(streams, block);
  EXPECT_EQ(console.text(), "a\nNew cycle found!!\n");
  EXPECT_EQ(cycles.text(), "New cycle found!!\n");
  EXPECT_EQ(worklog.text(), "a\nRange took 0 sec.\n");
  EXPECT_EQ(streams.cycles_found, 3);
  // The block is left empty and can collect the next range; a count left behind would be added
  // twice.
  EXPECT_EQ(block.cycles, 0);
  EXPECT_TRUE(block.lines.empty());

}

}  // namespace
