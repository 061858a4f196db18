// The checkpoint of a run: what a resumed run needs to continue an interrupted one, kept in a
// small text file beside the two output files and replaced atomically after each written block.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "search/iq_list_identity.hpp"

// The first line of a checkpoint file; a later format would change the number.
inline constexpr std::string_view checkpoint_header = "valdrin checkpoint 1";

struct Checkpoint {
  int32_t digits = 15;         // the class searched; it names the files (not yet a field of the text)
  int64_t num1 = 0;
  int64_t num2 = 0;
  bool range_done = false;     // some range is complete in both files
  uint64_t last_range = 0;     // the last complete range, when range_done
  uint64_t cycles_bytes = 0;   // length of the cycles file at that point
  uint64_t worklog_bytes = 0;  // length of the work log at that point
  int32_t cycles_found = 0;    // cycles in the complete ranges
  IqListIdentity iq_list;
  bool finished = false;       // the closing lines were written after the last range
};

// "checkpoint_korvat_<num1>-<num2>.txt", with the class's tag after "korvat_" for another class
// than 15 digits ("checkpoint_korvat_d16_<num1>-<num2>.txt").
std::string checkpoint_file_name(int32_t digits, int64_t num1, int64_t num2);

// The file text of c: the header, then one "key value" line per field.
std::string checkpoint_text(const Checkpoint& c);

// Reads a checkpoint text as checkpoint_text writes it: the fields in their order, decimal
// numbers without sign, a consistent state. On a fault, fault says what and where ("line 4: ...")
// and the result is false.
bool parse_checkpoint_text(std::string_view text, Checkpoint& c, std::string& fault);

// Replaces the file path by text atomically: written to path + ".tmp", flushed to disk, renamed,
// and the directory flushed, so after a crash path holds either the old or the new text. On
// failure error says why, naming path, and path is unchanged.
bool write_file_atomically(const std::string& path, std::string_view text, std::string& error);

// Reads and parses the checkpoint file name. Errors name the file: missing (with the other
// checkpoints of the directory, if any), unreadable or damaged.
bool read_checkpoint_file(const std::string& name, Checkpoint& c, std::string& error);

// Why the checkpoint c (read from file name) cannot continue a run of num1 to num2 with the iq
// list list: another span, a last range outside the span, another list. Empty when it can.
std::string resume_mismatch(const Checkpoint& c, const std::string& name, int64_t num1, int64_t num2,
                            const IqListIdentity& list);

// The first range a resumed run searches: the one after the last complete range, or num1.
uint64_t resume_first_range(const Checkpoint& c);
