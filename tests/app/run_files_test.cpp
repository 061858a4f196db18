// The run's files and checkpoint in-process, in a temporary directory: a new run replaces the
// earlier files and checkpoint (the checkpoint first, so an interruption between the two leaves
// a pair that resumes correctly), each recorded block's lengths are the files' real lengths, a
// resume cuts the files back to them, and every refused resume leaves all files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/block_writer.hpp"
#include "app/checkpoint.hpp"
#include "app/resume_checks.hpp"
#include "app/range_loop.hpp"
#include "app/run_files.hpp"
#include "app/worklog_lines.hpp"
#include "search/cycle_report.hpp"
#include "search/range_output.hpp"
#include "search/range_digest.hpp"
#include "support/temp_dir.hpp"

namespace {

// Drives RunFileSet through starts, recorded blocks and resumes for ranges 3 to 5 on real files. A
// test calls start, then write_and_record for each range, which writes a block to the shared
// streams and records where the files then end. To imitate an interrupted run it closes the
// streams, alters the files or the checkpoint and calls resume, which must either reopen the files
// at the recorded ends or refuse. Whole-directory snapshots and exact error texts show what a
// refusal did.
const IqListIdentity list = {3, 0xfeedULL};
// These relative names are the ones derived for the 15-digit class and ranges 3 to 5, so the calls
// to start and resume must use the same numbers. They lead to the temporary directory only after
// SetUp has changed into it.
const char* const cycles_name = "output_korvat_3-5.txt";
const char* const worklog_name = "workdone_korvat_3-5.txt";
const char* const digest_name = "digest_korvat_3-5.txt";
const char* const checkpoint_name = "checkpoint_korvat_3-5.txt";

// Runs each test in a fresh temporary directory with the run output of its own.
class RunFiles : public ::testing::Test {
 protected:
  TempDir dir;
  // Taken while the fixture is constructed, before SetUp changes the directory.
  std::filesystem::path saved_cwd = std::filesystem::current_path();
  OutputStreams streams;  // the run's output; no console
  // Works on the same streams object that the tests write through, so streams must be declared
  // before it.
  RunFileSet files{streams};

  void SetUp() override {
    std::filesystem::current_path(dir.path);
    streams.console = nullptr;
  }
  void TearDown() override {
    // Open files are closed and the old working directory is restored before the member dir is
    // destroyed, so nothing still uses the temporary directory by then.
    close_streams();
    std::filesystem::current_path(saved_cwd);
  }
  void close_streams() {
    // The loop goes over addresses so that it can clear the members themselves. With the pointers
    // null, the call from TearDown after a test has already closed its streams does nothing, where
    // a second fclose would be undefined behaviour.
    for (std::FILE** f : {&streams.cycles, &streams.worklog, &streams.digest}) {
      if (*f != nullptr) std::fclose(*f);
      *f = nullptr;
    }
  }

  // Writes a block of range a as a run writes it, with cycles cycle reports and a too-long
  // line, then records it.
  void write_and_record(uint64_t a, int32_t cycles) {
    RangeOutput out;
    // The fixed time text keeps the lengths and contents of the files predictable.
    emit_line(out, Stream::worklog, doing_range_line("24/12/2026, 21.05.00: ", a));
    for (int32_t i = 0; i < cycles; ++i) {
      emit_line(out, Stream::cycles, new_cycle_line);
      emit_line(out, Stream::cycles, std::to_string(a));
    }
    // A line in the cycles file that is not a cycle report: a block with one cycle has three lines
    // there but counts as 1, so a resume that counted lines would get the wrong number.
    emit_line(out, Stream::cycles, too_long(a));
    // Must be the last log line of the block, because a resume accepts a recorded log length only
    // if the log ends there with a "Range took" line.
    emit_line(out, Stream::worklog, range_took_line(0, 1500));
    emit_line(out, Stream::digest, digest_of(a));
    out.cycles = cycles;
    write_range_block(streams, out);
    // The ends are measured after the block is written; taken earlier, they would make a resume
    // cut off the block just recorded. A failed assertion here returns from this helper only, and
    // the test itself goes on.
    ASSERT_TRUE(files.record_range_done(a, current_file_ends(streams)));
  }
  static std::string too_long(uint64_t a) { return std::to_string(a) + " produces too long sequence"; }
  static std::string digest_of(uint64_t a) {
    // The range appears twice, as range and as q_kept, so the digest lines of two ranges differ
    // and a mix-up shows in the comparison.
    return digest_line(RangeDigest{.range = a, .digits = 15, .iq_list = list, .counts = {.q_kept = a}, .slice = {}, .version = {}, .kernels = {}});
  }

