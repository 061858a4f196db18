// The BOINC app valdrin_boinc in BOINC's standalone mode (no client): its logical files resolved
// through BOINC's link files, its threads and checkpoint period from the task's init data, its
// outputs those of valdrin run by hand, the progress it reports, a restart that continues from
// the checkpoint, a checkpoint it cannot continue, files held by another process, a faulty unit,
// and valdrin's own command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "boinc_slot.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A slot of the Linux app.
struct Slot : BoincSlot {
  using BoincSlot::BoincSlot;
  ProcessResult run() const { return BoincSlot::run({VALDRIN_BOINC_BINARY}); }
};

// The lines of text that start with prefix.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

// valdrin by hand for the same span (ranges 2 to 4 of the 8-digit class, or the slice given of
// range 0): its digest and cycles files.
struct DirectRun {
  TempDir dir;
  std::string digest, cycles;
  explicit DirectRun(const std::string& slice = "") {
    EXPECT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, dir.path).exit_code, 0);
    const std::vector<std::string> args =
        slice.empty() ? std::vector<std::string>{VALDRIN_BINARY, "--digits", "8", "--quiet", "2", "4"}
                      : std::vector<std::string>{VALDRIN_BINARY, "--digits", "8", "--quiet", "--slice", slice, "0", "0"};
    EXPECT_EQ(run_process(args, dir.path).exit_code, 0);
    const std::string tag = slice.empty() ? "d8_2-4" : "d8_0-0_slice_" + slice;
    digest = read_file(dir.path / ("digest_korvat_" + tag + ".txt"));
    cycles = read_file(dir.path / ("output_korvat_" + tag + ".txt"));
  }
};

const char unit_2_4[] = "valdrin work unit 1\ndigits 8\nranges 2 4\n";

TEST(BoincApp, StandaloneTaskWritesTheOutputsOfValdrin) {
  const DirectRun direct;
  ASSERT_FALSE(direct.digest.empty());
  Slot s(unit_2_4);
  const ProcessResult r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.err << s.log();
  // The outputs went where the link files point, not into the slot.
  EXPECT_EQ(read_file(s.project / "digest_out"), direct.digest);
  EXPECT_EQ(read_file(s.project / "cycles_out"), direct.cycles);
  EXPECT_NE(read_file(s.slot / "digest"), direct.digest);
  const std::string log = s.log();
  EXPECT_NE(log.find("unit valdrin_d8_2-4 on 2 threads"), std::string::npos) << log;
  EXPECT_NE(log.find("making the iq list iqs_selk_d8.txt"), std::string::npos) << log;
  // Progress never goes back and ends at 1; with the long period the only checkpoint is the
  // span's last batch.
  const std::vector<std::string> shares = lines_starting(log, "valdrin_boinc: fraction done ");
  ASSERT_FALSE(shares.empty()) << log;
  for (size_t i = 1; i < shares.size(); ++i) EXPECT_LE(std::stod(shares[i - 1]), std::stod(shares[i])) << log;
  EXPECT_EQ(shares.back(), "1.000000");
  EXPECT_EQ(lines_starting(log, "valdrin_boinc: checkpoint recorded").size(), 1u) << log;
  EXPECT_NE(log.find("called boinc_finish(0)"), std::string::npos) << log;
}

// A unit of a slice of range 0 (the 8-digit class's heaviest) gives the files of valdrin --slice.
TEST(BoincApp, SliceUnitWritesTheOutputsOfValdrinSlice) {
  const DirectRun direct("2500-5000");
  ASSERT_NE(direct.digest.find(" slice 2500-5000"), std::string::npos) << direct.digest;
  Slot s("valdrin work unit 1\ndigits 8\nranges 0 0\nslice 2500-5000\n");
  const ProcessResult r = s.run();
  ASSERT_EQ(r.exit_code, 0) << r.err << s.log();
  EXPECT_EQ(read_file(s.project / "digest_out"), direct.digest);
  EXPECT_EQ(read_file(s.project / "cycles_out"), direct.cycles);
  EXPECT_NE(s.log().find("unit valdrin_d8_0-0_slice_2500-5000 on 2 threads"), std::string::npos) << s.log();
}

