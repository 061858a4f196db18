// The checks before a resume: that a checkpoint fits the run asked for (class, span, iq list),
// and that it describes the files beside it (the work log, the digest file and the cycles file
// end where it says, with what it says).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/checkpoint.hpp"
#include "search/iq_list_identity.hpp"

// Why the checkpoint c (read from file name) cannot continue a run of the digits class over num1
// to num2 with the iq list list: another class, another span, a last range outside the span,
// another list. Empty when it can. list_file names the list read now (--iq-list); empty: the
// class's list.
std::string resume_mismatch(const Checkpoint& c, const std::string& name, int32_t digits, int64_t num1, int64_t num2,
                            const IqListIdentity& list, const std::string& list_file = "");

// The first range a resumed run searches: the one after the last complete range, or num1.
uint64_t resume_first_range(const Checkpoint& c);

// How many bytes of the work log, up to its recorded length, worklog_end_fault needs: enough for
// the two lines of any range block.
inline constexpr uint64_t worklog_end_bytes = 512;

// Why the work log does not end, at the length c records, with the block of c's last range:
// log_end is its text up to that length, the last worklog_end_bytes of it (all of it when it is
// shorter). Empty when it does (or when no range is done and the length is 0).
std::string worklog_end_fault(std::string_view log_end, const Checkpoint& c);

// How many bytes of the digest file, up to its recorded length, digest_end_fault needs: more
// than any digest line.
inline constexpr uint64_t digest_end_bytes = 512;

// Why the digest file does not end, at the length c records, with the digest of c's last range:
// digest_end is its text up to that length, the last digest_end_bytes of it (all of it when it
// is shorter). Empty when it does, or when it is empty (a run begun before digests keeps them
// only from its first range searched after).
std::string digest_end_fault(std::string_view digest_end, const Checkpoint& c);

// Counts the cycle reports (the lines "New cycle found!!") of a text given in pieces, and knows
// whether the text so far ends at a line end.
class CycleReportCount {
 public:
  void add(std::string_view piece);
  int64_t reports() const { return reports_; }
  bool at_line_end() const { return line_.empty() && !long_line_; }

 private:
  int64_t reports_ = 0;
  std::string line_;        // the start of the line not yet ended, while it may still be a report
  bool long_line_ = false;  // that line is longer than a report's line
};

// Why the cycles file, counted up to the length c records, does not agree with c: it ends there
// inside a line, or it holds another number of cycle reports than c counts. Empty when it agrees.
std::string cycles_file_fault(const CycleReportCount& counted, const Checkpoint& c);
