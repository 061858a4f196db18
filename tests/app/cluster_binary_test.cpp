// The cluster path under mpirun with three processes (built with VALDRIN_MPI): console, files
// and checkpoint the same as one process's on a span with a cycle (timing and date texts
// masked, and the checkpoint with them); a run begun by one process resumed by the cluster; a refused resume reported once,
// by process 0, with every file as it was; a span another run holds refused once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "resume_support.hpp"

namespace {

const char* const first = "9751889";
const char* const last = "9751892";

// mpirun with three processes on this machine, or why it cannot run here. mpirun refuses to run
// as root unless allowed; that is allowed only where it already is (CI exports the variables) or
// under CI=true.
struct Launcher {
  std::vector<std::string> argv;
  std::string skip;
};

Launcher launcher() {
  Launcher l;
  // Open MPI leaves memory allocated at exit, which the leak checker of a sanitizer build would
  // report; the processes of the job run without it (the other checks stay on).
  const char* asan = std::getenv("ASAN_OPTIONS");
  l.argv = {"/usr/bin/env", "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
            MPIEXEC_BINARY, "--oversubscribe", "-n", "3"};
  const char* allowed = std::getenv("OMPI_ALLOW_RUN_AS_ROOT");
  const char* ci = std::getenv("CI");
  if (geteuid() == 0 && allowed == nullptr) {
    if (ci != nullptr && std::string(ci) == "true") {
      l.argv.push_back("--allow-run-as-root");
    } else {
      l.skip = "mpirun does not run as root here (set OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1)";
    }
  }
  return l;
}

ProcessResult run_cluster(const RunDir& run, const std::vector<std::string>& args) {
  std::vector<std::string> argv = launcher().argv;
  argv.push_back(VALDRIN_BINARY);
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, run.dir.path);
}

TEST(ClusterRun, SameConsoleFilesAndCheckpointAsOneProcess) {
  if (const Launcher l = launcher(); !l.skip.empty()) GTEST_SKIP() << l.skip;
  RunDir one;
  const ProcessResult single = one.run({"--threads", "4", first, last});
  ASSERT_EQ(single.exit_code, 0) << single.err;
  const SpanFiles one_files(one.dir.path, first, last);

  RunDir cluster;
  const ProcessResult r = run_cluster(cluster, {"--threads", "2", "--quiet", first, last});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(masked(r.out), masked(single.out));
  const SpanFiles files(cluster.dir.path, first, last);
  expect_same_files(files, reference_of(one_files));
  // The checkpoints differ only in the work log's length, which holds the seconds of each range.
  Checkpoint c = checkpoint_of(files);
  const Checkpoint one_c = checkpoint_of(one_files);
  EXPECT_EQ(c.worklog_bytes + 34, read_file(files.worklog()).size());  // then "all range is done", "found 1 cycles."
  c.worklog_bytes = one_c.worklog_bytes;
  EXPECT_EQ(checkpoint_text(c), checkpoint_text(one_c));
  EXPECT_EQ(read_file(files.cycles()), "New cycle found!!\n624121010473024\n634027693178816\n");
  EXPECT_FALSE(std::filesystem::exists(cluster.dir.path / "lock_korvat_9751889-9751892.txt"));
}

TEST(ClusterRun, ResumesARunBegunByOneProcess) {
  if (const Launcher l = launcher(); !l.skip.empty()) GTEST_SKIP() << l.skip;
  RunDir whole;
  ASSERT_EQ(whole.run({"--threads", "4", first, last}).exit_code, 0);
  const Reference ref = reference_of(SpanFiles(whole.dir.path, first, last));

  RunDir run;
  const SpanFiles files(run.dir.path, first, last);
  ASSERT_EQ(run_stopped_after(run, files, {"--threads", "1", first, last}, 1).exit_code, 143);
  const ProcessResult r = run_cluster(run, {"--resume", "--threads", "1", first, last});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Resuming the search of ranges 9751889 to 9751892 after range"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 16), "found 1 cycles.\n");
  expect_same_files(files, ref);
}

TEST(ClusterRun, RefusedResumeReportedOnceAndNothingChanged) {
  if (const Launcher l = launcher(); !l.skip.empty()) GTEST_SKIP() << l.skip;
  RunDir run;
  write_file(run.dir.path / "output_korvat_3-4.txt", "earlier\n");
  const auto before = directory_files(run.dir.path);
  const ProcessResult r = run_cluster(run, {"--resume", "3", "4"});
  EXPECT_EQ(r.exit_code, 2);
  const std::string message =
      "valdrin: cannot resume: there is no checkpoint checkpoint_korvat_3-4.txt (no run of these ranges was started here)\n";
  EXPECT_EQ(count_of(r.err, message), 1u) << r.err;
  EXPECT_EQ(r.out, "Opening all even iqs...\nValues of iqs are opened. There are 3 of them in total\n");
  EXPECT_EQ(directory_files(run.dir.path), before);
}

// Process 0 takes the span's lock for the job: a span another run holds is refused once, before
// any process loads its list, and the other processes end with it.
TEST(ClusterRun, ASpanHeldByAnotherRunIsRefusedOnce) {
  if (const Launcher l = launcher(); !l.skip.empty()) GTEST_SKIP() << l.skip;
  RunDir run;
  const SpanFiles files(run.dir.path, "1", "3000");  // stopped long before its end
  Child holder = run.start({"--threads", "1", "1", "3000"});
  ASSERT_TRUE(wait_for(holder, [&] { return count_of(read_file(files.worklog()), "Range took") >= 1; }));
  const ProcessResult r = run_cluster(run, {"--resume", "1", "3000"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(count_of(r.err, "valdrin: ranges 1 to 3000 are being searched in this directory by process " +
                                std::to_string(holder.pid) + " on host "),
            1u)
      << r.err;
  EXPECT_EQ(r.out, "");
  signal_child(holder, SIGTERM);
  EXPECT_EQ(wait_child(holder).exit_code, 143);
}

}  // namespace
