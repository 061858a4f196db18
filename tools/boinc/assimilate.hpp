// The project's assimilation of a unit's canonical result: every reported cycle checked
// independently (each member's divisor sum recomputed by trial division, the cycle closed, its
// n of the unit's class and span or slice), then the unit's cycles appended to the class's cycles file and
// its digest lines to the class's ledger, exactly once per unit however often it is asked and
// wherever it is interrupted: a journal records each unit before and after its appends, and an
// append that was cut off is cut back from the files before anything else is done.
#pragma once
#include <ostream>
#include <string>

#include "app/boinc/work_unit.hpp"
#include "tools/boinc/result_check.hpp"

// Whether cycle c is a true cycle reported for unit: s(m) = sigma(m) - m, recomputed, leads from
// each member to the next and from the last back to the first; the first member n is even with
// the class's digits, the second is the largest, and the odd part of n without prime factors up
// to 53 (its q) lies in the unit's ranges (for a slice's unit, in the slice's window entries).
// false with the reason.
bool cycle_holds(const ReportedCycle& c, const WorkUnit& unit, std::string& why);

// The files of the project's results in dir: cycles_d<D>.txt, ledger_d<D>.txt,
// rejected_cycles.txt, failed_units.txt, the journal assimilated.txt and its lock.
std::string class_cycles_path(const std::string& dir, int32_t digits);
std::string class_ledger_path(const std::string& dir, int32_t digits);

// The digest lines of a ledger (text, in assimilation order) in the order valdrin-digest reads a
// digest file: by range, and the slices of a range by their first block, each line as it stands.
// false, with the line's number and why in fault, when a line is no digest line.
bool sorted_ledger(const std::string& text, std::string& sorted, std::string& fault);

// Assimilates result (read for unit) into dir. Cycles that do not hold go to
// rejected_cycles.txt with the reason, not to the cycles file. Returns 0, or 1 with the reason
// on log when a file cannot be written (BOINC asks again later).
int assimilate_unit(const std::string& dir, const WorkUnit& unit, const UnitResult& result, std::ostream& log);

// A unit that ended without a canonical result: a line in failed_units.txt.
int record_failed_unit(const std::string& dir, const std::string& unit_name, const std::string& error_mask,
                       std::ostream& log);
