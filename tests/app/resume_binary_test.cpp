// The real binary stopped and resumed on cheap ranges: every refused resume (missing checkpoint,
// another span, files shorter than recorded, a damaged checkpoint, another iq list) with its
// message, exit status 2 and every file as it was; SIGINT and SIGTERM with their exit status and
// files that end at the checkpoint; a write that fails on a full file; and each resumed run's
// files equal to an uninterrupted run's (timing and date texts masked).
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "resume_support.hpp"

namespace {

const std::string opened = "Opening all even iqs...\nValues of iqs are opened. There are 3 of them in total\n";

// An uninterrupted run of ranges 1 to 3 in a fresh directory, kept for the error cases.
struct FinishedRun {
  RunDir run;
  SpanFiles files{run.dir.path, "1", "3"};
  Reference ref;
  std::map<std::string, std::string> saved;
  FinishedRun() {
    const ProcessResult r = run.run({"--threads", "2", "1", "3"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ref = reference_of(files);
    saved = directory_files(run.dir.path);
  }
  // Puts every file back as the run left it.
  void restore() const {
    for (const auto& e : std::filesystem::directory_iterator(run.dir.path)) std::filesystem::remove_all(e.path());
    for (const auto& [name, content] : saved) write_file(run.dir.path / name, content);
  }
};

struct RefusedResume {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const SpanFiles&)> damage;
  std::string error;  // the whole message; "..." at the end: its start
};

TEST(ResumeRefused, EachReasonWithItsMessageAndNothingChanged) {
  FinishedRun finished;
  const Checkpoint c = checkpoint_of(finished.files);
  const RefusedResume cases[] = {
      {"no checkpoint", {"--resume", "1", "3"}, [](const SpanFiles& f) { std::filesystem::remove(f.checkpoint()); },
       "valdrin: cannot resume: there is no checkpoint checkpoint_korvat_1-3.txt (no run of these ranges was started here)"},
      {"another span", {"--resume", "1", "4"}, [](const SpanFiles&) {},
       "valdrin: cannot resume: there is no checkpoint checkpoint_korvat_1-4.txt (checkpoints here: checkpoint_korvat_1-3.txt)"},
      {"checkpoint of another num1", {"--resume", "1", "3"},
       [&c](const SpanFiles& f) {
         Checkpoint other = c;
         other.num1 = 2;
         write_file(f.checkpoint(), checkpoint_text(other));
       },
       "valdrin: cannot resume: the checkpoint checkpoint_korvat_1-3.txt is for ranges 2 to 3, not 1 to 3"},
      {"work log shorter", {"--resume", "1", "3"},
       [&c](const SpanFiles& f) { std::filesystem::resize_file(f.worklog(), c.worklog_bytes - 1); },
       "valdrin: cannot resume: the work log workdone_korvat_1-3.txt holds " + std::to_string(c.worklog_bytes - 1) +
           " bytes, fewer than the " + std::to_string(c.worklog_bytes) +
           " that the checkpoint checkpoint_korvat_1-3.txt records"},
      {"cycles file missing", {"--resume", "1", "3"}, [](const SpanFiles& f) { std::filesystem::remove(f.cycles()); },
       "valdrin: cannot resume: the cycles file output_korvat_1-3.txt: No such file or directory"},
      {"damaged checkpoint", {"--resume", "1", "3"},
       [](const SpanFiles& f) {
         std::string text = read_file(f.checkpoint());
         text.replace(text.find("worklog_bytes"), 3, "wrk");
         write_file(f.checkpoint(), text);
       },
       "valdrin: the checkpoint checkpoint_korvat_1-3.txt is damaged (line 6: \"worklog_bytes ...\" expected); the run "
       "cannot be resumed"},
      {"checkpoint cut short", {"--resume", "1", "3"},
       [](const SpanFiles& f) { std::filesystem::resize_file(f.checkpoint(), 40); },
       "valdrin: the checkpoint checkpoint_korvat_1-3.txt is damaged (line 4: the line is not complete); the run cannot "
       "be resumed"},
      {"another iq list", {"--resume", "1", "3"},
       [](const SpanFiles& f) {
         std::string list = read_file(f.dir / "iqs_selk.txt");
         list.erase(list.find("50 93\n"), 6);
         write_file(f.dir / "iqs_selk.txt", list);
       },
       "valdrin: cannot resume: the checkpoint checkpoint_korvat_1-3.txt was written with an iq list of 3 entries ..."},
  };
  for (const RefusedResume& k : cases) {
    SCOPED_TRACE(k.what);
    finished.restore();
    k.damage(finished.files);
    const auto before = directory_files(finished.run.dir.path);
    const ProcessResult r = finished.run.run(k.args);
    EXPECT_EQ(r.exit_code, 2);
    if (k.error.size() > 3 && k.error.substr(k.error.size() - 3) == "...") {
      EXPECT_EQ(r.err.substr(0, k.error.size() - 3), k.error.substr(0, k.error.size() - 3)) << r.err;
    } else {
      EXPECT_EQ(r.err, k.error + "\n");
    }
    const bool list_changed = std::string(k.what) == "another iq list";
    EXPECT_EQ(r.out, list_changed ? "Opening all even iqs...\nValues of iqs are opened. There are 2 of them in total\n" : opened);
    EXPECT_EQ(directory_files(finished.run.dir.path), before);
  }
}

// A run that was interrupted after its last block, or even after its closing lines, resumes by
// writing the closing lines again; lines past the recorded lengths are cut off first.
TEST(ResumeFinished, RewritesTheClosingLinesGivingTheSameFiles) {
  FinishedRun finished;
  for (const bool closing_kept : {true, false}) {
    SCOPED_TRACE(closing_kept ? "closing lines there" : "closing lines replaced by a cut line");
    finished.restore();
    std::string log = read_file(finished.files.worklog());
    if (!closing_kept) log.resize(checkpoint_of(finished.files).worklog_bytes);
    write_file(finished.files.worklog(), log + "22/12/2026, 06.3");
    write_file(finished.files.cycles(), read_file(finished.files.cycles()) + "New cycle fo");
    const ProcessResult r = finished.run.run({"--resume", "1", "3"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, opened +
                         "Resuming the search of ranges 1 to 3: all ranges are done (0 cycles found); writing the "
                         "closing lines\n"
                         "Precalculating sums of divisors for small n...\n"
                         "Done. Maximal precomputed element is 727002559\n"
                         "Start the main search...\n"
                         "all range is done\nfound 0 cycles.\n");
    expect_same_files(finished.files, finished.ref);
    EXPECT_TRUE(checkpoint_of(finished.files).finished);
  }
}

// Without --resume a run replaces the earlier files and the checkpoint they had.
TEST(ResumeFinished, RunWithoutResumeReplacesFilesAndCheckpoint) {
  FinishedRun finished;
  Checkpoint stale = checkpoint_of(finished.files);
  stale.worklog_bytes += 1000;
  write_file(finished.files.checkpoint(), checkpoint_text(stale));
  write_file(finished.files.worklog(), std::string(5000, 'y'));
  const ProcessResult r = finished.run.run({"1", "3"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  expect_same_files(finished.files, finished.ref);
  const Checkpoint c = checkpoint_of(finished.files);
  EXPECT_TRUE(c.finished);
  EXPECT_EQ(c.worklog_bytes + std::string("all range is done\nfound 0 cycles.\n").size(),
            read_file(finished.files.worklog()).size());
}

// A cheap span: ranges of about 20 ms, long enough for a signal to land in the middle.
const char* const cheap_first = "1";
const char* const cheap_last = "120";

struct StopCase {
  const char* what;
  std::string threads;
  std::vector<int> signals;
  int status;
  const char* name;  // of the first signal
};

TEST(StopSignals, ExitStatusFilesAtTheCheckpointAndResume) {
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "4", cheap_first, cheap_last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, cheap_first, cheap_last));
  const StopCase cases[] = {
      {"SIGINT, lines written through", "1", {SIGINT}, 130, "SIGINT"},
      {"SIGTERM, blocks collected", "3", {SIGTERM}, 143, "SIGTERM"},
      {"SIGHUP, a closed terminal", "2", {SIGHUP}, 129, "SIGHUP"},
      {"SIGINT twice", "2", {SIGINT, SIGINT}, 130, "SIGINT"},
      {"SIGHUP twice", "1", {SIGHUP, SIGHUP}, 129, "SIGHUP"},
  };
  for (const StopCase& k : cases) {
    SCOPED_TRACE(k.what);
    RunDir run;
    const SpanFiles files(run.dir.path, cheap_first, cheap_last);
    Child child = run.start({"--threads", k.threads, cheap_first, cheap_last});
    ASSERT_TRUE(wait_for(child, [&] { return count_of(read_file(files.worklog()), "Range took") >= 2; }));
    for (int sig : k.signals) signal_child(child, sig);
    const ProcessResult r = wait_child(child);
    ASSERT_EQ(r.exit_code, k.status) << r.err;
    if (k.signals.size() == 1) {
      const Checkpoint c = checkpoint_of(files);
      EXPECT_EQ(r.err, std::string("valdrin: stopped by ") + k.name +
                           "; the files hold the ranges up to " + std::to_string(c.last_range) +
                           "; valdrin --resume 1 120 continues the search\n");
      expect_stopped_at_checkpoint(files, ref, 1);
    }
    const ProcessResult resumed = run.run({"--resume", "--threads", "2", cheap_first, cheap_last});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("Resuming the search of ranges 1 to 120"), std::string::npos) << resumed.out;
    EXPECT_EQ(resumed.out.substr(resumed.out.size() - 16), "found 0 cycles.\n");
    expect_same_files(files, ref);
  }
}

// A stop that comes while the run still builds its tables, from the moment its files are there:
// the same line, the files at the checkpoint (no range, or the few done), and the resume completes
// them. The moments are the checkpoint's appearance and a little after it.
TEST(StopSignals, AStopRightAfterTheFilesAppearSaysHowToContinue) {
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "2", cheap_first, cheap_last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, cheap_first, cheap_last));
  struct EarlyStop {
    int sig;
    int status;
    const char* name;
    int after_ms;
  };
  const EarlyStop cases[] = {
      {SIGINT, 130, "SIGINT", 0}, {SIGTERM, 143, "SIGTERM", 0}, {SIGHUP, 129, "SIGHUP", 0},
      {SIGINT, 130, "SIGINT", 5}, {SIGTERM, 143, "SIGTERM", 30},
  };
  for (const EarlyStop& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.after_ms) + " ms after the checkpoint appeared");
    RunDir run;
    const SpanFiles files(run.dir.path, cheap_first, cheap_last);
    Child child = run.start({"--threads", "2", "--quiet", cheap_first, cheap_last});
    ASSERT_TRUE(wait_for(child, [&] { return std::filesystem::exists(files.checkpoint()); }));
    if (k.after_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(k.after_ms));
    signal_child(child, k.sig);
    const ProcessResult r = wait_child(child);
    ASSERT_EQ(r.exit_code, k.status) << r.err;
    const Checkpoint c = checkpoint_of(files);
    const std::string done = c.range_done ? "the ranges up to " + std::to_string(c.last_range) : "no complete range";
    EXPECT_EQ(r.err, std::string("valdrin: stopped by ") + k.name + "; the files hold " + done +
                         "; valdrin --resume 1 120 continues the search\n");
    expect_stopped_at_checkpoint(files, ref, 1);
    const ProcessResult resumed = run.run({"--resume", "--threads", "2", cheap_first, cheap_last});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
    expect_same_files(files, ref);
  }
}

