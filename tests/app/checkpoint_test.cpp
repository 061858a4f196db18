// The checkpoint file: its text read back field for field, every damaged form refused with
// its line, the atomic replacement, the messages of a checkpoint that cannot be read, and the
// checks of a checkpoint against the run it should continue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/checkpoint.hpp"
#include "support/temp_dir.hpp"

namespace {

Checkpoint sample(bool done, bool finished) {
  Checkpoint c;
  c.num1 = 9751889;
  c.num2 = 9751892;
  c.range_done = done;
  c.last_range = done ? (finished ? 9751892 : 9751890) : 0;
  c.cycles_bytes = done ? 50 : 0;
  c.worklog_bytes = done ? 213 : 0;
  c.cycles_found = done ? 1 : 0;
  c.iq_list = {3, 0x0123456789abcdefULL};
  c.finished = finished;
  return c;
}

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
}

TEST(CheckpointText, TheWrittenForm) {
  EXPECT_EQ(checkpoint_text(sample(true, false)),
            "valdrin checkpoint 1\n"
            "num1 9751889\n"
            "num2 9751892\n"
            "last_range 9751890\n"
            "cycles_file_bytes 50\n"
            "worklog_bytes 213\n"
            "cycles_found 1\n"
            "iq_list 3 0123456789abcdef\n"
            "state running\n");
  EXPECT_EQ(checkpoint_file_name(15, 3, 17), "checkpoint_korvat_3-17.txt");
  EXPECT_EQ(checkpoint_file_name(9, 3, 17), "checkpoint_korvat_d9_3-17.txt");
}

TEST(CheckpointText, ReadBackFieldForField) {
  Checkpoint extreme;
  extreme.num1 = 0;
  extreme.num2 = INT32_MAX;
  extreme.range_done = true;
  extreme.last_range = INT32_MAX;
  extreme.cycles_bytes = INT64_MAX;
  extreme.worklog_bytes = 1;
  extreme.cycles_found = INT32_MAX;
  extreme.iq_list = {7047204, UINT64_MAX};
  extreme.finished = true;
  for (const Checkpoint& c : {sample(false, false), sample(true, false), sample(true, true), extreme}) {
    Checkpoint back;
    std::string fault;
    ASSERT_TRUE(parse_checkpoint_text(checkpoint_text(c), back, fault)) << fault;
    expect_same(back, c);
  }
}

// A checkpoint cut anywhere short of its end is refused: the text is never half-read.
TEST(CheckpointText, EveryCutShortTextIsRefused) {
  const std::string text = checkpoint_text(sample(true, true));
  for (size_t n = 0; n < text.size(); ++n) {
    Checkpoint c;
    std::string fault;
    EXPECT_FALSE(parse_checkpoint_text(text.substr(0, n), c, fault)) << n;
    EXPECT_FALSE(fault.empty());
  }
}

struct DamagedCase {
  const char* what;
  std::string from, to;  // replaced in the text of sample(true, false)
  const char* fault;
};

TEST(CheckpointText, DamagedFieldsRefusedWithTheirLine) {
  const std::string good = checkpoint_text(sample(true, false));
  const DamagedCase cases[] = {
      {"other version", "checkpoint 1", "checkpoint 2", "line 1: \"valdrin checkpoint 1\" expected"},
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
  for (const DamagedCase& d : cases) {
    std::string text = good;
    const size_t at = text.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.what;
    text.replace(at, d.from.size(), d.to);
    Checkpoint c;
    std::string fault;
    EXPECT_FALSE(parse_checkpoint_text(text, c, fault)) << d.what;
    EXPECT_EQ(fault, d.fault) << d.what;
  }
  // No range done, yet lengths, a count or the finished state: not a state a run writes.
  for (const char* field : {"cycles_file_bytes 0", "worklog_bytes 0", "cycles_found 0", "state running"}) {
    std::string text = checkpoint_text(sample(false, false));
    const std::string f = field;
    const std::string key = f.substr(0, f.find(' '));
    text.replace(text.find(f), f.size(), key + (key == "state" ? " finished" : " 5"));
    Checkpoint c;
    std::string fault;
    EXPECT_FALSE(parse_checkpoint_text(text, c, fault)) << field;
    EXPECT_EQ(fault, "no range is done, yet the files or the count are not empty") << field;
  }
}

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

TEST(CheckpointFile, ReadBackAndEveryReadFailureNamesTheFile) {
  TempDir dir;
  const std::string path = (dir.path / "checkpoint_korvat_4-9.txt").string();
  Checkpoint c;
  std::string error;
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot resume: there is no checkpoint " + path + " (no run of these ranges was started here)");

  write_file(dir.path / "checkpoint_korvat_4-7.txt", "x");
  write_file(dir.path / "checkpoint_korvat_1-2.txt", "x");
  write_file(dir.path / "output_korvat_4-9.txt", "x");
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot resume: there is no checkpoint " + path +
                       " (checkpoints here: checkpoint_korvat_1-2.txt, checkpoint_korvat_4-7.txt)");

  write_file(path, "valdrin checkpoint 1\nnum1 4\n");
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: the checkpoint " + path + " is damaged (line 3: the text ends early); the run cannot be resumed");

  write_file(path, checkpoint_text(sample(true, false)) + std::string(5000, '\n'));
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: the checkpoint " + path + " is damaged (longer than any checkpoint); the run cannot be resumed");

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(read_checkpoint_file(path, c, error));
  EXPECT_EQ(error, "valdrin: cannot read the checkpoint " + path + ": Is a directory");
  std::filesystem::remove(path);

  ASSERT_TRUE(write_file_atomically(path, checkpoint_text(sample(true, true)), error)) << error;
  ASSERT_TRUE(read_checkpoint_file(path, c, error)) << error;
  expect_same(c, sample(true, true));
}

