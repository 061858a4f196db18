// The checkpoint of a run: what a resumed run needs to continue an interrupted one, kept in a
// small text file beside the two output files and replaced atomically after each written block,
// and the checks that it describes the files it stands beside.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "search/digit_class.hpp"
#include "search/iq_list_identity.hpp"

// A field added later gets the value that a checkpoint of an older format means as its default
// here, and one row in the field table of checkpoint.cpp (its key, the format it comes with, how
// it is written and read); that raises the format written to the new one.
struct Checkpoint {
  int32_t digits = default_class_digits;  // the class searched; it names the files
  int64_t num1 = 0;
  int64_t num2 = 0;
  bool range_done = false;     // some range is complete in both files
  uint64_t last_range = 0;     // the last complete range, when range_done
  uint64_t cycles_bytes = 0;   // length of the cycles file at that point
  uint64_t worklog_bytes = 0;  // length of the work log at that point
  int32_t cycles_found = 0;    // cycles in the complete ranges
  IqListIdentity iq_list;
  bool finished = false;       // the closing lines were written after the last range
  bool digest_file = false;    // the run keeps a digest file (false: begun by a valdrin before digests)
  uint64_t digest_bytes = 0;   // length of the digest file at that point, when digest_file
};

// The format written: the first line is "valdrin checkpoint <format>", then one "key value" line
// per field of that format in the table's order, and, from format 2 on, "checksum <16 hex
// digits>", a hash of all the text before it. Every format from 1 on is read.
extern const int checkpoint_format;

// The file text of c in the given format (1 to checkpoint_format): the fields of that format.
std::string checkpoint_text(const Checkpoint& c, int format = checkpoint_format);

// Reads a checkpoint text of any format as checkpoint_text writes it: the fields in their order,
// decimal numbers without sign, the checksum (from format 2), a consistent state. Fields that
// the text's format does not have keep their defaults. On a fault, fault says what and where
// ("line 4: ...") and the result is false.
bool parse_checkpoint_text(std::string_view text, Checkpoint& c, std::string& fault);

// Replaces the file path by text atomically: written to path + ".tmp", flushed to disk, renamed,
// and the directory flushed, so after a crash path holds either the old or the new text. On
// failure error says why, naming path, and path is unchanged. Neither path nor its temporary
// file may be a symbolic link or anything but a regular file (can_replace_atomically).
bool write_file_atomically(const std::string& path, std::string_view text, std::string& error);

// Whether write_file_atomically may replace path: path and path + ".tmp" are missing or regular
// files, not symbolic links. When not, error names the one that is not and the result is false.
bool can_replace_atomically(const std::string& path, std::string& error);

// Reads and parses the checkpoint file name. Errors name the file: missing (with the other
// checkpoints of the directory, if any), unreadable or damaged.
bool read_checkpoint_file(const std::string& name, Checkpoint& c, std::string& error);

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