// A file size limit makes the writes of the digest file (the first of the files to reach it)
// fail part-way: the run stops with the message, status 1 and the files cut back to the
// checkpoint, and a resume without the limit completes it.
TEST(WriteFailure, FullFileStopsAtTheCheckpointAndTheRunResumes) {
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "4", cheap_first, cheap_last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, cheap_first, cheap_last));
  ASSERT_GT(ref.worklog.size(), 4096u);
  RunDir run;
  const SpanFiles files(run.dir.path, cheap_first, cheap_last);
  // bash counts ulimit -f in units of 1024 bytes.
  const ProcessResult r = run_process({"/bin/bash", "-c", "ulimit -f 2 && exec \"$@\"", "bash", VALDRIN_BINARY, "--threads",
                                       "2", cheap_first, cheap_last},
                                      run.dir.path);
  EXPECT_EQ(r.exit_code, 1);
  const Checkpoint c = checkpoint_of(files);
  ASSERT_TRUE(c.range_done);
  EXPECT_EQ(r.err, "valdrin: cannot write to the digest file digest_korvat_1-120.txt: File too large; the checkpoint "
                   "checkpoint_korvat_1-120.txt is left at the last complete block, so --resume continues after range " +
                       std::to_string(c.last_range) + "\n");
  expect_stopped_at_checkpoint(files, ref, 1);
  const ProcessResult resumed = run.run({"--resume", cheap_first, cheap_last});
  EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
  expect_same_files(files, ref);
}