  Checkpoint checkpoint_on_disk() {
    Checkpoint c;
    std::string error;
    // A function that returns a value cannot use ASSERT_TRUE, so after a failed read the test
    // continues with whatever c then holds.
    EXPECT_TRUE(read_checkpoint_file(checkpoint_name, c, error)) << error;
    return c;
  }

  std::map<std::string, std::string> all_files() {
    // Maps each name to its contents, so comparing two snapshots reveals a file that was added,
    // removed or changed. The local name hides the member files.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      files[e.path().filename().string()] = read_file(e.path());
    }
    return files;
  }
};

TEST_F(RunFiles, NewRunReplacesFilesAndStaleCheckpoint) {
  write_file(cycles_name, "old cycles\n");
  write_file(worklog_name, "old log\n");
  Checkpoint stale;
  stale.num1 = 3;
  stale.num2 = 5;
  stale.range_done = true;
  stale.last_range = 4;
  // 11 and 8 are the real lengths of the two old texts, so the stale checkpoint fits the old files
  // and would look usable if it survived the start.
  stale.cycles_bytes = 11;
  stale.worklog_bytes = 8;
  write_file(checkpoint_name, checkpoint_text(stale));
  ASSERT_TRUE(files.start(15, 3, 5, list));
  EXPECT_EQ(read_file(cycles_name), "");
  EXPECT_EQ(read_file(worklog_name), "");
  const Checkpoint c = checkpoint_on_disk();
  EXPECT_FALSE(c.range_done);
  EXPECT_EQ(c.num1, 3);
  EXPECT_EQ(c.num2, 5);
  EXPECT_EQ(c.iq_list.checksum, list.checksum);
  // Both lengths are unsigned, so a sum of 0 checks them together.
  EXPECT_EQ(c.cycles_bytes + c.worklog_bytes, 0u);
}

TEST_F(RunFiles, NewRunWhoseCheckpointCannotBeWrittenChangesNothing) {
  write_file(cycles_name, "old cycles\n");
  write_file(worklog_name, "old log\n");
  // A directory under the temporary name makes creating that file fail. Since the old cycles and
  // log must survive, this also shows that the checkpoint is written before the other files are
  // emptied.
  std::filesystem::create_directory(std::string(checkpoint_name) + ".tmp");
  // Taken after the directory is made, so that it belongs to both snapshots.
  const auto before = all_files();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(files.start(15, 3, 5, list));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "valdrin: cannot create checkpoint_korvat_3-5.txt.tmp: Is a directory\n");
  EXPECT_EQ(all_files(), before);
}

