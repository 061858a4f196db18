// valdrin-boinc: the programs of a BOINC project that runs valdrin. "units" writes the work units
// of a span or of a plan of valdrin-plan; "check" and "compare" are the validator's (BOINC's
// script_validator runs them); "assimilate" is the assimilator's (BOINC's script_assimilator
// runs it); "ledger" puts a ledger in the order valdrin-digest reads; "same-cycles" compares the
// cycles of two cycles files whatever their order.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/boinc/work_unit.hpp"
#include "app/command_line.hpp"
#include "tools/boinc/assimilate.hpp"
#include "tools/boinc/result_check.hpp"
#include "tools/boinc/unit_plan.hpp"
#include "tools/plan_units.hpp"

namespace {

const char usage_text[] =
    "Usage: valdrin-boinc units --digits D [--span A B] --units N --dir DIR\n"
    "       valdrin-boinc units --plan FILE --dir DIR\n"
    "       valdrin-boinc check DIGEST CYCLES\n"
    "       valdrin-boinc compare DIGEST1 CYCLES1 DIGEST2 CYCLES2\n"
    "       valdrin-boinc assimilate DIR UNIT|UNIT_ID DIGEST CYCLES\n"
    "       valdrin-boinc assimilate DIR --error MASK UNIT UNIT_ID BATCH\n"
    "       valdrin-boinc ledger LEDGER\n"
    "       valdrin-boinc same-cycles FILE1 FILE2\n"
    "\n"
    "  units        cuts the ranges A to B of the D-digit class (default: all of it) into N\n"
    "               units of about equal estimated cost as valdrin-plan --units N does (whole\n"
    "               ranges, or slices of a heavy range), or makes one unit of each line of\n"
    "               FILE, the output of valdrin-plan (each line a valdrin command line: valdrin\n"
    "               --digits D [--slice F-E] A B); writes each unit's file DIR/<unit> and\n"
    "               prints one line per unit: <unit> <rsc_fpops_est> <rsc_fpops_bound>\n"
    "  check        exit 0 when a result (its uploaded files, <unit>_<replica>[_r<n>]_<i>) is\n"
    "               well formed for its unit, 1 otherwise\n"
    "  compare      exit 0 when two results of a unit agree (same work, same digests, same\n"
    "               cycles), 1 otherwise\n"
    "  assimilate   checks each cycle of a unit's canonical result and appends the unit's\n"
    "               cycles to DIR/cycles_d<D>.txt and its digests to DIR/ledger_d<D>.txt,\n"
    "               exactly once per unit; with --error records a unit that failed\n"
    "  ledger       prints a ledger's digest lines in ascending order (by range, then slice),\n"
    "               as valdrin-digest reads a digest file: valdrin-boinc ledger LEDGER > F;\n"
    "               valdrin-digest summary F\n"
    "  same-cycles  exit 0 when two cycles files hold the same cycles, 1 otherwise\n";

// Exit code 2 marks a wrong call or an unreadable input, apart from the 1 that check, compare and
// same-cycles give as a negative answer.
int usage_error(const std::string& message) {
  std::cerr << "valdrin-boinc: " << message << "\n" << usage_text;
  return 2;
}

bool read_number(const std::string& s, uint64_t& v) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  // The whole string must be consumed and fit 64 bits, so "12x" and an overflowing number are
  // refused. v can be changed even then ("12x" stores 12), so callers must not use it after false.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

int units(const std::vector<std::string>& args) {
  // Zero in digits and count stands for "not given"; the checks after the loop rely on it.
  uint64_t digits = 0, first = 0, last = 0, count = 0;
  bool span = false;
  std::string dir, plan_file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--digits" && has_value && read_number(args[i + 1], digits)) {
      ++i;
    } else if (a == "--units" && has_value && read_number(args[i + 1], count)) {
      ++i;
    } else if (a == "--dir" && has_value) {
      dir = args[++i];
    } else if (a == "--plan" && has_value) {
      plan_file = args[++i];
    } else if (a == "--span" && i + 2 < args.size() && read_number(args[i + 1], first) &&
               read_number(args[i + 2], last)) {
      span = true;
      i += 2;
    } else {
      // An option also ends here when its value is missing or is no number, so "--units x" is
      // reported as unexpected '--units'.
      return usage_error("units: unexpected '" + a + "'");
    }
  }
  if (dir.empty()) return usage_error("units: --dir DIR expected");
  std::vector<PlannedUnit> plan;
  if (!plan_file.empty()) {
    if (digits != 0 || count != 0 || span) return usage_error("units: --plan FILE goes without --digits, --span and --units");
    std::string text, fault;
    if (!read_task_file(plan_file, text)) return usage_error("units: cannot read the plan " + plan_file);
    if (!plan_units_from_lines(text, plan, fault)) return usage_error("units: " + plan_file + " " + fault);
  } else {
    // This catches a missing --digits as well, and it must come before the cast and
    // class_with_last_range, which then get only a supported class.
    if (digits < min_class_digits || digits > max_class_digits) return usage_error("units: --digits 6 to 17 expected");
    const DigitClass bounds = class_with_last_range(static_cast<int32_t>(digits));
    // Without --span, first is still 0, so the span becomes the whole class.
    if (!span) last = bounds.last_range;
    if (first > last || last > bounds.last_range) {
      return usage_error("units: the span must lie within 0 ... " + std::to_string(bounds.last_range));
    }
    // The span has been checked by now, so most_plan_units gets an ordered one within the class. A
    // count of 0 means that --units was left out.
    if (count == 0 || count > most_plan_units(first, last)) {
      return usage_error("units: --units N from 1 to " + std::to_string(most_plan_units(first, last)) +
                         " (the span's blocks of 100 window entries) expected");
    }
    plan = plan_units(static_cast<int32_t>(digits), first, last, count);
  }
  for (const PlannedUnit& p : plan) {
    const std::string name = work_unit_name(p.unit);
    std::ofstream out(dir + "/" + name, std::ios::trunc);
    out << work_unit_text(p.unit);
    // A failed open leaves the stream in a failed state, so this one test covers opening, writing
    // and flushing. A unit's line is printed only after its file passed; on a failure the lines
    // already printed still describe files that were written.
    if (!out.flush()) {
      std::cerr << "valdrin-boinc: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
    char line[256];
    // %.0f writes the estimates as whole numbers without an exponent: 1.5e12 becomes
    // 1500000000000.
    std::snprintf(line, sizeof line, "%s %.0f %.0f", name.c_str(), p.fpops_est, p.fpops_bound);
    std::cout << line << "\n";
  }
  return 0;
}

