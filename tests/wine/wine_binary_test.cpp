// The Windows programs under Wine beside the Linux build: the same lists, cycles files, digests,
// checkpoints and (dates and seconds masked) work logs; a folder with non-ASCII characters and a
// list with CRLF line ends; Ctrl+C (Wine turns SIGINT into CTRL_C_EVENT) and killing the Wine
// process at several moments, each resumed to the same files; a run begun on Linux resumed under
// Wine and the other way round; a second run of a span refused; no free of freed memory when the
// threads of a run end.
#include "wine_support.hpp"

namespace {

TEST(WineRun, SixDigitClassGivesTheFilesOfLinux) {
  TempDir lin, win;
  for (const auto& [b, dir] : {std::pair{Build::linux, &lin}, std::pair{Build::windows, &win}}) {
    const ProcessResult list = run_process(iqlist(b, {"--digits", "6"}), dir->path);
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(list.out, "valdrin-iqlist: wrote 6475 iq values to iqs_selk_d6.txt\n");
    // The Windows run at idle priority: the same files, and no warning.
    const std::vector<std::string> args =
        b == Build::windows ? std::vector<std::string>{"--priority", "low", "--digits", "6", "0"}
                            : std::vector<std::string>{"--digits", "6", "0"};
    const ProcessResult run = run_process(valdrin(b, args), dir->path);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("found 25 cycles.\n"), std::string::npos) << run.out;
  }
  EXPECT_EQ(read_file(win.path / "iqs_selk_d6.txt"), read_file(lin.path / "iqs_selk_d6.txt"));
  const Span l{lin.path, "d6_0-0"}, w{win.path, "d6_0-0"};
  expect_same(files_of(w), files_of(l), "6-digit class");
  EXPECT_EQ(count_of(read_file(w.cycles()), "New cycle found!!"), 25u);
  EXPECT_EQ(read_file(w.cycles()).find('\r'), std::string::npos);
  // Both digest tools find the digests equal.
  for (const Build b : {Build::linux, Build::windows}) {
    const ProcessResult cmp =
        run_process(digest_tool(b, {"compare", l.digest().string(), "digest_korvat_d6_0-0.txt"}), win.path);
    EXPECT_EQ(cmp.exit_code, 0) << cmp.out << cmp.err;
    EXPECT_NE(cmp.out.find("disagree: 0\n"), std::string::npos) << cmp.out;
  }
}

// Wine's heap reports every free of a pointer that is no block of it (one freed already, or freed
// memory read as a pointer): a run on several threads, whose threads end with the run, frees none.
TEST(WineRun, ThreadsEndWithoutAFreeOfFreedMemory) {
  const RunFiles reference = linux_reference(8, "2", "4");
  const SpanRun run(8, "2", "4");
  std::vector<std::string> args = valdrin(Build::windows, {"--threads", "3", "--digits", "8", "2", "4"});
  ::setenv("WINEDEBUG", "err+heap,warn+heap", 1);
  const ProcessResult r = run_process(args, run.dir.path);
  ::setenv("WINEDEBUG", "-all", 1);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_of(r.err, ":heap:"), 0u) << r.err.substr(0, 2000);
  EXPECT_EQ(read_file(run.span.digest()), reference.digest);
}

TEST(WineRun, NonAsciiFolderAndCrlfListGiveTheSameFiles) {
  TempDir lin, top;
  write_file(lin.path / "iqs_selk_d6.txt", class_list(6));
  ASSERT_EQ(run_process(valdrin(Build::linux, {"--digits", "6", "0"}), lin.path).exit_code, 0);
  const RunFiles reference = files_of({lin.path, "d6_0-0"});
  // The class's own list, and one named by --iq-list with a non-ASCII name.
  const fs::path folder = top.path / utf8_path("Käyttäjä Ωμέγα 日本");
  const fs::path named = top.path / utf8_path("lista ÄÖ");
  fs::create_directories(folder);
  fs::create_directories(named);
  write_file(folder / "iqs_selk_d6.txt", crlf(class_list(6)));
  write_file(named / utf8_path("pärit ö.txt"), crlf(class_list(6)));
  const ProcessResult a = run_process(valdrin(Build::windows, {"--digits", "6", "0"}), folder);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  expect_same(files_of({folder, "d6_0-0"}), reference, "class list with CRLF in a non-ASCII folder");
  const ProcessResult b = run_process(valdrin(Build::windows, {"--iq-list", "pärit ö.txt", "--digits", "6", "0"}), named);
  ASSERT_EQ(b.exit_code, 0) << b.err;
  expect_same(files_of({named, "d6_0-0"}), reference, "--iq-list with a non-ASCII name");
}