TEST_F(RunFiles, RecordedLengthsAreTheFilesLengths) {
  streams.cycles_found = 0;
  ASSERT_TRUE(files.start(15, 3, 5, list));
  write_and_record(3, 0);
  write_and_record(4, 2);
  Checkpoint c = checkpoint_on_disk();
  EXPECT_TRUE(c.range_done);
  EXPECT_EQ(c.last_range, 4u);
  EXPECT_EQ(c.cycles_found, 2);
  // The streams are still open here, so the sizes agree only if the block has left the stdio
  // buffers by the time it is recorded. A checkpoint ahead of the files could not be resumed after
  // a kill.
  EXPECT_EQ(c.cycles_bytes, std::filesystem::file_size(cycles_name));
  EXPECT_EQ(c.worklog_bytes, std::filesystem::file_size(worklog_name));
  EXPECT_TRUE(c.digest_file);
  EXPECT_EQ(c.digest_bytes, std::filesystem::file_size(digest_name));
  EXPECT_EQ(read_file(digest_name), digest_of(3) + "\n" + digest_of(4) + "\n");
  EXPECT_FALSE(c.finished);
  // The closing lines do not move the recorded lengths: a resume writes them again.
  RangeOutput out;
  // No write_range_block follows: with write_through set, the line goes to the open streams
  // directly.
  out.write_through = &streams;
  emit_line(out, Stream::worklog, "found 2 cycles.");
  ASSERT_TRUE(files.record_run_finished());
  const Checkpoint f = checkpoint_on_disk();
  EXPECT_TRUE(f.finished);
  EXPECT_EQ(f.worklog_bytes, c.worklog_bytes);
  EXPECT_EQ(f.last_range, 4u);
}

TEST_F(RunFiles, ResumeCutsTheFilesBackAndContinuesAtTheirEnds) {
  streams.cycles_found = 0;
  ASSERT_TRUE(files.start(15, 3, 5, list));
  write_and_record(3, 1);
  // Closing flushes the files and stands for the end of the first process; resume opens them
  // again.
  close_streams();
  const std::string cycles = read_file(cycles_name), worklog = read_file(worklog_name), digests = read_file(digest_name);
  // Lines of a block that was being written when the run was interrupted, the last one cut.
  write_file(cycles_name, cycles + "New cycle found!!\npart");
  write_file(worklog_name, worklog + "24/12/2026, 21.05.00: Doing ra");
  // The digest of range 4 is a complete line and must go all the same: the recorded length decides
  // what stays, not whether a line looks whole.
  write_file(digest_name, digests + digest_of(4) + "\n" + digest_of(5).substr(0, 20));
  // A wrong count on purpose, to show that resume replaces it with the recorded 1.
  streams.cycles_found = 77;
  Checkpoint c;
  ASSERT_TRUE(files.resume(15, 3, 5, list, c));
  EXPECT_EQ(streams.cycles_found, 1);
  EXPECT_EQ(resume_first_range(c), 4u);
  EXPECT_EQ(read_file(cycles_name), cycles);
  EXPECT_EQ(read_file(worklog_name), worklog);
  EXPECT_EQ(read_file(digest_name), digests);
  // Writing one more block shows that the streams stand at the cut ends: the new lines follow the
  // kept ones with no gap, no leftover tail and no overwriting.
  write_and_record(4, 0);
  EXPECT_EQ(read_file(digest_name), digests + digest_of(4) + "\n");
  EXPECT_EQ(read_file(cycles_name), cycles + too_long(4) + "\n");
  EXPECT_EQ(read_file(worklog_name), worklog + "24/12/2026, 21.05.00: Doing range 4*10e6...\nRange took 1.5 sec.\n");
  EXPECT_EQ(checkpoint_on_disk().last_range, 4u);
}

