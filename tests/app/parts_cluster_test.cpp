// Ranges searched in parts by the processes of an MPI job (mpirun with three processes, two
// threads each): the 8-digit class, whose range 0 holds most of its work, and one heavy 15-digit
// range with a cut list; console and files the same as one process's on one thread (dates and
// seconds masked, progress lines kept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parts_support.hpp"

namespace {

// mpirun with three processes, or why it cannot run here (as root it needs the variables that
// allow it, which CI exports).
std::vector<std::string> launcher(std::string& skip) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> argv = {"/usr/bin/env", "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
                                   MPIEXEC_BINARY, "--oversubscribe", "-n", "3"};
  const char* ci = std::getenv("CI");
  if (geteuid() == 0 && std::getenv("OMPI_ALLOW_RUN_AS_ROOT") == nullptr) {
    if (ci != nullptr && std::string(ci) == "true") {
      argv.emplace_back("--allow-run-as-root");
    } else {
      skip = "mpirun does not run as root here (set OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1)";
    }
  }
  return argv;
}

TEST(PartsCluster, SameConsoleAndFilesAsOneThread) {
  std::string skip;
  const std::vector<std::string> mpirun = launcher(skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  struct Span {
    int32_t digits;
    const char* first;
    const char* last;
    std::string list;
  };
  const Span spans[] = {{8, "0", "8", class_list_text(8)}, {15, "9751890", "9751890", class_list_text(7, 64)}};
  for (const Span& s : spans) {
    SCOPED_TRACE(std::to_string(s.digits) + " digits");
    ClassRun one(s.digits, s.first, s.last, s.list);
    const ProcessResult single = one.run({"--threads", "1"});
    ASSERT_EQ(single.exit_code, 0) << single.err;
    ClassRun cluster(s.digits, s.first, s.last, s.list);
    std::vector<std::string> argv = mpirun;
    const std::vector<std::string> valdrin = cluster.argv({"--threads", "2"});
    argv.insert(argv.end(), valdrin.begin(), valdrin.end());
    const ProcessResult r = run_process(argv, cluster.dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_same_texts(texts_of(cluster, r.out), texts_of(one, single.out));
  }
}

}  // namespace
