// The checkpoint of a run: what a resumed run needs to continue an interrupted one, kept in a
// small text file beside the output files and replaced atomically after each written block. Its
// format (the fields, the checksum, the text and its reader) and the reading and replacing of its
// file; the checks that it describes the files beside it are in resume_checks.hpp.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "search/digit_class.hpp"
#include "search/iq_list_identity.hpp"
#include "search/range_slice.hpp"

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
  // The slice of num1 a --slice run searches. Not a line of the text: the checkpoint's file name
  // carries it (file_names.hpp), so a resume sets it from the command line that found the file,
  // and the work log's last block must be of that slice.
  RangeSlice slice;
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
