// The checkpoint file: its text read back field for field, every damaged form refused with
// its line, the atomic replacement, the messages of a checkpoint that cannot be read, and the
// checks of a checkpoint against the run it should continue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include "app/checkpoint.hpp"
#include "app/resume_checks.hpp"
#include "app/worklog_lines.hpp"
#include "support/temp_dir.hpp"

namespace {

// Exercises a checkpoint from its text up to the decision whether a run may continue from it. Most
// tests start from the Checkpoint built here, write it with checkpoint_text, and read it back
// either unchanged or after an edit whose exact fault message is expected. The file tests do the
// same through a temporary directory. The last groups skip the text: they compare a Checkpoint
// with the requested run, with the end of a work log and with the counted cycle reports, and check
// the identity of the iq list that a checkpoint records.
Checkpoint sample(bool done, bool finished) {
  Checkpoint c;
  c.num1 = 9751889;
  c.num2 = 9751892;
  c.range_done = done;
  // An unfinished sample stops at the second of its four ranges, and a finished one must stop at
  // num2, or resume_mismatch refuses it. With no range done, the lengths and the count below must
  // be 0, or the parser refuses the text.
  c.last_range = done ? (finished ? 9751892 : 9751890) : 0;
  c.cycles_bytes = done ? 50 : 0;
  c.worklog_bytes = done ? 213 : 0;
  c.cycles_found = done ? 1 : 0;
  c.iq_list = {3, 0x0123456789abcdefULL};
  c.finished = finished;
  c.digest_file = true;
  c.digest_bytes = done ? 180 : 0;
  return c;
}

// Each field has its own non-fatal check, so a failure names the field that differs and the fields
// after it are still compared.
void expect_same(const Checkpoint& a, const Checkpoint& b) {
  EXPECT_EQ(a.num1, b.num1);
  EXPECT_EQ(a.num2, b.num2);
  EXPECT_EQ(a.range_done, b.range_done);
  EXPECT_EQ(a.last_range, b.last_range);
  EXPECT_EQ(a.cycles_bytes, b.cycles_bytes);
  EXPECT_EQ(a.worklog_bytes, b.worklog_bytes);
  EXPECT_EQ(a.cycles_found, b.cycles_found);
  EXPECT_EQ(a.iq_list.count, b.iq_list.count);
  EXPECT_EQ(a.iq_list.checksum, b.iq_list.checksum);
  EXPECT_EQ(a.finished, b.finished);
  EXPECT_EQ(a.digits, b.digits);
  EXPECT_EQ(a.digest_file, b.digest_file);
  EXPECT_EQ(a.digest_bytes, b.digest_bytes);
}

// c as a checkpoint of a format without the digest file reads back.
Checkpoint without_digest(Checkpoint c) {
  // Formats 1 and 2 have no digest_file_bytes line, so whatever length was written from, the
  // reader reports no digest file and a length of 0. c is a copy; the caller's checkpoint keeps
  // its digest.
  c.digest_file = false;
  c.digest_bytes = 0;
  return c;
}

// The checksum line of a text, by a plain FNV-1a over its bytes.
std::string checksum_line(const std::string& text) {
  // Worked out here apart from checkpoint_text, so the two must agree. The text must hold
  // everything before the checksum line, header included. The product wraps modulo 2^64, and the
  // bytes are taken as unsigned so that one above 127 is not sign-extended. An empty text gives
  // "checksum cbf29ce484222325".
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  // Sixteen hex digits and the terminating zero; the format pads with zeros, as the reader accepts
  // no shorter checksum.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("checksum ") + hex + "\n";
}

// The lines that all four formats share, numbers 2 to 9 of a text after its header. Format 2 adds
// a checksum, format 3 puts digest_file_bytes before it, and format 4 puts digits between those
// two. The line numbers in the fault messages below depend on this order.
const std::string fields_of_sample =
    "num1 9751889\n"
    "num2 9751892\n"
    "last_range 9751890\n"
    "cycles_file_bytes 50\n"
    "worklog_bytes 213\n"
    "cycles_found 1\n"
    "iq_list 3 0123456789abcdef\n"
    "state running\n";

// Compares with texts spelled out here, so a change made to the writer and the reader alike, which
// a round trip would not notice, still fails. A new format needs its own expected text beside the
// older ones, which must stay as they are.
TEST(CheckpointText, TheWrittenFormOfEachFormat) {
  EXPECT_EQ(checkpoint_format, 4);
  const std::string now = "valdrin checkpoint 4\n" + fields_of_sample + "digest_file_bytes 180\ndigits 15\n";
  EXPECT_EQ(checkpoint_text(sample(true, false)), now + checksum_line(now));
  Checkpoint before_digests = sample(true, false);
  // digest_bytes keeps its 180, yet the expected text says "none": digest_file alone decides what
  // is written.
  before_digests.digest_file = false;
  const std::string resumed_old = "valdrin checkpoint 4\n" + fields_of_sample + "digest_file_bytes none\ndigits 15\n";
  EXPECT_EQ(checkpoint_text(before_digests), resumed_old + checksum_line(resumed_old));
  // The form of the checkpoints with the digest file and without the class.
  const std::string three = "valdrin checkpoint 3\n" + fields_of_sample + "digest_file_bytes 180\n";
  EXPECT_EQ(checkpoint_text(sample(true, false), 3), three + checksum_line(three));
  // The form of the checkpoints with a checksum and without the digest file.
  const std::string two = "valdrin checkpoint 2\n" + fields_of_sample;
  EXPECT_EQ(checkpoint_text(sample(true, false), 2), two + checksum_line(two));
  // The form the first valdrin with checkpoints wrote, which runs in progress still have.
  EXPECT_EQ(checkpoint_text(sample(true, false), 1), "valdrin checkpoint 1\n" + fields_of_sample);
}

TEST(CheckpointText, ReadBackFieldForFieldInEveryFormat) {
  Checkpoint extreme;
  extreme.num1 = 0;
  // The largest values tried for each field. For the byte lengths INT64_MAX is also the limit, as
  // one more, 9223372036854775808, is refused in the damaged cases below.
  extreme.num2 = INT32_MAX;
  extreme.range_done = true;
  extreme.last_range = INT32_MAX;
  extreme.cycles_bytes = INT64_MAX;
  extreme.worklog_bytes = 1;
  extreme.cycles_found = INT32_MAX;
  extreme.iq_list = {7047204, UINT64_MAX};
  extreme.finished = true;
  extreme.digits = 17;
  for (int format = 1; format <= checkpoint_format; ++format) {
    for (Checkpoint c : {sample(false, false), sample(true, false), sample(true, true), extreme}) {
      Checkpoint back;
      std::string fault;
      ASSERT_TRUE(parse_checkpoint_text(checkpoint_text(c, format), back, fault)) << format << ": " << fault;
      // Older formats lose what they have no line for. The extreme sample of class 17 comes back
      // as class 15 from formats 1 to 3, and its digest fields are kept only from format 3 on.
      Checkpoint expected = format >= 3 ? c : without_digest(c);
      if (format < 4) expected.digits = 15;  // the class of every checkpoint before the digits field
      expect_same(back, expected);
    }
  }
  // The class is one of 6 to 17 digits.
  for (const char* bad : {"digits 5\n", "digits 18\n", "digits x\n"}) {
    std::string text = checkpoint_text(sample(true, false));
    text.replace(text.find("digits 15\n"), 10, bad);
    Checkpoint back;
    std::string fault;
    EXPECT_FALSE(parse_checkpoint_text(text, back, fault)) << bad;
  }
}

// A checkpoint cut anywhere short of its end is refused: the text is never half-read.
TEST(CheckpointText, EveryCutShortTextIsRefused) {
  for (int format = 1; format <= checkpoint_format; ++format) {
    const std::string text = checkpoint_text(sample(true, true), format);
    // The last cut drops nothing but the final line end, and even that must be refused. Format 1
    // has no checksum, so there the line structure alone has to reveal the cut: "num2 97518" for
    // "num2 9751892" is a valid number but its line has no end.
    for (size_t n = 0; n < text.size(); ++n) {
      Checkpoint c;
      std::string fault;
      EXPECT_FALSE(parse_checkpoint_text(text.substr(0, n), c, fault)) << format << ", " << n;
      EXPECT_FALSE(fault.empty());
    }
  }
}

// One edit of a good text and the whole message it must give. The checksum test uses the same
// struct on the current format and leaves fault empty, because one message there covers all its
// cases.
struct DamagedCase {
  const char* what;
  std::string from, to;  // replaced in the format 1 text of sample(true, false)
  const char* fault;
};

// The text good with d.from replaced by d.to.
std::string damaged(std::string good, const DamagedCase& d) {
  const size_t at = good.find(d.from);
  EXPECT_NE(at, std::string::npos) << d.what;
  // A case whose from is no longer in the text has already failed above under its name. The text
  // is then returned unchanged, since replace at npos would throw and end the test before the
  // other cases.
  if (at != std::string::npos) good.replace(at, d.from.size(), d.to);
  return good;
}

// Why text is refused ("" when it is read).
std::string fault_of(const std::string& text) {
  Checkpoint c;
  std::string fault;
  EXPECT_FALSE(parse_checkpoint_text(text, c, fault)) << text;
  return fault;
}

TEST(CheckpointText, DamagedFieldsRefusedWithTheirLine) {
  // Format 1 has no checksum line, so an edited value meets the checks on the fields themselves:
  // num2 lowered to 9751888 is reported as below num1. The header cases name 4 as the current
  // format and 5 as a newer one, so they change when checkpoint_format is raised.
  const std::string good = checkpoint_text(sample(true, false), 1);
  const DamagedCase cases[] = {
      {"newer format", "checkpoint 1", "checkpoint 5", "line 1: format 5 is newer than this valdrin reads (formats 1 to 4)"},
      {"format 0", "checkpoint 1", "checkpoint 0", "line 1: \"valdrin checkpoint 4\" expected"},
      {"format with a leading zero", "checkpoint 1", "checkpoint 01", "line 1: \"valdrin checkpoint 4\" expected"},
      {"no format", "checkpoint 1", "checkpoint", "line 1: \"valdrin checkpoint 4\" expected"},
      {"signed number", "num1 9751889", "num1 +9751889", "line 2: \"+9751889\" is not a valid num1"},
      {"num above 63 bits", "num2 9751892", "num2 9223372036854775808", "line 3: \"9223372036854775808\" is not a valid num2"},
      {"field missing", "num2 9751892\n", "", "line 3: \"num2 ...\" expected"},
      {"fields swapped", "cycles_file_bytes 50\nworklog_bytes 213", "worklog_bytes 213\ncycles_file_bytes 50",
       "line 5: \"cycles_file_bytes ...\" expected"},
      {"blank value", "last_range 9751890", "last_range ", "line 4: \"\" is not a valid last_range"},
      {"two blanks", "worklog_bytes 213", "worklog_bytes  213", "line 6: \" 213\" is not a valid worklog_bytes"},
      {"above 64 bits", "cycles_file_bytes 50", "cycles_file_bytes 18446744073709551616",
       "line 5: \"18446744073709551616\" is not a valid cycles_file_bytes"},
      {"length above off_t", "cycles_file_bytes 50", "cycles_file_bytes 9223372036854775808",
       "line 5: \"9223372036854775808\" is not a valid cycles_file_bytes"},
      {"negative count", "cycles_found 1", "cycles_found -1", "line 7: \"-1\" is not a valid cycles_found"},
      {"short checksum", "0123456789abcdef", "123456789abcdef", "line 8: \"3 123456789abcdef\" is not a valid iq_list"},
      {"upper-case checksum", "0123456789abcdef", "0123456789ABCDEF",
       "line 8: \"3 0123456789ABCDEF\" is not a valid iq_list"},
      {"unknown state", "state running", "state paused", "line 9: \"paused\" is not a valid state"},
      {"carriage return", "state running\n", "state running\r\n", "line 9: \"running\r\" is not a valid state"},
      {"text after the end", "state running\n", "state running\nextra\n", "line 10: text after the last line"},
      {"num2 below num1", "num2 9751892", "num2 9751888", "num2 is below num1"},
  };
  for (const DamagedCase& d : cases) EXPECT_EQ(fault_of(damaged(good, d)), d.fault) << d.what;
  // No range done, yet lengths, a count or the finished state: not a state a run writes.
  for (const char* field : {"cycles_file_bytes 0", "worklog_bytes 0", "cycles_found 0", "state running"}) {
    std::string text = checkpoint_text(sample(false, false), 1);
    const std::string f = field;
    // The key is the word before the blank, so "cycles_found 0" becomes "cycles_found 5" and
    // "state running" becomes "state finished". Each round edits one field of a fresh text, so
    // every contradiction must be caught by itself.
    const std::string key = f.substr(0, f.find(' '));
    text.replace(text.find(f), f.size(), key + (key == "state" ? " finished" : " 5"));
    EXPECT_EQ(fault_of(text), "no range is done, yet the files or the count are not empty") << field;
  }
  // The digest file's length: a number or "none", and none before a range is done.
  const std::string three = checkpoint_text(sample(true, false));
  const std::string field = "digest_file_bytes 180";
  std::string bad = three;
  bad.replace(bad.find(field), field.size(), "digest_file_bytes -1");
  EXPECT_EQ(fault_of(bad), "line 10: \"-1\" is not a valid digest_file_bytes");
  std::string none_done = checkpoint_text(sample(false, false));
  none_done.replace(none_done.find("digest_file_bytes 0"), 19, "digest_file_bytes 7");
  // A length of 7 is well formed, so the checksum is made anew over the edited lines. What is left
  // to refuse is only the contradiction with "last_range none". The last line is found from the
  // end and replaced up to the end of the text.
  none_done.replace(none_done.rfind("checksum"), std::string::npos, checksum_line(none_done.substr(0, none_done.rfind("checksum"))));
  EXPECT_EQ(fault_of(none_done), "no range is done, yet the files or the count are not empty");
}

// Any value of a current checkpoint changed to another valid one, the header's format lowered, or
// the checksum itself changed: the checksum no longer matches.
TEST(CheckpointText, TheChecksumCatchesEveryEditedValue) {
  const std::string good = checkpoint_text(sample(true, false));
  const std::string checksum_fault = "line 12: the checksum does not match the lines before it";
  const DamagedCase cases[] = {
      {"num1", "num1 9751889", "num1 9751888", ""},
      {"num2", "num2 9751892", "num2 9751893", ""},
      {"last_range up", "last_range 9751890", "last_range 9751891", ""},
      {"last_range down", "last_range 9751890", "last_range 9751889", ""},
      {"last_range none", "last_range 9751890\ncycles_file_bytes 50\nworklog_bytes 213\ncycles_found 1",
       "last_range none\ncycles_file_bytes 0\nworklog_bytes 0\ncycles_found 0", ""},
      {"cycles_file_bytes", "cycles_file_bytes 50", "cycles_file_bytes 51", ""},
      {"worklog_bytes", "worklog_bytes 213", "worklog_bytes 212", ""},
      {"cycles_found", "cycles_found 1", "cycles_found 2", ""},
      {"iq_list", "iq_list 3 0123456789abcdef", "iq_list 3 0123456789abcdee", ""},
      {"state", "state running", "state finished", ""},
      {"digest_file_bytes", "digest_file_bytes 180", "digest_file_bytes 181", ""},
      {"digest_file_bytes none", "digest_file_bytes 180", "digest_file_bytes none", ""},
      {"checksum", "checksum ", "checksum 0", ""},
  };
  for (const DamagedCase& d : cases) {
    std::string text = damaged(good, d);
    // The case puts a 0 before the checksum, which makes 17 digits. Removing the last digit, just
    // before the line end, brings it back to 16, so the checksum is refused for its value and not
    // for its form.
    if (std::string(d.what) == "checksum") text.erase(text.size() - 2, 1);  // still 16 digits
    EXPECT_EQ(fault_of(text), checksum_fault) << d.what;
  }
  const std::string fields_only = good.substr(0, good.rfind("checksum"));
  EXPECT_EQ(fault_of(fields_only), "line 12: the text ends early");
  EXPECT_EQ(fault_of(fields_only + "checksum 0123\n"), "line 12: \"0123\" is not a valid checksum");
  EXPECT_EQ(fault_of(good + "\n"), "line 13: text after the last line");
  // The fields of a current checkpoint under the old header: the old format has no checksum line.
  std::string relabelled = good;
  relabelled.replace(0, 20, "valdrin checkpoint 1");
  EXPECT_EQ(fault_of(relabelled), "line 10: text after the last line");
}

// The first call creates the file and the second replaces it. The text passes through a file named
// like the target with ".tmp" added, so a temporary that was not moved into place would show up as
// a second name in the listing.
TEST(CheckpointFile, ReplacedAtomicallyWithNothingLeftBeside) {
  TempDir dir;
  const std::string path = (dir.path / "checkpoint_korvat_1-2.txt").string();
  std::string error;
  ASSERT_TRUE(write_file_atomically(path, "first\n", error)) << error;
  ASSERT_TRUE(write_file_atomically(path, "second\n", error)) << error;
  EXPECT_EQ(read_file(path), "second\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"checkpoint_korvat_1-2.txt"});
}

// Shows the order that protects a run: the new text goes to the temporary name first, and the old
// checkpoint is replaced only after that. A failure on the temporary therefore has to leave the
// old text readable.
TEST(CheckpointFile, FailedReplacementLeavesTheOldFile) {
  TempDir dir;
  const std::string path = (dir.path / "checkpoint_korvat_1-2.txt").string();
  std::string error;
  ASSERT_TRUE(write_file_atomically(path, "old\n", error)) << error;
  // The temporary name is taken by a directory: the new text cannot be written.
  std::filesystem::create_directory(path + ".tmp");
  EXPECT_FALSE(write_file_atomically(path, "new\n", error));
  EXPECT_EQ(error, "valdrin: cannot create " + path + ".tmp: Is a directory");
  EXPECT_EQ(read_file(path), "old\n");
  // A missing directory.
  const std::string lost = (dir.path / "gone" / "checkpoint_korvat_1-2.txt").string();
  EXPECT_FALSE(write_file_atomically(lost, "new\n", error));
  EXPECT_EQ(error, "valdrin: cannot create " + lost + ".tmp: No such file or directory");
}

// Takes one path through its states in turn: missing, cut short, too long, a directory, and then
// readable. The steps depend on each other, as each one replaces or removes what the step before
// left at the path.
TEST(CheckpointFile, ReadBackAndEveryReadFailureNamesTheFile) {
  TempDir dir;
  const std::string path = (dir.path / "checkpoint_korvat_4-9.txt").string();
  Checkpoint c;
  std::string error;
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot resume: there is no checkpoint " + path + " (no run of these ranges was started here)");

  // The neighbours are created with 4-7 before 1-2, but the message lists them by name, so it does
  // not depend on the order of creation. The output file has the same ranges as the wanted
  // checkpoint and must not be offered as one.
  write_file(dir.path / "checkpoint_korvat_4-7.txt", "x");
  write_file(dir.path / "checkpoint_korvat_1-2.txt", "x");
  write_file(dir.path / "output_korvat_4-9.txt", "x");
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot resume: there is no checkpoint " + path +
                       " (checkpoints here: checkpoint_korvat_1-2.txt, checkpoint_korvat_4-7.txt)");

  write_file(path, "valdrin checkpoint 1\nnum1 4\n");
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: the checkpoint " + path + " is damaged (line 3: the text ends early); the run cannot be resumed");

  // The text starts with a complete checkpoint, yet the fault is the length and not "text after
  // the last line": the size limit of the file reader applies before the parser has its say.
  write_file(path, checkpoint_text(sample(true, false)) + std::string(5000, '\n'));
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: the checkpoint " + path + " is damaged (longer than any checkpoint); the run cannot be resumed");

  std::filesystem::remove(path);
  // Something that exists but cannot be read must give the system's reason, not the message that
  // no checkpoint is there.
  std::filesystem::create_directory(path);
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot read the checkpoint " + path + ": Is a directory");
  // The directory has to go before the next write, since a file cannot be renamed over a
  // directory.
  std::filesystem::remove(path);

  ASSERT_TRUE(write_file_atomically(path, checkpoint_text(sample(true, true)), error)) << error;
  ASSERT_TRUE(read_checkpoint_file(path, c, error)) << error;
  expect_same(c, sample(true, true));

  // Saved again by a Windows editor: CRLF line ends read as LF, the checksum still holds.
  std::string crlf;
  // The checksum was made over LF line ends, so the carriage returns must be gone before it is
  // checked. That is the work of read_checkpoint_file: parse_checkpoint_text itself refuses
  // "running\r", as the damaged cases show.
  for (const char ch : checkpoint_text(sample(true, false))) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  write_file(path, crlf);
  ASSERT_TRUE(read_checkpoint_file(path, c, error)) << error;
  expect_same(c, sample(true, false));
}

// An empty result means that the run may continue, and this holds for a checkpoint with no range
// done, one in progress and a finished one alike. Anything else is the full message for the user,
// so the texts are compared whole.
TEST(CheckpointFile, MatchedAgainstTheRunItShouldContinue) {
  const IqListIdentity list = sample(true, false).iq_list;
  const std::string head = "valdrin: cannot resume: the checkpoint cp.txt";
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 15, 9751889, 9751892, list), "");
  EXPECT_EQ(resume_mismatch(sample(false, false), "cp.txt", 15, 9751889, 9751892, list), "");
  EXPECT_EQ(resume_mismatch(sample(true, true), "cp.txt", 15, 9751889, 9751892, list), "");
  // The ranges must be the same, not merely overlap: the requested run differs here by one range
  // at its end, and in the next check by one at its start.
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 15, 9751889, 9751893, list),
            head + " is for ranges 9751889 to 9751892, not 9751889 to 9751893");
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 15, 9751888, 9751892, list),
            head + " is for ranges 9751889 to 9751892, not 9751888 to 9751892");
  Checkpoint c = sample(true, false);
  // One past num2, and below one before num1: the nearest values outside the run on either side.
  c.last_range = 9751893;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 15, 9751889, 9751892, list),
            head + " records range 9751893 as done, outside ranges 9751889 to 9751892");
  c.last_range = 9751888;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 15, 9751889, 9751892, list),
            head + " records range 9751888 as done, outside ranges 9751889 to 9751892");
  c = sample(true, false);
  // The sample's last range is 9751890, two short of num2, so the finished state contradicts it.
  c.finished = true;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 15, 9751889, 9751892, list),
            head + " records the run as finished after range 9751890, before range 9751892");
  // The count differs while the checksum is the same, and the last check of this group has the
  // same count with one checksum bit flipped. Either difference alone is enough to refuse.
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 15, 9751889, 9751892, {4, list.checksum}),
            head + " was written with an iq list of 3 entries (checksum 0123456789abcdef), but iqs_selk.txt now holds 4 "
                   "entries (checksum 0123456789abcdef)");
  EXPECT_NE(resume_mismatch(sample(true, false), "cp.txt", 15, 9751889, 9751892, {3, list.checksum ^ 1}), "");
  // Another class, even under a name of the right form.
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 16, 9751889, 9751892, list),
            head + " is for the 15-digit class, not the 16-digit class");
  c = sample(true, false);
  // The message names the list file of the checkpoint's class: iqs_selk_d9.txt for 9 digits, where
  // the 15-digit class above has iqs_selk.txt without a suffix.
  c.digits = 9;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 9, 9751889, 9751892, {4, list.checksum}),
            head + " was written with an iq list of 3 entries (checksum 0123456789abcdef), but iqs_selk_d9.txt now holds 4 "
                   "entries (checksum 0123456789abcdef)");
}