// A task started again in its slot continues from the checkpoint there (a span's or a slice's);
// one whose checkpoint cannot be continued searches its unit afresh. Either way the outputs are
// those of valdrin.
TEST(BoincApp, RestartContinuesFromTheCheckpoint) {
  const DirectRun span, slice("2500-5000");
  const std::string slice_unit = "valdrin work unit 1\ndigits 8\nranges 0 0\nslice 2500-5000\n";
  const struct {
    const char* name;
    std::string unit;
    const DirectRun* direct;
    std::string checkpoint;
    bool damage;
    const char* logged;
  } cases[] = {
      {"restart", unit_2_4, &span, "checkpoint_korvat_d8_2-4.txt", false,
       "continuing from the checkpoint checkpoint_korvat_d8_2-4.txt"},
      {"restart of a slice", slice_unit, &slice, "checkpoint_korvat_d8_0-0_slice_2500-5000.txt", false,
       "continuing from the checkpoint checkpoint_korvat_d8_0-0_slice_2500-5000.txt"},
      {"damaged checkpoint", unit_2_4, &span, "checkpoint_korvat_d8_2-4.txt", true,
       "the checkpoint cannot be continued: searching the unit afresh"},
  };
  for (const auto& c : cases) {
    Slot s(c.unit);
    ASSERT_EQ(s.run().exit_code, 0) << c.name << s.log();
    ASSERT_TRUE(fs::exists(s.slot / c.checkpoint)) << c.name;
    s.clear_outputs();
    if (c.damage) write_file(s.slot / c.checkpoint, "valdrin checkpoint 4\nnot a field\n");
    const ProcessResult r = s.run();
    ASSERT_EQ(r.exit_code, 0) << c.name << r.err << s.log();
    EXPECT_NE(s.log().find(c.logged), std::string::npos) << c.name << s.log();
    EXPECT_EQ(s.digest(), c.direct->digest) << c.name;
    EXPECT_EQ(s.cycles(), c.direct->cycles) << c.name;
  }
}

// A task whose files another process holds (an earlier instance's worker still running) touches
// nothing of them: it asks the client to start it again later, and then continues from its
// checkpoint.
TEST(BoincApp, FilesHeldByAnotherProcessAreLeftAndTheTaskStartsAgainLater) {
  const DirectRun direct;
  Slot s(unit_2_4);
  ASSERT_EQ(s.run().exit_code, 0) << s.log();
  s.clear_outputs();
  const fs::path checkpoint = s.slot / "checkpoint_korvat_d8_2-4.txt";
  const std::string recorded = read_file(checkpoint);
  {
    // The lock as a running valdrin holds it.
    const int fd = ::open((s.slot / "lock_korvat_d8_2-4.txt").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string holder = "host grid\npid 12345\n";
    ASSERT_EQ(::write(fd, holder.data(), holder.size()), static_cast<ssize_t>(holder.size()));
    const ProcessResult r = s.run();
    ::close(fd);
    EXPECT_EQ(r.exit_code, 0) << r.err << s.log();
    EXPECT_NE(s.log().find("the unit's files are in use by another process"), std::string::npos) << s.log();
    EXPECT_NE(s.log().find("by process 12345 on host grid"), std::string::npos) << s.log();
    EXPECT_EQ(read_file(s.slot / "boinc_temporary_exit").rfind("60\n", 0), 0u) << s.log();
    EXPECT_EQ(read_file(checkpoint), recorded);
    EXPECT_FALSE(fs::exists(s.project / "digest_out"));
  }
  const ProcessResult again = s.run();
  ASSERT_EQ(again.exit_code, 0) << again.err << s.log();
  EXPECT_NE(s.log().find("continuing from the checkpoint checkpoint_korvat_d8_2-4.txt"), std::string::npos) << s.log();
  EXPECT_EQ(s.digest(), direct.digest);
  EXPECT_EQ(s.cycles(), direct.cycles);
}

TEST(BoincApp, FaultyUnitEndsTheTaskWithoutOutputs) {
  Slot s("valdrin work unit 1\ndigits 8\nranges 0 9\n");
  const ProcessResult r = s.run();
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(s.log().find("ranges 0 9 is not a span within 0 ... 8 of the 8-digit class"), std::string::npos)
      << s.log();
  EXPECT_FALSE(fs::exists(s.project / "digest_out"));
}

TEST(BoincApp, ByHandItIsValdrin) {
  TempDir dir;
  ASSERT_EQ(run_process({VALDRIN_IQLIST_BINARY, "--digits", "8"}, dir.path).exit_code, 0);
  const ProcessResult r = run_process({VALDRIN_BOINC_BINARY, "--digits", "8", "--quiet", "3", "4"}, dir.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("found 0 cycles."), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir.path / "digest_korvat_d8_3-4.txt"));
}

}  // namespace
