// The BOINC project's side (tools/boinc): units of a class cut as valdrin-plan cuts them (whole
// ranges and slices) with their cost and bound, valdrin-plan's lines read back, a task's result
// read strictly (a slice's unit holds its slice's line alone), two results compared by the
// digest rules, the assimilator's cycle check, its ledger appended exactly once per unit (an
// interrupted append cut back) and put in the order valdrin-digest reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "search/range_digest.hpp"
#include "support/temp_dir.hpp"
#include "tools/boinc/assimilate.hpp"
#include "tools/boinc/result_check.hpp"
#include "tools/boinc/unit_plan.hpp"

namespace {

namespace fs = std::filesystem;

// 10572550 and 10854650, an amicable pair (s of each is the other): the n of range 0 of the
// 8-digit class (10572550 = 2 * 5^2 * 19 * 31 * 359, q = 359).
const std::vector<uint64_t> amicable = {10572550, 10854650};

// Builds the text of a digest file for a unit, one line per range from first to last, each with
// the unit's slice. The counts are made up, but q_kept and checksum depend on the range, so the
// lines of two ranges differ in more than their number. digest_text({8, 0, 2}, 1) gives three
// lines with the checksums 0x1234, 0x1235 and 0x1236.
std::string digest_text(const WorkUnit& u, uint64_t cycles_in_first) {
  std::string text;
  for (uint64_t a = u.first; a <= u.last; ++a) {
    RangeDigest d;
    d.range = a;
    d.digits = u.digits;
    d.iq_list = {50042, 0x7f473696adfedfd2ULL};
    d.counts.q_kept = 136000 + a;
    d.counts.pairs = 1000;
    d.counts.t_at_least_n = 500;
    d.counts.followed = 100;
    d.counts.terms = 2000;
    // All cycles are booked on the first range, so the file's total is cycles_in_first however
    // long the unit is. That total has to match the cycles file given with it.
    d.counts.cycles = a == u.first ? cycles_in_first : 0;
    d.counts.checksum = 0x1234 + a;
    d.slice = u.slice;
    text += digest_line(d) + "\n";
  }
  return text;
}

// One cycle as a cycles file holds it: a heading, then one member per line. It goes with digests
// that count 1 cycle.
const std::string pair_report = "New cycle found!!\n10572550\n10854650\n";

// Where a unit begins and where the next one begins, as (range, block).
std::pair<uint64_t, int32_t> unit_begin(const WorkUnit& u) { return {u.first, u.slice.first_block}; }
// The end is exclusive. Whole ranges 0-3 end at {4, 0} and slice 0-2500 of range 0 at {0, 2500}. A
// slice that reaches the end of its range gives {0, slice_range_blocks}, which the caller has to
// turn into {1, 0}.
std::pair<uint64_t, int32_t> unit_end(const WorkUnit& u) {
  return u.slice.whole() ? std::pair{u.last + 1, 0} : std::pair{u.first, u.slice.end_block};
}

// The units cover ranges 0 ... last of the class, each pair once, in order, each priced.
void expect_class_covered(const std::vector<PlannedUnit>& plan, int32_t digits, uint64_t last, const std::string& what) {
  // The place where the coming unit has to begin. Comparing with it finds gaps, overlaps and wrong
  // order alike. It is set from the unit actually seen, so one misplaced unit does not make all
  // the later ones fail too.
  std::pair<uint64_t, int32_t> next{0, 0};
  for (const PlannedUnit& p : plan) {
    EXPECT_EQ(p.unit.digits, digits) << what;
    EXPECT_EQ(unit_begin(p.unit), next) << what << ": " << work_unit_name(p.unit);
    // Blocks are counted within one range, so a unit with a slice cannot span several.
    EXPECT_TRUE(p.unit.slice.whole() || p.unit.first == p.unit.last) << what;
    next = unit_end(p.unit);
    // The end of range a is the same place as block 0 of range a + 1. Without this step the unit
    // after the last slice of a range would not match.
    if (next.second == slice_range_blocks) next = {next.first + 1, 0};
    // Even the smallest slice has to cost more than starting its task, so a unit priced at the
    // start alone, with no search in it, fails.
    EXPECT_GT(p.seconds, task_start_seconds) << what;
    EXPECT_DOUBLE_EQ(p.fpops_est, p.seconds * reference_flops) << what;
    EXPECT_DOUBLE_EQ(p.fpops_bound, p.fpops_est * fpops_bound_factor) << what;
  }
  // Finds a plan that stops early. An empty plan fails here as well, since next is then still {0,
  // 0}.
  EXPECT_EQ(next, (std::pair<uint64_t, int32_t>{last + 1, 0})) << what;
}

TEST(BoincUnitPlan, TheCutOfValdrinPlanWithItsCost) {
  // Ranges 0 to 83 are 84 in all, so 200 units can be reached only by slicing, while the smaller
  // numbers could be made of whole ranges.
  for (const uint64_t wanted : {1ULL, 7ULL, 16ULL, 200ULL}) {
    const std::vector<PlannedUnit> plan = plan_units(9, 0, 83, wanted);
    ASSERT_EQ(plan.size(), wanted);
    expect_class_covered(plan, 9, 83, "9 digits in " + std::to_string(wanted));
  }
  // The 8-digit class has 9 ranges, range 0 the heaviest by far: 16 units slice it.
  const std::vector<PlannedUnit> sixteen = plan_units(8, 0, 8, 16);
  // Asserted, not just expected, because front() below needs a plan that is not empty.
  ASSERT_EQ(sixteen.size(), 16u);
  expect_class_covered(sixteen, 8, 8, "8 digits in 16");
  EXPECT_FALSE(sixteen.front().unit.slice.whole());
  EXPECT_EQ(sixteen.front().unit.first, 0u);
}

// valdrin-plan's own lines read back give its units, priced as the cut prices them.
TEST(BoincUnitPlan, TheLinesOfValdrinPlanReadBack) {
  TempDir dir;
  std::string text;
  // The output of both runs is joined into one plan: entries 0 to 15 are then the 8-digit units
  // and 16 to 31 the 9-digit ones, which is how the loop below picks the unit to compare with.
  for (const char* digits : {"8", "9"}) {
    const ProcessResult r = run_process({VALDRIN_PLAN_BINARY, "--digits", digits, "--units", "16"}, dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    text += r.out;
  }
  std::vector<PlannedUnit> read;
  std::string fault;
  ASSERT_TRUE(plan_units_from_lines(text, read, fault)) << fault;
  ASSERT_EQ(read.size(), 32u);
  const std::vector<PlannedUnit> eight = plan_units(8, 0, 8, 16), nine = plan_units(9, 0, 83, 16);
  for (size_t i = 0; i < 32; ++i) {
    const PlannedUnit& want = i < 16 ? eight[i] : nine[i - 16];
    EXPECT_EQ(read[i].unit, want.unit) << i;
    // The units must be equal, but the seconds only within one part in 10^9, so that a difference
    // in the last digits of the floating-point sum does not fail the test.
    EXPECT_NEAR(read[i].seconds, want.seconds, 1e-9 * want.seconds) << work_unit_name(want.unit);
    EXPECT_DOUBLE_EQ(read[i].fpops_bound, read[i].fpops_est * fpops_bound_factor);
  }
}

TEST(BoincUnitPlan, ABadPlanIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* fault;  // a part of the message
  } cases[] = {
      {"", "the plan holds no unit"},
      {"valdrin --digits 8 0 3\nvaldrin --digits 8 4 8", "line 2: the last line has no line end"},
      {"valdrin --digits 8 0 3\n\n", "line 2: the words must be separated by single blanks"},
      {"valdrin --digits 8  0 3\n", "line 1: the words must be separated by single blanks"},
      {"valdrin-plan --digits 8 0 3\n", "line 1: a valdrin command line"},
      {"valdrin --digits 8 --threads 2 0 3\n", "line 1: --threads is not part of a work unit"},
      {"valdrin --digits 8 --resume 0 3\n", "--resume is not part of a work unit"},
      {"valdrin --digits 8 0\n", "two range numbers A B expected"},
      {"valdrin --digits 8 0 9\n", "line 1: valdrin: "},
      {"valdrin --digits 8 5 3\n", "the second range number is below the first"},
      {"valdrin --digits 5 0 0\n", "valdrin: --digits needs a whole number from 6 to 17"},
      {"valdrin --digits 8 --slice 0-20000 3 3\n", "valdrin: --slice: "},
      {"valdrin --digits 8 --slice 0-2500 3 4\n", "is a slice of one range"},
      {"valdrin --digits 8 0 3\nvaldrin --digits 8 3 8\n", "the units valdrin_d8_0-3 and valdrin_d8_3-8 overlap"},
      {"valdrin --digits 8 --slice 0-5000 2 2\nvaldrin --digits 8 --slice 4000-10000 2 2\n",
       "valdrin_d8_2-2_slice_0-5000 and valdrin_d8_2-2_slice_4000-10000 overlap"},
      {"valdrin --digits 8 1 3\nvaldrin --digits 8 --slice 0-2500 2 2\n", "valdrin_d8_1-3 and valdrin_d8_2-2_slice_0-2500 overlap"},
  };
  for (const auto& c : cases) {
    std::vector<PlannedUnit> plan;
    std::string fault;
    EXPECT_FALSE(plan_units_from_lines(c.text, plan, fault)) << c.text;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << "'" << fault << "' for " << c.text;
    EXPECT_TRUE(plan.empty());
  }
  // Units of two classes, and slices that meet, are one plan; the form --name=value is valdrin's too.
  std::vector<PlannedUnit> plan;
  std::string fault;
  ASSERT_TRUE(plan_units_from_lines("valdrin --digits 8 --slice 0-5000 2 2\nvaldrin --digits=8 --slice=5000-10000 2 2\n"
                                    "/usr/bin/valdrin --digits 9 2 2\n",
                                    plan, fault))
      << fault;
  ASSERT_EQ(plan.size(), 3u);
  // The end of a slice is exclusive, so 0-5000 and 5000-10000 share no block, unlike 0-5000 and
  // 4000-10000 above. The third unit gives no slice and so keeps the default one, the whole range.
  EXPECT_EQ(plan[1].unit, (WorkUnit{8, 2, 2, {5000, 10000}}));
  EXPECT_EQ(plan[2].unit, (WorkUnit{9, 2, 2}));
}

TEST(BoincResult, UnitFromTheUploadedFileName) {
  WorkUnit u;
  // The directory is skipped and the unit's name is followed by a number, an optional part
  // starting with r, and a last number. Both accepted forms are tried, with and without the r
  // part.
  ASSERT_TRUE(unit_of_output_path("/p/upload/3d8/valdrin_d9_13-20_1_r1238028515_0", u));
  EXPECT_EQ(u, (WorkUnit{9, 13, 20}));
  ASSERT_TRUE(unit_of_output_path("valdrin_d8_0-0_2_1", u));
  EXPECT_EQ(u, (WorkUnit{8, 0, 0}));
  // In turn: only one number after the unit's name, an r part with no number before it, no unit
  // name at all, and a range 9 that the 8-digit class, with its ranges 0 to 8, does not have.
  for (const char* name : {"valdrin_d8_0-0_1", "valdrin_d8_0-0_r5_1", "digest", "valdrin_d8_0-9_0_0"}) {
    EXPECT_FALSE(unit_of_output_path(name, u)) << name;
  }
}

TEST(BoincResult, WellFormedOnlyForItsUnit) {
  TempDir dir;
  // Three ranges, so a sound digest has three lines. The cases for another span, another class and
  // a bad line also have three, which lets them get past the line count and fail on what the lines
  // say.
  const WorkUnit unit{8, 0, 2};
  const fs::path digest = dir.path / "d", cycles = dir.path / "c";
  const struct {
    const char* name;
    std::string digest, cycles;
    const char* fault;  // empty: well formed
  } cases[] = {
      {"sound", digest_text(unit, 1), pair_report, ""},
      {"a range missing", digest_text({8, 0, 1}, 1), pair_report, "2 digest lines for the 3 ranges"},
      {"another span", digest_text({8, 1, 3}, 1), pair_report, "range 1 of class 8 where range 0"},
      {"another class", digest_text({9, 0, 2}, 1), pair_report, "of class 9 where range 0 of class 8"},
      {"cycle not counted", digest_text(unit, 0), pair_report, "1 cycles and 0 too-long lines where the digests count 0"},
      {"a cycle missing", digest_text(unit, 1), "", "0 cycles"},
      {"a stray line", digest_text(unit, 1), pair_report + "hello\n", "not a line of a cycles file"},
      {"a one-member cycle", digest_text(unit, 1), "New cycle found!!\n10572550\n", "fewer than 2 members"},
      {"a cut digest", digest_text(unit, 1).substr(0, 20), pair_report, "no line end"},
      {"a bad digest line", "range 0 class 8 nonsense\n" + digest_text({8, 1, 2}, 0), pair_report, "line 1"},
  };
  // Both files are written anew for each case, so nothing of the case before is left in them.
  for (const auto& c : cases) {
    write_file(digest, c.digest);
    write_file(cycles, c.cycles);
    UnitResult r;
    std::string fault;
    const bool ok = read_unit_result(unit, digest.string(), cycles.string(), r, fault);
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(ok) << c.name << ": " << fault;
      EXPECT_EQ(r.digests.size(), 3u);
      EXPECT_EQ(r.cycles.size(), 1u);
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
  }
  UnitResult r;
  std::string fault;
  // A digest file that does not exist has to give its own message; taken as empty, it would be
  // reported as a wrong number of lines.
  EXPECT_FALSE(read_unit_result(unit, (dir.path / "none").string(), cycles.string(), r, fault));
  EXPECT_NE(fault.find("cannot read the digest file"), std::string::npos) << fault;
}

TEST(BoincResult, ASliceUnitHoldsItsSliceAlone) {
  TempDir dir;
  // The first quarter of range 0. Its file must hold one line, with exactly this slice; a line for
  // the whole range is refused although it includes these blocks.
  const WorkUnit unit{8, 0, 0, {0, 2500}};
  const struct {
    const char* name;
    std::string digest;
    const char* fault;  // empty: well formed
  } cases[] = {
      {"its slice", digest_text(unit, 1), ""},
      {"the whole range", digest_text({8, 0, 0}, 1), "line 1: range 0 of class 8 where slice 0-2500 of range 0 of class 8"},
      {"another slice", digest_text({8, 0, 0, {2500, 5000}}, 1), "slice 2500-5000 of range 0 of class 8 where slice 0-2500"},
      {"two lines", digest_text({8, 0, 0, {0, 2500}}, 1) + digest_text({8, 0, 0, {2500, 5000}}, 0), "2 digest lines"},
  };
  for (const auto& c : cases) {
    write_file(dir.path / "d", c.digest);
    write_file(dir.path / "c", pair_report);
    UnitResult r;
    std::string fault;
    const bool ok = read_unit_result(unit, (dir.path / "d").string(), (dir.path / "c").string(), r, fault);
    EXPECT_EQ(ok, std::string(c.fault).empty()) << c.name << ": " << fault;
    // For the sound case the expected part is empty, and find("") returns 0, so this check passes
    // by itself; the one on ok above is what decides there.
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
  }
  // A unit of whole ranges takes no slice's line either.
  write_file(dir.path / "d", digest_text(unit, 1));
  UnitResult r;
  std::string fault;
  EXPECT_FALSE(read_unit_result({8, 0, 0}, (dir.path / "d").string(), (dir.path / "c").string(), r, fault));
  EXPECT_NE(fault.find("slice 0-2500 of range 0 of class 8 where range 0 of class 8 belongs"), std::string::npos) << fault;
  // The uploaded files of a slice's unit name it.
  WorkUnit u;
  ASSERT_TRUE(unit_of_output_path("/p/upload/3d8/valdrin_d8_0-0_slice_0-2500_1_r1238028515_0", u));
  EXPECT_EQ(u, unit);
}

TEST(BoincResult, ReplicasAgreeOnlyWhenEverythingIsEqual) {
  TempDir dir;
  const WorkUnit unit{8, 0, 2};
  // Writes the two files and reads them back as a result. Reading has to succeed for the altered
  // texts too: the cases below are about results that are well formed each for itself and differ
  // only from one another. The result is returned by value, so reusing the same two file names
  // leaves earlier results as they were.
  const auto read = [&](const std::string& digest, const std::string& cycles) {
    write_file(dir.path / "d", digest);
    write_file(dir.path / "c", cycles);
    UnitResult r;
    std::string fault;
    EXPECT_TRUE(read_unit_result(unit, (dir.path / "d").string(), (dir.path / "c").string(), r, fault)) << fault;
    return r;
  };
  const UnitResult a = read(digest_text(unit, 1), pair_report);
  std::string changed_checksum = digest_text(unit, 1);
  // " checksum " is 10 characters long, so this is the first digit of the first line's checksum.
  // Flipping its lowest bit turns 0 into 1: still a digit, so the line can be read, but with
  // another value.
  changed_checksum[changed_checksum.find(" checksum ") + 10] ^= 1;
  std::string other_list = digest_text(unit, 1);
  // Only the first occurrence changes, so range 0 alone names another list. That has to be
  // reported as different work, not as digests that differ.
  other_list.replace(other_list.find("50042"), 5, "50043");
  const struct {
    const char* name;
    UnitResult b;
    const char* difference;
  } cases[] = {
      {"the same", read(digest_text(unit, 1), pair_report), ""},
      {"one checksum", read(changed_checksum, pair_report), "range 0: the digests differ"},
      {"another list", read(other_list, pair_report), "range 0: different work"},
      {"other cycles", read(digest_text(unit, 1), "New cycle found!!\n10854650\n10572550\n"), "the cycles files differ"},
  };
  // The last case holds the same two members in the other order. Reading accepts it, since the
  // order of members is left to cycle_holds, but two replicas must have the same order to agree.
  for (const auto& c : cases) {
    std::string difference;
    const bool agree = results_agree(a, c.b, difference);
    EXPECT_EQ(agree, std::string(c.difference).empty()) << c.name;
    EXPECT_NE(difference.find(c.difference), std::string::npos) << c.name << ": " << difference;
  }
}

// The check needs no digest, just the members, the unit and the sums s worked out anew. Each
// member's s must be the next one, and the last one's s the first. The pair holds with its larger
// member last and is refused when reversed. The slice cases stand right at the edges of block 3:
// 3-4 holds it, 4-10000 begins just after it and 0-3 ends just before it, as the end is exclusive.
TEST(BoincAssimilate, CycleCheckedIndependently) {
  const WorkUnit unit{8, 0, 0};
  const struct {
    const char* name;
    std::vector<uint64_t> members;
    WorkUnit unit;
    const char* why;  // empty: holds
  } cases[] = {
      {"the amicable pair", amicable, unit, ""},
      {"a false member", {10572550, 10854652}, unit, "s(10572550) = 10854650, not 10854652"},
      {"not closed", {10572550, 10854650, 10572550 + 2}, unit, "s(10854650) = 10572550"},
      {"the maximum first", {10854650, 10572550}, unit, "not the largest"},
      {"another span", amicable, {8, 1, 3}, "q = 359 lies outside the ranges 1 ... 3"},
      // q = 359 is entry 358 of range 0 (from q = 1), in block 3.
      {"in its slice", amicable, {8, 0, 0, {3, 4}}, ""},
      {"before its slice", amicable, {8, 0, 0, {4, 10000}}, "q = 359 lies outside the slice 4-10000 of range 0"},
      {"after its slice", amicable, {8, 0, 0, {0, 3}}, "q = 359 lies outside the slice 0-3 of range 0"},
      {"another class", amicable, {9, 0, 0}, "is not an even number of the 9-digit class"},
      {"a perfect number alone", {28, 28}, {6, 0, 0}, "28 is not an even number of the 6-digit class"},
  };
  for (const auto& c : cases) {
    std::string why;
    const bool holds = cycle_holds(ReportedCycle{c.members}, c.unit, why);
    EXPECT_EQ(holds, std::string(c.why).empty()) << c.name << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

// Gives each test its own directory, which serves both for the uploaded files d and c and for the
// ledger, cycles file and journal. GoogleTest makes a new fixture per test, so no ledger carries
// over to the next.
class BoincLedger : public ::testing::Test {
 protected:
  TempDir dir;
  const WorkUnit unit{8, 0, 0};
  UnitResult result;

  void SetUp() override {
    // Two cycles are counted because the cycles file below lists two. read_unit_result compares
    // the numbers and the form only, so the false cycle gets through here and is left for the
    // assimilator to reject.
    write_file(dir.path / "d", digest_text(unit, 2));
    // The pair, and a false cycle that a faulty host could have agreed on with another.
    write_file(dir.path / "c", pair_report + "New cycle found!!\n10572550\n10854652\n");
    std::string fault;
    ASSERT_TRUE(read_unit_result(unit, (dir.path / "d").string(), (dir.path / "c").string(), result, fault)) << fault;
  }
  // read_file gives "" for a file that does not exist, so a ledger not yet begun reads as an empty
  // one.
  std::string ledger() const { return read_file(class_ledger_path(dir.path.string(), 8)); }
  std::string cycles() const { return read_file(class_cycles_path(dir.path.string(), 8)); }
  // Can be called repeatedly with the same result, as when a unit is handed over twice. The log
  // text is dropped; the tests look at the files instead.
  int assimilate() const {
    std::ostringstream log;
    return assimilate_unit(dir.path.string(), unit, result, log);
  }
};

TEST_F(BoincLedger, EachUnitOnceAndOnlyTrueCycles) {
  ASSERT_EQ(assimilate(), 0);
  ASSERT_EQ(assimilate(), 0);  // asked again: nothing appended
  // The ledger keeps the digest as the hosts sent it, with its count of 2 cycles, even though only
  // the true one reaches the cycles file.
  EXPECT_EQ(ledger(), digest_text(unit, 2));
  EXPECT_EQ(cycles(), pair_report);
  const std::string rejected = read_file(dir.path / "rejected_cycles.txt");
  EXPECT_NE(rejected.find("valdrin_d8_0-0: s(10572550) = 10854650, not 10854652"), std::string::npos) << rejected;
  // The numbers are the lengths of the two files before the append, 0 for files not yet there. A
  // single begin and done pair shows that the second call did not start another append.
  EXPECT_EQ(read_file(dir.path / "assimilated.txt"),
            "begin valdrin_d8_0-0 ledger 0 cycles 0\ndone valdrin_d8_0-0\n");
}

TEST_F(BoincLedger, AnAppendCutOffIsCutBackAndDoneOnce) {
  // An assimilator that stopped after part of its appends: the journal's begin line without its
  // done line, and the files longer than it recorded.
  write_file(class_ledger_path(dir.path.string(), 8), "range 7 of an earlier unit\n");
  // 27 is the length in bytes of the earlier unit's line with its line end, the part of the ledger
  // that must stay. The cycles file was empty at that time.
  write_file(dir.path / "assimilated.txt", "begin valdrin_d8_0-0 ledger 27 cycles 0\n");
  // Ten bytes of a begun line follow the 27 recorded. The ledger has to be cut from 37 back to 27
  // bytes and the cycles file from 22 to 0 before the unit is appended again; appended without the
  // cut, the new line would run on from "range 0 cl".
  write_file(class_ledger_path(dir.path.string(), 8), "range 7 of an earlier unit\nrange 0 cl");
  write_file(class_cycles_path(dir.path.string(), 8), "New cycle found!!\n1057");
  ASSERT_EQ(assimilate(), 0);
  EXPECT_EQ(ledger(), "range 7 of an earlier unit\n" + digest_text(unit, 2));
  EXPECT_EQ(cycles(), pair_report);
  // The journal is only added to: the old begin line stays, an undone line closes it, and a new
  // pair follows. The new begin line repeats 27 and 0 because the files were cut back before their
  // lengths were taken.
  EXPECT_EQ(read_file(dir.path / "assimilated.txt"),
            "begin valdrin_d8_0-0 ledger 27 cycles 0\nundone valdrin_d8_0-0\n"
            "begin valdrin_d8_0-0 ledger 27 cycles 0\ndone valdrin_d8_0-0\n");
}

TEST(BoincLedgerOrder, RangesThenSlicesAsValdrinDigestReads) {
  const std::string r1 = digest_text({8, 1, 1}, 0), s0a = digest_text({8, 0, 0, {0, 5000}}, 1),
                    s0b = digest_text({8, 0, 0, {5000, 10000}}, 0), r2 = digest_text({8, 2, 3}, 0);
  std::string sorted, fault;
  // The four pieces are given out of order, and r2 holds the lines of two ranges, 2 and 3. The
  // slices of range 0 have to come first, by first block, ahead of range 1.
  ASSERT_TRUE(sorted_ledger(r2 + s0b + r1 + s0a, sorted, fault)) << fault;
  EXPECT_EQ(sorted, s0a + s0b + r1 + r2);
  EXPECT_FALSE(sorted_ledger(r1 + "range 0 class 8 nonsense\n", sorted, fault));
  EXPECT_NE(fault.find("line 2: "), std::string::npos) << fault;
  EXPECT_FALSE(sorted_ledger(r1.substr(0, r1.size() - 1), sorted, fault));
  EXPECT_NE(fault.find("line 1: no line end"), std::string::npos) << fault;
}

TEST_F(BoincLedger, AFailedUnitIsRecorded) {
  std::ostringstream log;
  // The error mask is passed as text and written as given. A failed unit has no digest, so the
  // ledger has to stay untouched.
  ASSERT_EQ(record_failed_unit(dir.path.string(), "valdrin_d8_3-3", "8", log), 0);
  EXPECT_EQ(read_file(dir.path / "failed_units.txt"), "valdrin_d8_3-3 error_mask 8\n");
  EXPECT_EQ(ledger(), "");
}

}  // namespace