// A checkpoint of an earlier format, as a run in progress may have it from an earlier valdrin
// (before digests, so without a digest file): resumed after the same checks, its digest file
// begun at the first range searched now, and the checkpoint replaced by the current format at the
// next block.
TEST_F(RunFiles, ResumeFromAnEarlierFormatWritesTheCurrentOne) {
  for (const int format : {1, 2}) {
    SCOPED_TRACE(format);
    // Clears the digest file of the previous pass; on the first pass there is none, and remove
    // then just returns false.
    std::filesystem::remove(digest_name);
    streams.cycles_found = 0;
    ASSERT_TRUE(files.start(15, 3, 5, list));
    write_and_record(3, 1);
    close_streams();
    // Reads the checkpoint just written and puts it back in the older format, so its values still
    // agree with the files.
    write_file(checkpoint_name, checkpoint_text(checkpoint_on_disk(), format));
    std::filesystem::remove(digest_name);
    Checkpoint c;
    ASSERT_TRUE(files.resume(15, 3, 5, list, c));
    EXPECT_EQ(c.last_range, 3u);
    EXPECT_EQ(read_file(digest_name), "");
    write_and_record(4, 0);
    // The 21 characters are 19 for the words and blanks, one for the format number and one for the
    // line end, so this comparison needs a format number of one digit.
    EXPECT_EQ(read_file(checkpoint_name).substr(0, 21), "valdrin checkpoint " + std::to_string(checkpoint_format) + "\n");
    EXPECT_EQ(read_file(digest_name), digest_of(4) + "\n");
    // The recorded length counts from the start of the new digest file, which holds range 4 alone.
    EXPECT_EQ(checkpoint_on_disk().digest_bytes, std::filesystem::file_size(digest_name));
    close_streams();
  }
}