TEST(CheckpointFile, MatchedAgainstTheRunItShouldContinue) {
  const IqListIdentity list = sample(true, false).iq_list;
  const std::string head = "valdrin: cannot resume: the checkpoint cp.txt";
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 9751889, 9751892, list), "");
  EXPECT_EQ(resume_mismatch(sample(false, false), "cp.txt", 9751889, 9751892, list), "");
  EXPECT_EQ(resume_mismatch(sample(true, true), "cp.txt", 9751889, 9751892, list), "");
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 9751889, 9751893, list),
            head + " is for ranges 9751889 to 9751892, not 9751889 to 9751893");
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 9751888, 9751892, list),
            head + " is for ranges 9751889 to 9751892, not 9751888 to 9751892");
  Checkpoint c = sample(true, false);
  c.last_range = 9751893;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 9751889, 9751892, list),
            head + " records range 9751893 as done, outside ranges 9751889 to 9751892");
  c.last_range = 9751888;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 9751889, 9751892, list),
            head + " records range 9751888 as done, outside ranges 9751889 to 9751892");
  c = sample(true, false);
  c.finished = true;
  EXPECT_EQ(resume_mismatch(c, "cp.txt", 9751889, 9751892, list),
            head + " records the run as finished after range 9751890, before range 9751892");
  EXPECT_EQ(resume_mismatch(sample(true, false), "cp.txt", 9751889, 9751892, {4, list.checksum}),
            head + " was written with an iq list of 3 entries (checksum 0123456789abcdef), but iqs_selk.txt now holds 4 "
                   "entries (checksum 0123456789abcdef)");
  EXPECT_NE(resume_mismatch(sample(true, false), "cp.txt", 9751889, 9751892, {3, list.checksum ^ 1}), "");
}

TEST(CheckpointFile, ResumeStartsAfterTheLastCompleteRange) {
  EXPECT_EQ(resume_first_range(sample(false, false)), 9751889u);
  EXPECT_EQ(resume_first_range(sample(true, false)), 9751891u);
  EXPECT_EQ(resume_first_range(sample(true, true)), 9751893u);  // past num2: no range is searched
}

TEST(IqListIdentity, AnyChangedEntryChangesIt) {
  std::vector<uint64_t> values = {8, 12, 64, 1ULL << 62}, sums = {15, 28, 127, (1ULL << 63) - 1};
  const IqListIdentity base = iq_list_identity(values.data(), sums.data(), 4);
  EXPECT_EQ(base.count, 4);
  EXPECT_EQ(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum);
  EXPECT_NE(iq_list_identity(values.data(), sums.data(), 3).checksum, base.checksum);
  for (size_t i = 0; i < values.size(); ++i) {
    for (uint64_t flip : {1ULL, 1ULL << 31, 1ULL << 63}) {
      values[i] ^= flip;
      EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum) << i;
      values[i] ^= flip;
      sums[i] ^= flip;
      EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum) << i;
      sums[i] ^= flip;
    }
  }
  std::swap(values[0], values[1]);
  std::swap(sums[0], sums[1]);
  EXPECT_NE(iq_list_identity(values.data(), sums.data(), 4).checksum, base.checksum);
}

}  // namespace