// A run started with SIGHUP ignored, as nohup starts it, goes on after a hang-up; SIGTERM still
// stops it.
TEST(StopSignals, HangupIgnoredFromTheStartStaysIgnored) {
  RunDir run;
  const SpanFiles files(run.dir.path, cheap_first, cheap_last);
  ChildStart nohup;
  nohup.hangup_ignored = true;
  Child child = run.start({"--threads", "1", cheap_first, cheap_last}, nohup);
  ASSERT_TRUE(wait_for(child, [&] { return count_of(read_file(files.worklog()), "Range took") >= 2; }));
  signal_child(child, SIGHUP);
  const size_t at_hangup = count_of(read_file(files.worklog()), "Range took");
  ASSERT_TRUE(wait_for(child, [&] { return count_of(read_file(files.worklog()), "Range took") >= at_hangup + 3; }));
  signal_child(child, SIGTERM);
  const ProcessResult r = wait_child(child);
  EXPECT_EQ(r.exit_code, 143) << r.err;
  EXPECT_EQ(r.err.rfind("valdrin: stopped by SIGTERM; ", 0), 0u) << r.err;
}

// A checkpoint of the first format, which a run in progress has when valdrin is replaced by this
// one: with an edited last range it is refused by the work log it describes; as written, it
// resumes to the files of an uninterrupted run, and the next checkpoint has the current format.
TEST(ResumeFirstFormat, CheckedAgainstTheFilesThenContinued) {
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "4", cheap_first, cheap_last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, cheap_first, cheap_last));
  RunDir run;
  const SpanFiles files(run.dir.path, cheap_first, cheap_last);
  ASSERT_EQ(run_stopped_after(run, files, {"--threads", "2", cheap_first, cheap_last}, 3).exit_code, 143);
  const Checkpoint stopped = checkpoint_of(files);
  ASSERT_TRUE(stopped.range_done);
  ASSERT_LT(stopped.last_range + 7, 120u);

  Checkpoint raised = stopped;
  raised.last_range += 7;
  write_file(files.checkpoint(), checkpoint_text(raised, 1));
  const auto before = directory_files(run.dir.path);
  const ProcessResult refused = run.run({"--resume", cheap_first, cheap_last});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "valdrin: cannot resume: the checkpoint checkpoint_korvat_1-120.txt does not match the work "
                         "log workdone_korvat_1-120.txt: at the recorded " + std::to_string(stopped.worklog_bytes) +
                             " bytes it ends with the block of range " + std::to_string(stopped.last_range) +
                             ", not of range " + std::to_string(raised.last_range) + " as recorded\n");
  EXPECT_EQ(directory_files(run.dir.path), before);

  write_file(files.checkpoint(), checkpoint_text(stopped, 1));
  const ProcessResult resumed = run.run({"--resume", "--threads", "3", cheap_first, cheap_last});
  EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
  // The first format is that of a run begun before digests: its digest file starts at the first
  // range searched after the resume.
  const size_t digests_from = ref.digest.find("range " + std::to_string(stopped.last_range + 1) + " ");
  ASSERT_NE(digests_from, std::string::npos);
  expect_same_files(files, {ref.cycles, ref.worklog, ref.digest.substr(digests_from)});
  EXPECT_EQ(read_file(files.checkpoint()).rfind("valdrin checkpoint " + std::to_string(checkpoint_format) + "\n", 0), 0u);
}