// The search goes on at num1 while no range is done, and otherwise at last_range + 1, so 9751890
// gives 9751891.
TEST(CheckpointFile, ResumeStartsAfterTheLastCompleteRange) {
  EXPECT_EQ(resume_first_range(sample(false, false)), 9751889u);
  EXPECT_EQ(resume_first_range(sample(true, false)), 9751891u);
  EXPECT_EQ(resume_first_range(sample(true, true)), 9751893u);  // past num2: no range is searched
}

// A work log of the ranges first to last, each block dated and timed as a run writes it.
std::string work_log(uint64_t first, uint64_t last) {
  std::tm t{};
  // tm_year counts from 1900, so this is 2026. The time is the same for every block, which makes a
  // log of ranges 5 to 6 the exact beginning of one of ranges 5 to 7.
  t.tm_year = 126;
  t.tm_mday = 24;
  std::string log;
  for (uint64_t a = first; a <= last; ++a) {
    log += doing_range_line(timestamp_prefix(t), a) + "\n" + range_took_line(0, static_cast<uint32_t>(17 * a)) + "\n";
  }
  return log;
}

// log is what the file holds and last_range what the checkpoint claims; the two are set apart on
// purpose in the failing cases. An empty fault means that they agree.
struct WorkLogCase {
  const char* what;
  std::string log;       // the work log up to the recorded length
  uint64_t last_range;
  std::string fault;     // after "at the recorded <length> bytes it "
};

