// A checkpoint checked against the run asked for and against the files beside it.
#include "app/resume_checks.hpp"

#include "app/worklog_lines.hpp"
#include "search/cycle_report.hpp"
#include "search/digit_class.hpp"
#include "search/number_text.hpp"
#include "search/range_digest.hpp"

// Each check returns an empty string for agreement or the text of the first disagreement it meets,
// so a caller tests for empty and prints the rest. resume_mismatch needs just the checkpoint and
// the run's arguments. The two end checks walk backwards with last_line through the tail of a
// file, cut at its recorded length, and compare the last block or digest with last_range.
// CycleReportCount instead takes the cycles file from its start, piece by piece, and
// cycles_file_fault judges the totals once every piece is in.
std::string resume_mismatch(const Checkpoint& c, const std::string& name, int32_t digits, int64_t num1, int64_t num2,
                            const IqListIdentity& list, const std::string& list_file) {
  const std::string head = "valdrin: cannot resume: the checkpoint " + name;
  if (c.digits != digits) {
    return head + " is for the " + std::to_string(c.digits) + "-digit class, not the " + std::to_string(digits) +
           "-digit class";
  }
  if (c.num1 != num1 || c.num2 != num2) {
    return head + " is for ranges " + std::to_string(c.num1) + " to " + std::to_string(c.num2) + ", not " +
           std::to_string(num1) + " to " + std::to_string(num2);
  }
  // last_range has a meaning only once range_done is set, so a checkpoint with no complete range
  // passes here.
  if (c.range_done && (c.last_range < static_cast<uint64_t>(num1) || c.last_range > static_cast<uint64_t>(num2))) {
    return head + " records range " + std::to_string(c.last_range) + " as done, outside ranges " + std::to_string(num1) +
           " to " + std::to_string(num2);
  }
  if (c.finished && c.last_range != static_cast<uint64_t>(num2)) {
    return head + " records the run as finished after range " + std::to_string(c.last_range) + ", before range " +
           std::to_string(num2);
  }
  // The checksum catches a list with the same number of entries but other values.
  if (c.iq_list.count != list.count || c.iq_list.checksum != list.checksum) {
    return head + " was written with an iq list of " + std::to_string(c.iq_list.count) + " entries (checksum " +
           hex16(c.iq_list.checksum) + "), but " + (list_file.empty() ? class_iq_list_name(digits) : list_file) + " now holds " + std::to_string(list.count) +
           " entries (checksum " + hex16(list.checksum) + ")";
  }
  return "";
}

// With last_range 7 the search goes on at 8. When last_range is already num2 the result is num2 +
// 1, past the span.
uint64_t resume_first_range(const Checkpoint& c) {
  return c.range_done ? c.last_range + 1 : static_cast<uint64_t>(c.num1);
}

namespace {

// The last line of text (which ends with a line end) without its line end, and text before it;
// false when text holds no complete line before the cut, unless text starts at the file's start.
bool last_line(std::string_view& text, bool from_start, std::string_view& line) {
  // A successful call leaves text ending in the line end before the returned line, so calls can be
  // chained: "a\nb\n" gives "b" and leaves "a\n".
  if (text.empty() || text.back() != '\n') return false;
  text.remove_suffix(1);
  const size_t end = text.rfind('\n');
  // With no earlier line end, the front of the line may lie before the tail that was read, so it
  // is accepted only when the tail is the whole file.
  if (end == std::string_view::npos && !from_start) return false;
  const size_t start = end == std::string_view::npos ? 0 : end + 1;
  line = text.substr(start);
  text = text.substr(0, start);
  return true;
}

}  // namespace

std::string worklog_end_fault(std::string_view log_end, const Checkpoint& c) {
  if (!c.range_done) return "";
  const bool from_start = log_end.size() == c.worklog_bytes;
  const std::string at = "at the recorded " + std::to_string(c.worklog_bytes) + " bytes it ";
  std::string_view took, doing;
  uint64_t a = 0;
  RangeSlice slice;
  // The order matters: the first call takes the "Range took" line off log_end, so the second finds
  // the line above it. a and slice are used only after all four tests pass.
  if (!last_line(log_end, from_start, took) || !is_range_took_line(took) || !last_line(log_end, from_start, doing) ||
      !read_doing_range_line(doing, a, slice)) {
    return at + "does not end with the \"Range took\" line of a range block";
  }
  if (slice != c.slice) {
    return at + "ends with the block of " + (slice.whole() ? "the whole range" : "slice " + slice_text(slice)) +
           ", not of " + (c.slice.whole() ? "the whole range" : "slice " + slice_text(c.slice)) + " as recorded";
  }
  if (a != c.last_range) {
    return at + "ends with the block of range " + std::to_string(a) + ", not of range " + std::to_string(c.last_range) +
           " as recorded";
  }
  return "";
}

std::string digest_end_fault(std::string_view digest_end, const Checkpoint& c) {
  if (!c.range_done || c.digest_bytes == 0) return "";
  const bool from_start = digest_end.size() == c.digest_bytes;
  const std::string at = "at the recorded " + std::to_string(c.digest_bytes) + " bytes it ";
  std::string_view line;
  RangeDigest d;
  std::string fault;
  if (!last_line(digest_end, from_start, line) || !parse_digest_line(line, d, fault)) {
    return at + "does not end with a range's digest line";
  }
  if (d.range != c.last_range) {
    return at + "ends with the digest of range " + std::to_string(d.range) + ", not of range " +
           std::to_string(c.last_range) + " as recorded";
  }
  return "";
}

// State carries over between calls, so a report split as "New cyc" and "le found!!\n" still counts
// once.
void CycleReportCount::add(std::string_view piece) {
  for (size_t start = 0; start < piece.size();) {
    const size_t end = piece.find('\n', start);
    const std::string_view part = piece.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!long_line_) {
      // Text longer than a report can't be one, so it is dropped and line_ never outgrows
      // new_cycle_line. long_line_ then keeps at_line_end false until the line ends.
      if (line_.size() + part.size() > new_cycle_line.size()) {
        long_line_ = true;
        line_.clear();
      } else {
        line_ += part;
      }
    }
    // The unended rest waits in line_ for the next piece.
    if (end == std::string_view::npos) return;
    reports_ += !long_line_ && line_ == new_cycle_line;
    line_.clear();
    long_line_ = false;
    start = end + 1;
  }
}

std::string cycles_file_fault(const CycleReportCount& counted, const Checkpoint& c) {
  // This comes first because a line without its end is not in reports().
  if (!counted.at_line_end()) return "at the recorded " + std::to_string(c.cycles_bytes) + " bytes it ends inside a line";
  if (counted.reports() != c.cycles_found) {
    return "its recorded " + std::to_string(c.cycles_bytes) + " bytes hold " + std::to_string(counted.reports()) +
           " cycle reports, not the " + std::to_string(c.cycles_found) + " recorded";
  }
  return "";
}