TEST_F(RunFiles, RefusedResumesChangeNothing) {
  streams.cycles_found = 0;
  ASSERT_TRUE(files.start(15, 3, 5, list));
  write_and_record(3, 1);
  // Kept while range 3 is the last block; rows below use these ends as lengths that are valid
  // block ends but belong to the wrong block.
  const FileEnds block3 = current_file_ends(streams);
  write_and_record(4, 1);
  close_streams();
  const Checkpoint c = checkpoint_on_disk();
  // The checkpoint of the first format, with one value edited: found by the files alone.
  auto edited = [&](const std::function<void(Checkpoint&)>& edit) {
    // edit is copied into the closure because the parameter refers to a temporary that is gone
    // when the damage runs later; c outlives the closures, so a reference is enough for it.
    return [&c, edit] {
      Checkpoint e = c;
      edit(e);
      write_file(checkpoint_name, checkpoint_text(e, 1));
    };
  };
  const std::string disagree = "valdrin: cannot resume: the checkpoint checkpoint_korvat_3-5.txt does not match ";
  const std::string log_at = disagree + "the work log workdone_korvat_3-5.txt: at the recorded ";
  const std::string no_block = " bytes it does not end with the \"Range took\" line of a range block";
  // Each file gets 6 bytes beyond its recorded length, which a successful resume would cut off. If
  // a refused one still has them, nothing was cut before all checks had passed. The row that adds
  // 6 to worklog_bytes lands exactly on the end of this tail.
  const std::string cycles = read_file(cycles_name) + "extra\n", worklog = read_file(worklog_name) + "extra\n";
  const std::string digests = read_file(digest_name) + "extra\n";
  // The checkpoint of the current format, with one value edited.
  auto edited_now = [&](const std::function<void(Checkpoint&)>& edit) {
    return [&c, edit] {
      Checkpoint e = c;
      edit(e);
      // The checksum is computed from the edited values, so the checkpoint reads as intact and the
      // refusal has to come from comparing it with the digest file.
      write_file(checkpoint_name, checkpoint_text(e));
    };
  };
  const std::string digest_at = disagree + "the digest file digest_korvat_3-5.txt: at the recorded ";
  struct Case {
    const char* what;
    std::function<void()> damage;
    // The list handed to resume, not one stored in a file; only the "another list" row differs
    // from the recorded one.
    IqListIdentity list;
    std::string message;
  };
  // The undamaged state is range 4 as the last block and 2 cycles in total, one from each block.
  // Each row breaks one thing, so its message shows which check caught it: a log length one byte
  // short finds no closing line, while the length of the block before finds a good one that names
  // range 3.
  const Case cases[] = {
      {"cycles file shorter", [&] { write_file(cycles_name, cycles.substr(0, c.cycles_bytes - 1)); }, list,
       "valdrin: cannot resume: the cycles file output_korvat_3-5.txt holds " + std::to_string(c.cycles_bytes - 1) +
           " bytes, fewer than the " + std::to_string(c.cycles_bytes) + " that the checkpoint checkpoint_korvat_3-5.txt records"},
      {"work log shorter", [&] { write_file(worklog_name, ""); }, list,
       "valdrin: cannot resume: the work log workdone_korvat_3-5.txt holds 0 bytes, fewer than the " +
           std::to_string(c.worklog_bytes) + " that the checkpoint checkpoint_korvat_3-5.txt records"},
      {"work log missing", [&] { std::filesystem::remove(worklog_name); }, list,
       "valdrin: cannot resume: the work log workdone_korvat_3-5.txt: No such file or directory"},
      {"digest file missing", [&] { std::filesystem::remove(digest_name); }, list,
       "valdrin: cannot resume: the digest file digest_korvat_3-5.txt: No such file or directory"},
      {"digest file shorter", [&] { write_file(digest_name, digests.substr(0, c.digest_bytes - 1)); }, list,
       "valdrin: cannot resume: the digest file digest_korvat_3-5.txt holds " + std::to_string(c.digest_bytes - 1) +
           " bytes, fewer than the " + std::to_string(c.digest_bytes) + " that the checkpoint checkpoint_korvat_3-5.txt records"},
      {"digest_file_bytes inside a line", edited_now([](Checkpoint& e) { e.digest_bytes -= 1; }), list,
       digest_at + std::to_string(c.digest_bytes - 1) + " bytes it does not end with a range's digest line"},
      {"digest_file_bytes of the block before", edited_now([&](Checkpoint& e) { e.digest_bytes = block3.digest; }), list,
       digest_at + std::to_string(block3.digest) + " bytes it ends with the digest of range 3, not of range 4 as recorded"},
      {"cycles file a directory", [&] {
         // The file has to go first, since a directory cannot be created under a name that is
         // taken.
         std::filesystem::remove(cycles_name);
         std::filesystem::create_directory(cycles_name);
       }, list, "valdrin: cannot resume: the cycles file output_korvat_3-5.txt: Is a directory"},
      {"another list", [] {}, {3, 0xbeefULL},
       "valdrin: cannot resume: the checkpoint checkpoint_korvat_3-5.txt was written with an iq list of 3 entries "
       "(checksum 000000000000feed), but iqs_selk.txt now holds 3 entries (checksum 000000000000beef)"},
      {"checkpoint missing", [] { std::filesystem::remove(checkpoint_name); }, list,
       "valdrin: cannot resume: there is no checkpoint checkpoint_korvat_3-5.txt (no run of these ranges was started here)"},
      {"checkpoint damaged", [] { write_file(checkpoint_name, "valdrin checkpoint 1\nnum1 3\nnum2 5\nlast_range"); }, list,
       "valdrin: the checkpoint checkpoint_korvat_3-5.txt is damaged (line 4: the line is not complete); the run "
       "cannot be resumed"},
      {"last_range lowered", edited([](Checkpoint& e) { e.last_range = 3; }), list,
       log_at + std::to_string(c.worklog_bytes) + " bytes it ends with the block of range 4, not of range 3 as recorded"},
      {"last_range raised", edited([](Checkpoint& e) { e.last_range = 5; }), list,
       log_at + std::to_string(c.worklog_bytes) + " bytes it ends with the block of range 4, not of range 5 as recorded"},
      {"worklog_bytes one short", edited([](Checkpoint& e) { e.worklog_bytes -= 1; }), list,
       log_at + std::to_string(c.worklog_bytes - 1) + no_block},
      {"worklog_bytes past the block", edited([](Checkpoint& e) { e.worklog_bytes += 6; }), list,
       log_at + std::to_string(c.worklog_bytes + 6) + no_block},
      {"worklog_bytes of the block before", edited([&](Checkpoint& e) { e.worklog_bytes = block3.worklog; }), list,
       log_at + std::to_string(block3.worklog) + " bytes it ends with the block of range 3, not of range 4 as recorded"},
      {"cycles_file_bytes inside a line", edited([](Checkpoint& e) { e.cycles_bytes -= 1; }), list,
       disagree + "the cycles file output_korvat_3-5.txt: at the recorded " + std::to_string(c.cycles_bytes - 1) +
           " bytes it ends inside a line"},
      {"cycles_file_bytes of the block before", edited([&](Checkpoint& e) { e.cycles_bytes = block3.cycles; }), list,
       disagree + "the cycles file output_korvat_3-5.txt: its recorded " + std::to_string(block3.cycles) +
           " bytes hold 1 cycle reports, not the 2 recorded"},
      {"cycles_found raised", edited([](Checkpoint& e) { e.cycles_found = 3; }), list,
       disagree + "the cycles file output_korvat_3-5.txt: its recorded " + std::to_string(c.cycles_bytes) +
           " bytes hold 2 cycle reports, not the 3 recorded"},
      {"cycles_found lowered", edited([](Checkpoint& e) { e.cycles_found = 1; }), list,
       disagree + "the cycles file output_korvat_3-5.txt: its recorded " + std::to_string(c.cycles_bytes) +
           " bytes hold 2 cycle reports, not the 1 recorded"},
      {"a value of the current format edited", [&] {
         std::string text = checkpoint_text(c);
         // The text is changed after its checksum was computed, unlike in edited_now, so reading
         // stops at the checksum line and the files are not consulted. Both strings have 12
         // characters.
         text.replace(text.find("last_range 4"), 12, "last_range 3");
         write_file(checkpoint_name, text);
       }, list, "valdrin: the checkpoint checkpoint_korvat_3-5.txt is damaged (line 12: the checksum does not match the "
                "lines before it); the run cannot be resumed"},
      {"checkpoint of other ranges", [&] {
         Checkpoint other = c;
         // checkpoint_text gives this one a valid checksum, so the ranges inside it, which
         // disagree with the file's name, are what gets it refused.
         other.num2 = 6;
         write_file(checkpoint_name, checkpoint_text(other));
       }, list, "valdrin: cannot resume: the checkpoint checkpoint_korvat_3-5.txt is for ranges 3 to 6, not 3 to 5"},
  };
  for (const Case& k : cases) {
    // Every row starts from the same five files. remove_all also clears the directory that one row
    // leaves under this name, which would block the write.
    std::filesystem::remove_all(cycles_name);
    write_file(cycles_name, cycles);
    write_file(worklog_name, worklog);
    write_file(digest_name, digests);
    write_file(checkpoint_name, checkpoint_text(c));
    k.damage();
    // Taken after the damage, so a difference can come only from resume itself.
    const auto before = all_files();
    Checkpoint back;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(files.resume(15, 3, 5, k.list, back)) << k.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), k.message + "\n") << k.what;
    EXPECT_EQ(all_files(), before) << k.what;
  }
}

TEST(ResumeMessage, SaysWhereTheRunContinues) {
  Checkpoint c;
  c.num1 = 3;
  c.num2 = 5;
  EXPECT_EQ(resume_message(c), "Resuming the search of ranges 3 to 5: no range was complete, so it starts again at range 3");
  // last_range counts only once range_done is set. With 4 recorded, range 5 remains; when
  // last_range reaches num2 nothing is left to search and the message announces the closing lines.
  c.range_done = true;
  c.last_range = 4;
  c.cycles_found = 2;
  EXPECT_EQ(resume_message(c), "Resuming the search of ranges 3 to 5 after range 4 (2 cycles found so far)");
  c.last_range = 5;
  EXPECT_EQ(resume_message(c), "Resuming the search of ranges 3 to 5: all ranges are done (2 cycles found); writing the closing lines");
}

}  // namespace