// A --slice run's work log ends with the block of its slice: the whole range's block, or another
// slice's, is refused.
TEST(CheckpointAgainstFiles, TheWorkLogOfASliceEndsWithThatSlice) {
  // The three logs share range 7 and this closing line, so only the slice in the dated line can
  // tell them apart.
  const std::string took = range_took_line(0, 1500) + "\n";
  const std::string slice_log = doing_range_line("25/12/2026, 04.00.00: ", 7, {100, 2500}) + "\n" + took;
  const std::string whole_log = doing_range_line("25/12/2026, 04.00.00: ", 7) + "\n" + took;
  const std::string other_log = doing_range_line("25/12/2026, 04.00.00: ", 7, {100, 2600}) + "\n" + took;
  struct Case {
    const std::string* log;
    RangeSlice slice;
    std::string fault;
  };
  const Case cases[] = {
      {&slice_log, {100, 2500}, ""},
      {&whole_log, {}, ""},
      {&whole_log, {100, 2500}, "ends with the block of the whole range, not of slice 100-2500 as recorded"},
      {&slice_log, {}, "ends with the block of slice 100-2500, not of the whole range as recorded"},
      {&other_log, {100, 2500}, "ends with the block of slice 100-2600, not of slice 100-2500 as recorded"},
  };
  for (const Case& k : cases) {
    Checkpoint c = sample(true, false);
    c.num1 = c.num2 = 7;
    c.last_range = 7;
    c.slice = k.slice;
    // The recorded length is that of the log itself, so no case fails for a wrong length, and the
    // message has to quote this number.
    c.worklog_bytes = k.log->size();
    EXPECT_EQ(worklog_end_fault(*k.log, c),
              k.fault.empty() ? "" : "at the recorded " + std::to_string(k.log->size()) + " bytes it " + k.fault)
        << *k.log;
  }
  uint64_t a = 0;
  RangeSlice s;
  // The line is handed over without its line end. The range and the slice come back through a and
  // s.
  EXPECT_TRUE(read_doing_range_line(slice_log.substr(0, slice_log.find('\n')), a, s));
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(s, (RangeSlice{100, 2500}));
  for (const char* bad : {"Doing range 7*10e6 slice 0-10000...", "Doing range 7*10e6 slice 5-5...",
                          "Doing range 7*10e6 slice...", "Doing range 7*10e6 part 1-2...", "Doing range 7*10e6"}) {
    EXPECT_FALSE(read_doing_range_line(bad, a, s)) << bad;
  }
}

