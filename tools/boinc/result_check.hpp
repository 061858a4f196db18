// The project's checks of a task's result: a result is well formed when its digest file holds
// exactly one line for each range of its unit (for a slice's unit one line of that slice), of
// the unit's class, and its cycles file holds
// whole reports whose numbers of cycles and too-long lines match the digests; two results agree
// when their digests are the same work with the same counts, range by range (the rule of
// valdrin-digest compare), and their cycles files are the same.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/boinc/work_unit.hpp"
#include "search/range_digest.hpp"

// A cycle as the cycles file reports it: its members in the order written (n, then t, ...).
struct ReportedCycle {
  std::vector<uint64_t> members;
};

// A task's two output files as read.
struct UnitResult {
  std::vector<RangeDigest> digests;
  std::vector<std::string> digest_lines;  // the lines as written, for the ledger
  std::vector<ReportedCycle> cycles;
  std::vector<std::string> too_long_lines;
  std::string cycles_text;
};

// Reads and checks the result of unit from its digest and cycles files. false with the reason.
bool read_unit_result(const WorkUnit& unit, const std::string& digest_path, const std::string& cycles_path,
                      UnitResult& result, std::string& fault);

// Whether a and b (both read for the same unit) agree; false with the first difference.
bool results_agree(const UnitResult& a, const UnitResult& b, std::string& difference);

// The unit of an uploaded output file, from its name: BOINC names it <unit>_<replica>_<file>.
bool unit_of_output_path(const std::string& path, WorkUnit& unit);