// Reads a result for the unit its digest file's name gives.
bool read_result(const std::string& digest, const std::string& cycles, UnitResult& r) {
  WorkUnit unit;
  // The unit is taken from the digest file's name alone; the name of the cycles file is not looked
  // at.
  if (!unit_of_output_path(digest, unit)) {
    std::cerr << "valdrin-boinc: " << digest << " is not named <unit>_<replica>_<file>\n";
    return false;
  }
  std::string fault;
  if (!read_unit_result(unit, digest, cycles, r, fault)) {
    std::cerr << "valdrin-boinc: invalid result: " << fault << "\n";
    return false;
  }
  return true;
}

// The cycles of a cycles file as a set of member lists (too-long lines as they are).
bool cycle_set(const std::string& path, std::multiset<std::string>& set) {
  // Each report becomes one string, for example "New cycle found!!\n220\n284\n". The multiset
  // ignores the order of the reports but keeps duplicates, so a cycle listed twice differs from
  // one listed once. The order of members within a report does count.
  std::ifstream in(path);
  if (!in) return false;
  std::string line, current;
  while (std::getline(in, line)) {
    // The heading contains blanks itself, so it must be tested before the test for a blank that
    // picks out too-long lines.
    if (line == "New cycle found!!") {
      if (!current.empty()) set.insert(current);
      current = line + "\n";
    } else if (line.find(' ') != std::string::npos) {
      if (!current.empty()) set.insert(current);
      // Without this the report just stored would be stored again at the next heading or at the
      // end of the file.
      current.clear();
      set.insert(line);
    } else {
      current += line + "\n";
    }
  }
  // The last report has no heading after it to store it.
  if (!current.empty()) set.insert(current);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help") {
    std::cout << usage_text;
    return args.empty() ? 2 : 0;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "units") return units(rest);
  if (command == "check") {
    if (rest.size() != 2) return usage_error("check: DIGEST CYCLES expected");
    UnitResult r;
    return read_result(rest[0], rest[1], r) ? 0 : 1;
  }
  if (command == "compare") {
    if (rest.size() != 4) return usage_error("compare: DIGEST1 CYCLES1 DIGEST2 CYCLES2 expected");
    UnitResult a, b;
    // Both results must be well formed on their own before they are compared; the first that is
    // not ends the command with 1.
    if (!read_result(rest[0], rest[1], a) || !read_result(rest[2], rest[3], b)) return 1;
    std::string difference;
    if (!results_agree(a, b, difference)) {
      std::cerr << "valdrin-boinc: " << rest[0] << " and " << rest[2] << " disagree: " << difference << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "assimilate") {
    // The mask comes before the unit in the arguments, hence rest[3] before rest[2]. UNIT_ID and
    // BATCH are accepted but not used.
    if (rest.size() == 6 && rest[1] == "--error") return record_failed_unit(rest[0], rest[3], rest[2], std::cerr);
    if (rest.size() != 4) return usage_error("assimilate: DIR UNIT DIGEST CYCLES expected");
    // The unit by its name, or (when the assimilator passes the unit's id) by the name of its
    // digest file.
    WorkUnit unit;
    // The digest file's name is consulted only when the second argument is no unit name. In either
    // case read_unit_result then holds the digest lines against the unit chosen here.
    if (!parse_work_unit_name(rest[1], unit) && !unit_of_output_path(rest[2], unit)) {
      return usage_error("assimilate: neither '" + rest[1] + "' nor " + rest[2] + " names a unit");
    }
    UnitResult r;
    std::string fault;
    if (!read_unit_result(unit, rest[2], rest[3], r, fault)) {
      std::cerr << "valdrin-boinc: the canonical result of " << rest[1] << " is not sound: " << fault << "\n";
      return 1;
    }
    return assimilate_unit(rest[0], unit, r, std::cerr);
  }
  if (command == "ledger") {
    if (rest.size() != 1) return usage_error("ledger: LEDGER expected");
    std::string text, sorted, fault;
    if (!read_task_file(rest[0], text)) return usage_error("ledger: cannot read " + rest[0]);
    // The whole ledger is parsed and sorted before anything is printed, so a bad line leaves
    // standard output empty rather than cut short.
    if (!sorted_ledger(text, sorted, fault)) {
      std::cerr << "valdrin-boinc: " << rest[0] << " " << fault << "\n";
      return 1;
    }
    std::cout << sorted;
    // The flush brings out write errors, such as a full disk behind a redirection, in the exit
    // code.
    return std::cout.flush() ? 0 : 1;
  }
  if (command == "same-cycles") {
    if (rest.size() != 2) return usage_error("same-cycles: FILE1 FILE2 expected");
    std::multiset<std::string> a, b;
    // Unreadable files give 2, so that they are not taken for files that differ.
    if (!cycle_set(rest[0], a) || !cycle_set(rest[1], b)) return usage_error("same-cycles: cannot read the files");
    std::cout << a.size() << " and " << b.size() << " reports\n";
    return a == b ? 0 : 1;
  }
  return usage_error("unknown command '" + command + "'");
}