TEST(CheckpointAgainstFiles, TheWorkLogEndsWithTheBlockOfTheRecordedRange) {
  const std::string log = work_log(5, 7);
  // As the blocks of ranges 5 and 6 are the same in log, two.size() is the offset at which the
  // block of range 7 starts there. The cases that cut inside that block, or just after its dated
  // line, are measured from it.
  const std::string two = work_log(5, 6);
  const std::string long_log = work_log(5, 100);
  const std::string no_block = "does not end with the \"Range took\" line of a range block";
  const WorkLogCase cases[] = {
      {"the recorded block", log, 7, ""},
      {"a single block from the file's start", work_log(5, 5), 5, ""},
      {"a long log", long_log, 100, ""},
      {"last_range lowered", log, 6, "ends with the block of range 7, not of range 6 as recorded"},
      {"last_range raised by 7", log, 14, "ends with the block of range 7, not of range 14 as recorded"},
      {"the length of an earlier block", two, 7, "ends with the block of range 6, not of range 7 as recorded"},
      {"one byte short", log.substr(0, log.size() - 1), 7, no_block},
      {"inside the dated line", log.substr(0, two.size() + 30), 7, no_block},
      {"just after the dated line", log.substr(0, log.find('\n', two.size()) + 1), 7, no_block},
      {"the closing line included", log + "all range is done\n", 7, no_block},
      {"a Range took line alone", "Range took 5 sec.\n", 5, no_block},
      {"nothing", "", 5, no_block},
  };
  for (const WorkLogCase& k : cases) {
    Checkpoint c = sample(true, false);
    c.num1 = 5;
    // The run is wide enough to hold every range the cases record, 14 and 100 included, so that
    // only the work log can be at fault.
    c.num2 = 120;
    c.last_range = k.last_range;
    // This is the full length although only the end of the log is passed on below, because the
    // message reports the position in the file.
    c.worklog_bytes = k.log.size();
    // Only the last worklog_end_bytes are handed over, or the whole log when it is shorter.
    // Without the minimum, the unsigned subtraction would wrap for a short log and substr would
    // throw.
    const std::string_view end =
        std::string_view(k.log).substr(k.log.size() - std::min<uint64_t>(k.log.size(), worklog_end_bytes));
    EXPECT_EQ(worklog_end_fault(end, c),
              k.fault.empty() ? "" : "at the recorded " + std::to_string(k.log.size()) + " bytes it " + k.fault)
        << k.what;
  }
  // With no range done an empty work log is right, whereas the case "nothing" above, which records
  // range 5 as done, is refused for the same empty text.
  EXPECT_EQ(worklog_end_fault("", sample(false, false)), "");
}

