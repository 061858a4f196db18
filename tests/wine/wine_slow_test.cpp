// The long checks of the Windows programs under Wine, run by hand: the full 15-digit list made by
// valdrin-iqlist.exe byte-identical to Linux's and range 9751890 searched with it; the whole
// 8-digit class killed while range 0 runs and after it, resumed to the files of Linux.
#include "wine_support.hpp"

namespace {

TEST(WineSlow, FullListMadeUnderWineAndRange9751890AsOnLinux) {
  TempDir lin, win;
  for (const auto& [b, dir] : {std::pair{Build::linux, &lin}, std::pair{Build::windows, &win}}) {
    const ProcessResult list = run_process(iqlist(b, {}), dir->path);
    ASSERT_EQ(list.exit_code, 0) << list.err;
  }
  EXPECT_TRUE(read_file(win.path / "iqs_selk.txt") == read_file(lin.path / "iqs_selk.txt"))
      << "the 15-digit lists differ";
  for (const auto& [b, dir] : {std::pair{Build::linux, &lin}, std::pair{Build::windows, &win}}) {
    const ProcessResult run = run_process(valdrin(b, {"9751890"}), dir->path);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  const RunFiles lf = files_of({lin.path, "9751890-9751890"}), wf = files_of({win.path, "9751890-9751890"});
  expect_same(wf, lf, "range 9751890");
  EXPECT_EQ(count_of(wf.cycles, "New cycle found!!"), 1u);
  const ProcessResult cmp = run_process(
      digest_tool(Build::linux, {"compare", (lin.path / "digest_korvat_9751890-9751890.txt").string(),
                                 (win.path / "digest_korvat_9751890-9751890.txt").string()}),
      win.path);
  EXPECT_EQ(cmp.exit_code, 0) << cmp.out << cmp.err;
}

TEST(WineSlow, EightDigitClassKilledWhileRangeZeroRunsAndAfterItResumes) {
  const RunFiles reference = linux_reference(8, "0", "8");
  for (const size_t blocks : {size_t{0}, size_t{1}, size_t{4}, size_t{8}}) {
    SCOPED_TRACE("killed after " + std::to_string(blocks) + " blocks");
    const SpanRun run(8, "0", "8");
    Child c = run.start_and_wait(Build::windows, blocks);
    signal_child(c, SIGKILL);
    wait_child(c);
    const ProcessResult resumed = run.resume(Build::windows);
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    expect_same(files_of(run.span), reference, "8-digit class resumed after a kill");
  }
}

}  // namespace
