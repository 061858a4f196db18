// The work unit of the volunteer grid (whole ranges or a slice of one): its file read strictly
// (every fault named with its line), its name on the server read back, and the search's command
// line it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/boinc/work_unit.hpp"

namespace {

// Checks that a WorkUnit survives its written forms and that damaged forms are turned away with a
// telling message. A unit goes out through work_unit_text or work_unit_name and comes back through
// the matching parser into a fresh or reused WorkUnit, which is then compared as a whole. Refusals
// are tried with hand-written texts and names. The last test turns units into the argument list of
// a search, without running one.
TEST(WorkUnitFile, TextReadsBack) {
  // The range numbers of the 17-digit unit, such as 12499999999, do not fit 32 bits. The slices
  // cover both ends of the scale: 0-2500 starts at the lower bound and 9999-10000 stops at the
  // upper one, with the end not included.
  const WorkUnit units[] = {{8, 0, 8}, {15, 9751890, 9751890}, {17, 12499999998, 12499999999},
                            {8, 0, 0, {0, 2500}}, {16, 5, 5, {9999, 10000}}, {10, 9, 9, {1, 2}}};
  for (const WorkUnit& u : units) {
    WorkUnit read;
    std::string fault;
    ASSERT_TRUE(parse_work_unit(work_unit_text(u), read, fault)) << fault;
    EXPECT_EQ(read, u);
  }
  // A unit of whole ranges is written as before slices existed; a slice adds one line.
  EXPECT_EQ(work_unit_text({9, 3, 14}), "valdrin work unit 1\ndigits 9\nranges 3 14\n");
  EXPECT_EQ(work_unit_text({8, 2, 2, {2500, 5000}}), "valdrin work unit 1\ndigits 8\nranges 2 2\nslice 2500-5000\n");
}

TEST(WorkUnitFile, FaultsNamed) {
  const struct {
    const char* text;
    const char* fault;  // a part of the message
  } cases[] = {
      {"", "line 1: the file ends early"},
      {"valdrin work unit 2\ndigits 8\nranges 0 1\n", "line 1: not a valdrin work unit of format 1"},
      {"valdrin work unit 1\ndigits 8\nranges 0 1", "line 3: the file ends early"},
      {"valdrin work unit 1\nranges 0 1\ndigits 8\n", "line 2: digits expected"},
      {"valdrin work unit 1\ndigits  8\nranges 0 1\n", "line 2: words must be separated by single blanks"},
      {"valdrin work unit 1\ndigits x\nranges 0 1\n", "line 2: one class number expected"},
      {"valdrin work unit 1\ndigits 8\nranges 0\n", "line 3: two range numbers expected"},
      {"valdrin work unit 1\ndigits 8\nranges -1 2\n", "line 3: two range numbers expected"},
      {"valdrin work unit 1\ndigits 8\nranges 0 1\nranges 2 3\n", "line 4: slice expected"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 0-2500\nslice 0-2500\n", "line 5: more than 4 lines"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 0-2500", "line 4: the file ends early"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 2500\n", "line 4: \"2500\" is not a slice FIRST-END"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 5-5\n", "line 4: the slice \"5-5\" is empty"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 0-10001\n", "is not a slice FIRST-END"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 0-10000\n", "line 4: the whole range is no slice"},
      {"valdrin work unit 1\ndigits 8\nranges 1 1\nslice 0-25 00\n", "line 4: one slice FIRST-END expected"},
      {"valdrin work unit 1\ndigits 8\nranges 1 2\nslice 0-2500\n", "slice 0-2500 of ranges 1 2: a slice is of one range"},
      {"valdrin work unit 1\ndigits 5\nranges 0 0\n", "digits 5 is not a class from 6 to 17"},
      {"valdrin work unit 1\ndigits 8\nranges 0 9\n", "ranges 0 9 is not a span within 0 ... 8 of the 8-digit class"},
      {"valdrin work unit 1\ndigits 9\nranges 5 4\n", "ranges 5 4 is not a span"},
  };
  for (const auto& c : cases) {
    // A refused text must not touch the unit, so it starts with values to compare with afterwards.
    // For "digits 9" with "ranges 5 4", a parser that stored fields as it read them would leave
    // class 9 here.
    WorkUnit u{6, 7, 7};
    std::string fault;
    EXPECT_FALSE(parse_work_unit(c.text, u, fault)) << c.text;
    // The message is searched for the expected part, not compared whole, since some cases leave
    // out the line number or the end of the message.
    EXPECT_NE(fault.find(c.fault), std::string::npos) << "'" << fault << "' for " << c.text;
    EXPECT_EQ(u, (WorkUnit{6, 7, 7})) << "a refused file leaves the unit alone";
  }
}

TEST(WorkUnitName, ReadsBackAndRefusesOthers) {
  const WorkUnit u{9, 13, 20};
  EXPECT_EQ(work_unit_name(u), "valdrin_d9_13-20");
  WorkUnit read;
  ASSERT_TRUE(parse_work_unit_name("valdrin_d9_13-20", read));
  EXPECT_EQ(read, u);
  const WorkUnit slice{8, 4, 4, {2500, 5000}};
  EXPECT_EQ(work_unit_name(slice), "valdrin_d8_4-4_slice_2500-5000");
  // read still holds the unit 9, 13-20 from above, so the comparison also shows that the class,
  // both range numbers and the slice are all replaced.
  ASSERT_TRUE(parse_work_unit_name("valdrin_d8_4-4_slice_2500-5000", read));
  EXPECT_EQ(read, slice);
  // The names fail on form (no end number, a class that is no number, text left over after the
  // last number) or on values: 20-13 runs backwards, a slice may not span two ranges, and 0-10000
  // is the whole range.
  for (const char* name : {"valdrin_d9_13", "valdrin_d9_20-13", "valdrin_d9_0-84", "valdrin_d99_0-0",
                           "valdrin_d8_0-0_0", "valdrin_dx_0-0", "other_d8_0-0", "valdrin_d8_-0",
                           "valdrin_d8_4-5_slice_0-1", "valdrin_d8_4-4_slice_0-10000", "valdrin_d8_4-4_slice_3-2",
                           "valdrin_d8_4-4_slice_", "valdrin_d8_4-4_slice_0-1_2"}) {
    EXPECT_FALSE(parse_work_unit_name(name, read)) << name;
  }
}

// The second argument is the thread count, where 0 leaves out --threads, and the third adds
// --resume. Options come before the two range numbers, which end the list, and the program's name
// stands first as in argv.
TEST(WorkUnitSearch, CommandLine) {
  EXPECT_EQ(unit_search_arguments({8, 0, 8}, 0, false),
            (std::vector<std::string>{"valdrin", "--digits", "8", "--quiet", "0", "8"}));
  EXPECT_EQ(unit_search_arguments({16, 5, 9}, 3, true),
            (std::vector<std::string>{"valdrin", "--digits", "16", "--quiet", "--threads", "3", "--resume", "5", "9"}));
  EXPECT_EQ(unit_search_arguments({8, 3, 3, {0, 2500}}, 2, false),
            (std::vector<std::string>{"valdrin", "--digits", "8", "--quiet", "--threads", "2", "--slice", "0-2500", "3", "3"}));
}

}  // namespace