// A report counts once its whole heading line has ended: the heading without a line end gives 0,
// and with it 1, even if the number after it is cut off. A line with anything before or after the
// heading is not a report.
TEST(CheckpointAgainstFiles, CycleReportsCountedInAnyPieces) {
  struct Case {
    std::string text;
    int64_t reports;
    bool at_line_end;
  };
  const Case cases[] = {
      {"", 0, true},
      {"New cycle found!!\n624121010473024\n634027693178816\n", 1, true},
      {"New cycle found!!\n1\n2\n3 produces too long sequence\nNew cycle found!!\n4\n5\n", 2, true},
      {"New cycle found!!", 0, false},
      {"New cycle found!!\n624121", 1, false},
      {"xNew cycle found!!\nNew cycle found!!!\nNew cycle found\n\n", 0, true},
      {std::string(100000, '7') + "\nNew cycle found!!\n", 1, true},
      {std::string(100000, '7'), 0, false},
  };
  for (const Case& k : cases) {
    // The heading is 17 characters long, so pieces of 17 part it from its line end when it opens
    // the text. Pieces of 1 and 3 break it up, and the largest size passes each text in one go.
    // The result must not depend on where the breaks fall.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{17}, size_t{1} << 20}) {
      CycleReportCount count;
      for (size_t at = 0; at < k.text.size(); at += piece) count.add(std::string_view(k.text).substr(at, piece));
      EXPECT_EQ(count.reports(), k.reports) << k.text.substr(0, 40) << " in pieces of " << piece;
      EXPECT_EQ(count.at_line_end(), k.at_line_end) << k.text.substr(0, 40) << " in pieces of " << piece;
    }
  }
}