// Each line of a digest file cut back to the first format: the core fields up to the checksum.
std::string first_format_digests(const std::string& text) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    const size_t checksum = line.find(" checksum ");
    out += line.substr(0, checksum + 10 + 16) + "\n";
    start = end + 1;
  }
  return out;
}

// A digest file of the first format (written before any named field existed) resumes: the run
// reads its last line by the checkpoint, goes on after it, and leaves its lines as they were.
TEST(ResumeFirstDigestFormat, ContinuesAfterTheOldLines) {
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "4", cheap_first, cheap_last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, cheap_first, cheap_last));
  RunDir run;
  const SpanFiles files(run.dir.path, cheap_first, cheap_last);
  ASSERT_EQ(run_stopped_after(run, files, {"--threads", "2", cheap_first, cheap_last}, 3).exit_code, 143);
  Checkpoint c = checkpoint_of(files);
  ASSERT_TRUE(c.range_done);
  const std::string written = read_file(files.digest());
  const std::string old = first_format_digests(written);
  write_file(files.digest(), old);
  c.digest_bytes = old.size();
  write_file(files.checkpoint(), checkpoint_text(c));
  const ProcessResult resumed = run.run({"--resume", "--threads", "3", cheap_first, cheap_last});
  EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
  expect_same_files(files, {ref.cycles, ref.worklog, old + ref.digest.substr(written.size())});
}

