// The BOINC project's side (tools/boinc): units of a class planned contiguously with their cost
// and bound, a task's result read strictly, two results compared by the digest rules, the
// assimilator's cycle check, and its ledger appended exactly once per unit, an interrupted
// append cut back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "search/iq_list_rules.hpp"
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
    d.counts.cycles = a == u.first ? cycles_in_first : 0;
    d.counts.checksum = 0x1234 + a;
    text += digest_line(d) + "\n";
  }
  return text;
}

const std::string pair_report = "New cycle found!!\n10572550\n10854650\n";

TEST(BoincUnitPlan, ContiguousUnitsWithTheirCost) {
  std::vector<uint64_t> iqs;
  for (const iq_pair& p : generate_iq_list(digit_class(9).n_ceiling)) iqs.push_back(p.iq);
  for (const uint64_t wanted : {1ULL, 7ULL, 16ULL, 200ULL}) {
    const std::vector<PlannedUnit> plan = plan_units(9, 0, 83, wanted, iqs);
    ASSERT_EQ(plan.size(), std::min<uint64_t>(wanted, 84)) << wanted;
    uint64_t next = 0;
    for (const PlannedUnit& p : plan) {
      EXPECT_EQ(p.unit.digits, 9);
      EXPECT_EQ(p.unit.first, next) << wanted;
      EXPECT_LE(p.unit.first, p.unit.last);
      next = p.unit.last + 1;
      EXPECT_GT(p.seconds, task_start_seconds);
      EXPECT_DOUBLE_EQ(p.fpops_est, p.seconds * reference_flops);
      EXPECT_DOUBLE_EQ(p.fpops_bound, p.fpops_est * fpops_bound_factor);
    }
    EXPECT_EQ(next, 84u) << wanted;
  }
  // Range 0 holds the most pairs by far: of 16 units, the first is range 0 alone, the last the
  // longest span.
  const std::vector<PlannedUnit> sixteen = plan_units(9, 0, 83, 16, iqs);
  EXPECT_EQ(sixteen.front().unit, (WorkUnit{9, 0, 0}));
  EXPECT_GT(sixteen.back().unit.last - sixteen.back().unit.first, 10u);
}

TEST(BoincResult, UnitFromTheUploadedFileName) {
  WorkUnit u;
  ASSERT_TRUE(unit_of_output_path("/p/upload/3d8/valdrin_d9_13-20_1_r1238028515_0", u));
  EXPECT_EQ(u, (WorkUnit{9, 13, 20}));
  ASSERT_TRUE(unit_of_output_path("valdrin_d8_0-0_2_1", u));
  EXPECT_EQ(u, (WorkUnit{8, 0, 0}));
  for (const char* name : {"valdrin_d8_0-0_1", "valdrin_d8_0-0_r5_1", "digest", "valdrin_d8_0-9_0_0"}) {
    EXPECT_FALSE(unit_of_output_path(name, u)) << name;
  }
}

TEST(BoincResult, WellFormedOnlyForItsUnit) {
  TempDir dir;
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
  EXPECT_FALSE(read_unit_result(unit, (dir.path / "none").string(), cycles.string(), r, fault));
  EXPECT_NE(fault.find("cannot read the digest file"), std::string::npos) << fault;
}

TEST(BoincResult, ReplicasAgreeOnlyWhenEverythingIsEqual) {
  TempDir dir;
  const WorkUnit unit{8, 0, 2};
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
  changed_checksum[changed_checksum.find(" checksum ") + 10] ^= 1;
  std::string other_list = digest_text(unit, 1);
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
  for (const auto& c : cases) {
    std::string difference;
    const bool agree = results_agree(a, c.b, difference);
    EXPECT_EQ(agree, std::string(c.difference).empty()) << c.name;
    EXPECT_NE(difference.find(c.difference), std::string::npos) << c.name << ": " << difference;
  }
}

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

class BoincLedger : public ::testing::Test {
 protected:
  TempDir dir;
  const WorkUnit unit{8, 0, 0};
  UnitResult result;

  void SetUp() override {
    write_file(dir.path / "d", digest_text(unit, 2));
    // The pair, and a false cycle that a faulty host could have agreed on with another.
    write_file(dir.path / "c", pair_report + "New cycle found!!\n10572550\n10854652\n");
    std::string fault;
    ASSERT_TRUE(read_unit_result(unit, (dir.path / "d").string(), (dir.path / "c").string(), result, fault)) << fault;
  }
  std::string ledger() const { return read_file(class_ledger_path(dir.path.string(), 8)); }
  std::string cycles() const { return read_file(class_cycles_path(dir.path.string(), 8)); }
  int assimilate() const {
    std::ostringstream log;
    return assimilate_unit(dir.path.string(), unit, result, log);
  }
};

TEST_F(BoincLedger, EachUnitOnceAndOnlyTrueCycles) {
  ASSERT_EQ(assimilate(), 0);
  ASSERT_EQ(assimilate(), 0);  // asked again: nothing appended
  EXPECT_EQ(ledger(), digest_text(unit, 2));
  EXPECT_EQ(cycles(), pair_report);
  const std::string rejected = read_file(dir.path / "rejected_cycles.txt");
  EXPECT_NE(rejected.find("valdrin_d8_0-0: s(10572550) = 10854650, not 10854652"), std::string::npos) << rejected;
  EXPECT_EQ(read_file(dir.path / "assimilated.txt"),
            "begin valdrin_d8_0-0 ledger 0 cycles 0\ndone valdrin_d8_0-0\n");
}

TEST_F(BoincLedger, AnAppendCutOffIsCutBackAndDoneOnce) {
  // An assimilator that stopped after part of its appends: the journal's begin line without its
  // done line, and the files longer than it recorded.
  write_file(class_ledger_path(dir.path.string(), 8), "range 7 of an earlier unit\n");
  write_file(dir.path / "assimilated.txt", "begin valdrin_d8_0-0 ledger 27 cycles 0\n");
  write_file(class_ledger_path(dir.path.string(), 8), "range 7 of an earlier unit\nrange 0 cl");
  write_file(class_cycles_path(dir.path.string(), 8), "New cycle found!!\n1057");
  ASSERT_EQ(assimilate(), 0);
  EXPECT_EQ(ledger(), "range 7 of an earlier unit\n" + digest_text(unit, 2));
  EXPECT_EQ(cycles(), pair_report);
  EXPECT_EQ(read_file(dir.path / "assimilated.txt"),
            "begin valdrin_d8_0-0 ledger 27 cycles 0\nundone valdrin_d8_0-0\n"
            "begin valdrin_d8_0-0 ledger 27 cycles 0\ndone valdrin_d8_0-0\n");
}

TEST_F(BoincLedger, AFailedUnitIsRecorded) {
  std::ostringstream log;
  ASSERT_EQ(record_failed_unit(dir.path.string(), "valdrin_d8_3-3", "8", log), 0);
  EXPECT_EQ(read_file(dir.path / "failed_units.txt"), "valdrin_d8_3-3 error_mask 8\n");
  EXPECT_EQ(ledger(), "");
}

}  // namespace