TEST(WineStop, CtrlCStopsAfterTheBlockWithStatus130AndResumes) {
  const RunFiles reference = linux_reference(8, "1", "8");
  const SpanRun run(8, "1", "8");
  Child c = run.start_and_wait(Build::windows, 1);
  signal_child(c, SIGINT);  // Wine hands it to the console control handler as CTRL_C_EVENT
  const ProcessResult stopped = wait_child(c);
  EXPECT_EQ(stopped.exit_code, 130) << stopped.err;
  EXPECT_NE(stopped.err.find("valdrin: stopped by Ctrl+C; the files hold the ranges up to "), std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("valdrin --digits 8 --resume 1 8 continues the search"), std::string::npos) << stopped.err;
  expect_cut_at_checkpoint(run.span);
  EXPECT_FALSE(fs::exists(run.span.lock()));
  const ProcessResult resumed = run.resume(Build::windows);
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  expect_same(files_of(run.span), reference, "resumed after Ctrl+C");
}

TEST(WineStop, KilledAtSeveralMomentsResumesToTheSameFiles) {
  const RunFiles reference = linux_reference(8, "1", "8");
  for (const size_t blocks : {size_t{0}, size_t{2}, size_t{5}}) {
    SCOPED_TRACE("killed after " + std::to_string(blocks) + " blocks");
    const SpanRun run(8, "1", "8");
    Child c = run.start_and_wait(Build::windows, blocks);
    signal_child(c, SIGKILL);
    EXPECT_EQ(wait_child(c).exit_code, 128 + SIGKILL);
    // The lock went with the process; the resume may cut the files back.
    const ProcessResult resumed = run.resume(Build::windows);
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    expect_same(files_of(run.span), reference, "resumed after a kill");
  }
}

TEST(WineResume, ALinuxCheckpointResumesUnderWineAndTheOtherWayRound) {
  const RunFiles reference = linux_reference(8, "1", "8");
  for (const auto& [first, second] : {std::pair{Build::linux, Build::windows}, std::pair{Build::windows, Build::linux}}) {
    SCOPED_TRACE(first == Build::linux ? "begun on Linux" : "begun under Wine");
    const SpanRun run(8, "1", "8");
    Child c = run.start_and_wait(first, 3);
    signal_child(c, first == Build::linux ? SIGTERM : SIGINT);
    const ProcessResult stopped = wait_child(c);
    EXPECT_EQ(stopped.exit_code, first == Build::linux ? 143 : 130) << stopped.err;
    expect_cut_at_checkpoint(run.span);
    const ProcessResult resumed = run.resume(second);
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("Resuming the search of ranges 1 to 8 after range "), std::string::npos) << resumed.out;
    expect_same(files_of(run.span), reference, "resumed on the other build");
  }
}

TEST(WineLock, ASecondRunOfTheSpanIsRefusedWhileTheFirstHoldsIt) {
  const SpanRun run(8, "0", "8");  // range 0 takes seconds
  Child first = run.start(Build::windows);
  ASSERT_TRUE(wait_for(first, [&] { return read_file(run.span.lock()).find("\npid ") != std::string::npos; }));
  const std::string holder = read_file(run.span.lock());
  std::vector<std::string> args = run.args;
  const ProcessResult second = run_process(valdrin(Build::windows, args), run.dir.path);
  EXPECT_EQ(second.exit_code, 2) << second.err;
  EXPECT_NE(second.err.find("valdrin: ranges 0 to 8 of 8 digits are being searched in this directory by process "),
            std::string::npos)
      << second.err;
  EXPECT_EQ(read_file(run.span.lock()), holder);
  signal_child(first, SIGINT);
  EXPECT_EQ(wait_child(first).exit_code, 130);
}

}  // namespace
