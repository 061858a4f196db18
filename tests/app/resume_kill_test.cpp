// Runs killed with SIGKILL at several points of a span with a cycle, then resumed: before the
// first range ends, in the middle of the span, just after a block is written (its checkpoint
// perhaps not yet), and just after the checkpoint records it. Each resumed run's files equal an
// uninterrupted run's (timing and date texts masked): no cycle lost or written twice, no partial
// line, and the closing count covers the whole run.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "resume_support.hpp"

namespace {

const char* const first = "9751889";
const char* const last = "9751892";
const std::string pair_lines = "New cycle found!!\n624121010473024\n634027693178816\n";

struct KillPoint {
  const char* what;
  std::string threads;  // of the killed run
  std::function<bool(const SpanFiles&)> reached;
  std::string resume_threads;
};

size_t blocks_in_log(const SpanFiles& f) { return count_of(read_file(f.worklog()), "Range took"); }

TEST(ResumeAfterKill, SameFilesAsAnUninterruptedRun) {
  RunDir whole;
  const ProcessResult w = whole.run({"--threads", "4", first, last});
  ASSERT_EQ(w.exit_code, 0) << w.err;
  const Reference ref = reference_of(SpanFiles(whole.dir.path, first, last));
  ASSERT_EQ(ref.cycles, pair_lines);

  const KillPoint points[] = {
      {"before the first range ends", "1",
       [](const SpanFiles& f) { return count_of(read_file(f.worklog()), "Doing range 9751889*10e6...") == 1; }, "2"},
      {"in the middle of the span", "1",
       [](const SpanFiles& f) { return count_of(read_file(f.worklog()), "Doing range 9751891*10e6...") == 1; }, "4"},
      {"just after the cycle's block is written", "2", [](const SpanFiles& f) { return blocks_in_log(f) >= 2; }, "1"},
      {"just after the checkpoint records the cycle's block", "2",
       [](const SpanFiles& f) {
         const std::string c = read_file(f.checkpoint());
         return c.find("\nlast_range 9751890\n") != std::string::npos || c.find("\nlast_range 9751891\n") != std::string::npos;
       },
       "3"},
  };
  for (const KillPoint& p : points) {
    SCOPED_TRACE(p.what);
    RunDir run;
    const SpanFiles files(run.dir.path, first, last);
    Child child = run.start({"--threads", p.threads, first, last});
    ASSERT_TRUE(wait_for(child, [&] { return p.reached(files); }));
    signal_child(child, SIGKILL);
    ASSERT_EQ(wait_child(child).exit_code, 128 + SIGKILL);
    const ProcessResult resumed = run.run({"--resume", "--threads", p.resume_threads, first, last});
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_EQ(resumed.out.substr(resumed.out.size() - 34), "all range is done\nfound 1 cycles.\n");
    expect_same_files(files, ref);
    // A second resume of the finished run changes nothing.
    const ProcessResult again = run.run({"--resume", first, last});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    expect_same_files(files, ref);
  }
}

}  // namespace