// One run per span and directory: while a run holds its span, a second run of it, new or
// resumed, is refused at once naming the holder, and touches nothing; another span runs beside
// it. The lock goes with the process, however it ends.
TEST(SpanLock, ASecondRunOfTheSpanIsRefusedNamingTheFirst) {
  RunDir run;
  const SpanFiles files(run.dir.path, "1", "3000");  // stopped long before its end
  const std::filesystem::path lock = run.dir.path / "lock_korvat_1-3000.txt";
  const auto blocks = [&] { return count_of(read_file(files.worklog()), "Range took"); };
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  Child first = run.start({"--threads", "1", "1", "3000"});
  ASSERT_TRUE(wait_for(first, [&] { return blocks() >= 1; }));
  EXPECT_EQ(read_file(lock), "host " + std::string(host) + "\npid " + std::to_string(first.pid) + "\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"1", "3000"},
                                               {"--resume", "--threads", "2", "1", "3000"},
                                               {"0001", "3000.5"}}) {
    const ProcessResult r = run.run(args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, "valdrin: ranges 1 to 3000 are being searched in this directory by process " +
                         std::to_string(first.pid) + " on host " + host +
                         " (it holds lock_korvat_1-3000.txt); a second run of them here would spoil the files of the first\n");
  }
  const ProcessResult other = run.run({"--threads", "2", "1", "2"});
  EXPECT_EQ(other.exit_code, 0) << other.err;
  EXPECT_FALSE(std::filesystem::exists(run.dir.path / "lock_korvat_1-2.txt"));
  signal_child(first, SIGKILL);
  ASSERT_EQ(wait_child(first).exit_code, 128 + SIGKILL);
  EXPECT_TRUE(std::filesystem::exists(lock));  // left behind, but no longer locked
  // A resume takes the lock over, and removes the file when it stops.
  const size_t before = blocks();
  Child resumed = run.start({"--resume", "--threads", "2", "1", "3000"});
  ASSERT_TRUE(wait_for(resumed, [&] { return blocks() >= before + 2; }));
  EXPECT_EQ(read_file(lock), "host " + std::string(host) + "\npid " + std::to_string(resumed.pid) + "\n");
  signal_child(resumed, SIGTERM);
  EXPECT_EQ(wait_child(resumed).exit_code, 143);
  EXPECT_FALSE(std::filesystem::exists(lock));
}

struct StartCase {
  const char* what;
  ChildStart how;
  std::vector<std::string> args;
};

// Descriptors 0, 1 or 2 closed at the start, or a console pipe nobody reads: the console lines
// are lost, never written into a file, and the run goes on to the same files and exit status.
TEST(ConsoleGone, ClosedDescriptorsAndABrokenPipeLeaveTheFilesAlone) {
  FinishedRun finished;
  const auto with = [](std::initializer_list<int> closed, bool broken_pipe = false) {
    ChildStart how;
    for (int fd : closed) how.closed[fd] = true;
    how.output_to_broken_pipe = broken_pipe;
    return how;
  };
  const StartCase cases[] = {
      {"standard output closed", with({1}), {"1", "3"}},
      {"standard input closed", with({0}), {"1", "3"}},
      {"standard error closed, with the status line", with({2}), {"--progress", "1", "3"}},
      {"all three closed", with({0, 1, 2}), {"--progress", "--threads", "1", "1", "3"}},
      {"console pipe without a reader", with({}, true), {"--threads", "2", "1", "3"}},
  };
  for (const StartCase& k : cases) {
    SCOPED_TRACE(k.what);
    RunDir run;
    Child child = run.start(k.args, k.how);
    const ProcessResult r = wait_child(child);
    EXPECT_EQ(r.exit_code, 0);
    expect_same_files(SpanFiles(run.dir.path, "1", "3"), finished.ref);
    std::set<std::string> names;
    for (const auto& [name, content] : directory_files(run.dir.path)) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"iqs_selk.txt", "output_korvat_1-3.txt", "workdone_korvat_1-3.txt",
                                            "digest_korvat_1-3.txt", "checkpoint_korvat_1-3.txt"}));
    if (k.how.closed[1] || k.how.output_to_broken_pipe) {
      EXPECT_EQ(r.out, "");
    }
    if (k.how.closed[2]) {
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
