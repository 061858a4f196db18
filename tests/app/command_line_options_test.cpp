// The options of the command line: where they may stand, their values, and every refusal with
// its message; the help text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace {

// parse_command_line on the arguments after the program name.
CommandLine parse(const std::vector<std::string>& args) {
  // All strings go into storage before a pointer to one is taken: a later insert could move them
  // and leave argv pointing at freed memory. The program name fills argv[0], so the case's own
  // arguments begin at argv[1].
  std::vector<std::string> storage = {"valdrin"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers end with this function, while the tests read the result afterwards, so a
  // CommandLine has to hold its own text and not views of argv.
  for (std::string& s : storage) argv.push_back(s.data());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// For failure messages only. An empty argument shows as two blanks in a row: {"--threads", "",
// "3"} gives "--threads  3".
std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

// Rows are filled by position. resume stands last with a default, so that only the rows that ask
// for it need to name it. threads is 0 where the option was not given.
struct AcceptedCase {
  std::vector<std::string> args;
  int32_t threads;
  StatusMode status;
  bool help, version, plain;
  std::vector<std::string> positional;
  bool resume = false;
};

TEST(CommandLineOptions, AcceptedAnywhereAmongThePositionalArguments) {
  // Of repeated options the last one wins: --threads 2 --threads 3 gives 3, and --quiet after
  // --progress gives off. 008 gives 8, so leading zeros are read as decimal, and 1 and 1024 are
  // both inside the limits.
  const AcceptedCase cases[] = {
      {{"3", "5"}, 0, StatusMode::automatic, false, false, false, {"3", "5"}},
      {{"--threads", "4", "3", "5"}, 4, StatusMode::automatic, false, false, false, {"3", "5"}},
      {{"3", "--threads", "4", "5"}, 4, StatusMode::automatic, false, false, false, {"3", "5"}},
      {{"3", "5", "--threads=12"}, 12, StatusMode::automatic, false, false, false, {"3", "5"}},
      {{"--threads", "1", "7"}, 1, StatusMode::automatic, false, false, false, {"7"}},
      {{"--threads", "1024", "7"}, 1024, StatusMode::automatic, false, false, false, {"7"}},
      {{"--threads", "008", "7"}, 8, StatusMode::automatic, false, false, false, {"7"}},
      {{"--threads", "2", "--threads", "3", "7"}, 3, StatusMode::automatic, false, false, false, {"7"}},
      {{"--progress", "7"}, 0, StatusMode::on, false, false, false, {"7"}},
      {{"7", "--quiet"}, 0, StatusMode::off, false, false, false, {"7"}},
      {{"--quiet", "--progress", "7"}, 0, StatusMode::on, false, false, false, {"7"}},
      {{"--progress", "--quiet", "7"}, 0, StatusMode::off, false, false, false, {"7"}},
      {{"--help"}, 0, StatusMode::automatic, true, false, false, {}},
      {{"3", "--version"}, 0, StatusMode::automatic, false, true, false, {"3"}},
      {{"--plain", "3", "4"}, 0, StatusMode::automatic, false, false, true, {"3", "4"}},
      {{"--resume", "3", "4"}, 0, StatusMode::automatic, false, false, false, {"3", "4"}, true},
      {{"3", "--threads", "2", "4", "--resume"}, 2, StatusMode::automatic, false, false, false, {"3", "4"}, true},
      // Arguments with a single dash, or none, keep their strtol meaning as range numbers.
      {{"-5", "x", "-", "+4", "-threads"}, 0, StatusMode::automatic, false, false, false, {"-5", "x", "-", "+4", "-threads"}},
      // The value of --threads is taken even when it looks like an option or a number.
      {{"1", "--threads", "2", "3", "4"}, 2, StatusMode::automatic, false, false, false, {"1", "3", "4"}},
  };
  // Each field is compared in each row, also those the row's options should leave alone, so an
  // option that disturbs another one's field is seen.
  for (const auto& c : cases) {
    const CommandLine r = parse(c.args);
    const std::string shown = joined(c.args);
    EXPECT_EQ(r.error, "") << shown;
    EXPECT_EQ(r.threads, c.threads) << shown;
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_EQ(r.help, c.help) << shown;
    EXPECT_EQ(r.version, c.version) << shown;
    EXPECT_EQ(r.plain, c.plain) << shown;
    EXPECT_EQ(r.positional, c.positional) << shown;
    EXPECT_EQ(r.resume, c.resume) << shown;
  }
}

// error is the whole message, compared for equality; a change of wording in the parser has to be
// made here too.
struct RefusedCase {
  std::vector<std::string> args;
  const char* error;
};

// An unknown option is named without its value: --Threads=2 is reported as "--Threads", and the
// case of letters counts. A missing value (option last on the line) and an empty one (--threads=
// or "") have different messages. --digits=016 is refused, although DigitsNameTheClass has 06
// accepted as 6.
const RefusedCase refused_cases[] = {
    {{"--bogus", "3"}, "valdrin: unknown option \"--bogus\" (valdrin --help lists the options)"},
    {{"3", "4", "--thread", "2"}, "valdrin: unknown option \"--thread\" (valdrin --help lists the options)"},
    {{"--", "3"}, "valdrin: unknown option \"--\" (valdrin --help lists the options)"},
    {{"--5", "3"}, "valdrin: unknown option \"--5\" (valdrin --help lists the options)"},
    {{"--Threads=2", "3"}, "valdrin: unknown option \"--Threads\" (valdrin --help lists the options)"},
    {{"3", "--threads"}, "valdrin: option --threads needs a value"},
    {{"--priority", "idle", "3"}, "valdrin: --priority needs low or normal, not \"idle\""},
    {{"--priority=", "3"}, "valdrin: --priority needs low or normal, not \"\""},
    {{"--priority=Low", "3"}, "valdrin: --priority needs low or normal, not \"Low\""},
    {{"3", "--priority"}, "valdrin: option --priority needs a value"},
    {{"--threads", "0", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"0\""},
    {{"--threads", "x", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"x\""},
    {{"--threads", "-2", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"-2\""},
    {{"--threads", "+2", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"+2\""},
    {{"--threads", "1025", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"1025\""},
    {{"--threads", "99999999999", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"99999999999\""},
    {{"--threads", "4x", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"4x\""},
    {{"--threads", " 4", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \" 4\""},
    {{"--threads", "", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"\""},
    {{"--threads=", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"\""},
    {{"--threads", "--quiet", "3"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"--quiet\""},
    {{"--quiet=yes", "3"}, "valdrin: option --quiet takes no value"},
    {{"--help=", "3"}, "valdrin: option --help takes no value"},
    {{"--resume=1", "3"}, "valdrin: option --resume takes no value"},
    {{"--digits", "5", "3"}, "valdrin: --digits needs a whole number from 6 to 17, not \"5\""},
    {{"--digits", "18", "3"}, "valdrin: --digits needs a whole number from 6 to 17, not \"18\""},
    {{"--digits", "x", "3"}, "valdrin: --digits needs a whole number from 6 to 17, not \"x\""},
    {{"--digits=016", "3"}, "valdrin: --digits needs a whole number from 6 to 17, not \"016\""},
    {{"3", "--digits"}, "valdrin: option --digits needs a value"},
    {{"--kernels", "avx", "3"}, "valdrin: --kernels needs auto, scalar, avx2 or avx512, not \"avx\""},
    {{"--kernels=AVX2", "3"}, "valdrin: --kernels needs auto, scalar, avx2 or avx512, not \"AVX2\""},
    {{"--kernels=", "3"}, "valdrin: --kernels needs auto, scalar, avx2 or avx512, not \"\""},
    {{"3", "--kernels"}, "valdrin: option --kernels needs a value"},
    // The first fault counts.
    {{"--threads", "0", "--bogus"}, "valdrin: --threads needs a whole number from 1 to 1024, not \"0\""},
    {{"--bogus", "--help"}, "valdrin: unknown option \"--bogus\" (valdrin --help lists the options)"},
};

// The parser hands the name on as written: "auto" stays "auto" and is not turned into the set the
// processor runs. Both spellings, with a blank and with =, must give the same name, and the last
// of two counts.
TEST(CommandLineOptions, KernelsNameASetOrAuto) {
  EXPECT_EQ(parse({"3"}).kernels, "auto");
  for (const char* name : {"auto", "scalar", "avx2", "avx512"}) {
    const CommandLine r = parse({"--kernels", name, "3"});
    EXPECT_EQ(r.error, "") << name;
    EXPECT_EQ(r.kernels, name);
    EXPECT_EQ(parse({"3", std::string("--kernels=") + name}).kernels, name);
  }
  EXPECT_EQ(parse({"--kernels", "avx2", "--kernels", "scalar", "3"}).kernels, "scalar");
}

// Without the option the class is 15. The number after --digits belongs to the option: from
// --digits 9 0 83 only 0 and 83 remain as range numbers, which the last check holds.
TEST(CommandLineOptions, DigitsNameTheClass) {
  EXPECT_EQ(parse({"3", "4"}).digits, 15);
  EXPECT_EQ(parse({"--digits", "9", "0", "83"}).digits, 9);
  EXPECT_EQ(parse({"0", "--digits=17"}).digits, 17);
  EXPECT_EQ(parse({"--digits", "6", "--digits", "06", "0"}).digits, 6);
  EXPECT_EQ(parse({"--digits", "9", "0", "83"}).positional, (std::vector<std::string>{"0", "83"}));
}

// A later normal takes back an earlier low. The word after --priority must not stay behind as a
// positional argument, where it would be taken for a range number.
TEST(CommandLineOptions, PriorityIsNormalUnlessLowIsAsked) {
  EXPECT_EQ(parse({"3"}).priority, Priority::normal);
  EXPECT_EQ(parse({"--priority", "low", "3"}).priority, Priority::low);
  EXPECT_EQ(parse({"3", "--priority=low"}).priority, Priority::low);
  EXPECT_EQ(parse({"--priority", "low", "--priority", "normal", "3"}).priority, Priority::normal);
  EXPECT_EQ(parse({"--priority", "low", "3", "4"}).positional, (std::vector<std::string>{"3", "4"}));
}

// Rows with two faults show that the earlier argument decides: --threads 0 --bogus reports the 0,
// and --bogus --help is refused even though help was asked for.
TEST(CommandLineOptions, RefusedWithTheFirstFault) {
  for (const auto& c : refused_cases) EXPECT_EQ(parse(c.args).error, c.error) << joined(c.args);
}

// The two arguments of help_lines appear in the text as this machine's values, "here 15" and "here
// avx2"; fixed ones are passed so that the test does not depend on the processor it runs on.
TEST(CommandLineOptions, HelpIsTheUsageTextThenTheOptionsWithoutPlain) {
  const std::vector<std::string> lines = help_lines(15, "avx2");
  // An ASSERT, as the loop below indexes lines up to usage_line_count; the strict comparison also
  // demands at least one line of options after the usage text.
  ASSERT_GT(lines.size(), size_t{usage_line_count});
  for (int i = 0; i < usage_line_count; ++i) EXPECT_EQ(lines[i], usage_lines[i]);
  std::string rest;
  // The line end keeps a searched text from matching across the end of one line and the start of
  // the next.
  for (size_t i = usage_line_count; i < lines.size(); ++i) rest += lines[i] + "\n";
  // The class numbers are searched with the blank before them and, in two of the three, the comma
  // after, so that 83 matches as a whole number and not as the start of a longer one.
  for (const char* option : {"--threads N", "--progress", "--quiet", "--resume", "--digits D", "--priority P", "--help", "--version",
                             "--kernels K", " 9: 83,", " 15: 124999999,", " 17: 12499999999"}) {
    EXPECT_NE(rest.find(option), std::string::npos) << option;
  }
  EXPECT_NE(rest.find("here 15"), std::string::npos) << rest;
  EXPECT_NE(rest.find("processor runs, here avx2), scalar, avx2 or avx512"), std::string::npos) << rest;
  // --plain is accepted by the parser, as the table of accepted cases shows, but the help must not
  // mention it.
  EXPECT_EQ(rest.find("--plain"), std::string::npos) << rest;
  EXPECT_EQ(std::string(version_line()), "Valdrin version 1.0");
}

}  // namespace