TEST(CheckpointAgainstFiles, TheCyclesFileEndsAtALineWithTheRecordedCount) {
  CycleReportCount one;
  one.add("New cycle found!!\n1\n2\n");
  Checkpoint c = sample(true, false);
  // The heading with its line end is 18 bytes and the two numbers take 2 each, 22 in all.
  c.cycles_bytes = 22;
  c.cycles_found = 1;
  EXPECT_EQ(cycles_file_fault(one, c), "");
  c.cycles_found = 2;
  EXPECT_EQ(cycles_file_fault(one, c), "its recorded 22 bytes hold 1 cycle reports, not the 2 recorded");
  c.cycles_found = 0;
  EXPECT_EQ(cycles_file_fault(one, c), "its recorded 22 bytes hold 1 cycle reports, not the 0 recorded");
  // Three more bytes leave the text inside a line. The count is wrong as well, 1 against the
  // recorded 0, but the unfinished line is the fault reported, so it is checked before the count.
  one.add("New");
  c.cycles_bytes = 25;
  EXPECT_EQ(cycles_file_fault(one, c), "at the recorded 25 bytes it ends inside a line");
}

TEST(IqListIdentity, AnyChangedEntryChangesIt) {
  // Each sum is the sum of the divisors of the value at the same place: 12 has 1 + 2 + 3 + 4 + 6 +
  // 12 = 28, and 2^62 has 2^63 - 1.
  std::vector<uint64_t> values = {8, 12, 64, 1ULL << 62}, sums = {15, 28, 127, (1ULL << 63) - 1};
  const IqListIdentity base = iq_list_identity(values.data(), sums.data(), 4);
  EXPECT_EQ(base.count, 4);
  EXPECT_EQ(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum);
  EXPECT_NE(iq_list_identity(values.data(), sums.data(), 3).checksum, base.checksum);
  for (size_t i = 0; i < values.size(); ++i) {
    // The lowest bit, one in the middle and the highest are flipped one at a time, in the values
    // and in the sums. The second XOR restores the entry, so each comparison sees exactly one
    // changed bit.
    for (uint64_t flip : {1ULL, 1ULL << 31, 1ULL << 63}) {
      values[i] ^= flip;
      EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum) << i;
      values[i] ^= flip;
      sums[i] ^= flip;
      EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum) << i;
      sums[i] ^= flip;
    }
  }
  // Both arrays are swapped in step, so the same pairs remain and only their order differs: the
  // checksum must depend on the order too.
  std::swap(values[0], values[1]);
  std::swap(sums[0], sums[1]);
  EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum);
}

}  // namespace
