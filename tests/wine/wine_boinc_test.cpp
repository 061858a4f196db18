// The Windows edition of the BOINC app (valdrin_boinc.exe of the windows preset, linked with the
// API built by tools/boinc/build-mingw-api.sh) under Wine in BOINC's standalone mode, beside the
// Linux app: the work unit read through its link file, a span and a slice searched, the digest
// and cycles outputs the same bytes as the Linux app's, the threads of the init data, and a task
// killed after a checkpoint continuing from it to the same outputs.
#include <signal.h>

#include "boinc_slot.hpp"
#include "wine_support.hpp"

namespace {

const fs::path windows_app = windows_dir / "valdrin_boinc.exe";

std::vector<std::string> app(Build b) {
  if (b == Build::linux) return {VALDRIN_BOINC_BINARY};
  return {VALDRIN_WINE, windows_app.string()};
}

class WineBoinc : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(windows_app)) << windows_app
                                         << " is missing: build the windows preset with -DVALDRIN_BOINC_MINGW_DIR="
                                            "/var/cache/valdrin-boinc/mingw (tools/boinc/build-mingw-api.sh)";
  }
};

TEST_F(WineBoinc, UnitsGiveTheOutputsOfTheLinuxApp) {
  const struct {
    const char* unit;
    const char* name;
  } cases[] = {
      {"valdrin work unit 1\ndigits 8\nranges 2 4\n", "valdrin_d8_2-4"},
      {"valdrin work unit 1\ndigits 8\nranges 0 0\nslice 2500-5000\n", "valdrin_d8_0-0_slice_2500-5000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BoincSlot lin(c.unit), win(c.unit);
    const ProcessResult l = lin.run(app(Build::linux));
    ASSERT_EQ(l.exit_code, 0) << l.err << lin.log();
    const ProcessResult w = win.run(app(Build::windows));
    ASSERT_EQ(w.exit_code, 0) << w.err << win.log();
    ASSERT_FALSE(lin.digest().empty());
    EXPECT_EQ(win.digest(), lin.digest());
    EXPECT_EQ(win.cycles(), lin.cycles());
    const std::string log = win.log();
    EXPECT_NE(log.find(std::string("unit ") + c.name + " on 2 threads"), std::string::npos) << log;
    EXPECT_NE(log.find("making the iq list iqs_selk_d8.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("fraction done 1.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("called boinc_finish(0)"), std::string::npos) << log;
  }
}

TEST_F(WineBoinc, AFaultyUnitEndsWithStatus2) {
  const BoincSlot win("valdrin work unit 1\ndigits 8\nranges 0 9\n");
  EXPECT_EQ(win.run(app(Build::windows)).exit_code, 2);
  EXPECT_NE(win.log().find("ranges 0 9 is not a span within 0 ... 8 of the 8-digit class"), std::string::npos)
      << win.log();
  EXPECT_FALSE(fs::exists(win.project / "digest_out"));
}

// A task killed (with its Wine process) after it recorded a checkpoint, started again in its
// slot, continues from the checkpoint and ends with the outputs of an uninterrupted Linux task.
TEST_F(WineBoinc, KilledAfterACheckpointContinuesFromIt) {
  const char unit[] = "valdrin work unit 1\ndigits 8\nranges 1 8\n";
  const BoincSlot lin(unit, 1);
  ASSERT_EQ(lin.run(app(Build::linux)).exit_code, 0) << lin.log();
  // One thread, and a checkpoint allowed every second.
  const BoincSlot win(unit, 1, 1);
  const TempDir output;
  const fs::path worklog = win.slot / "workdone_korvat_d8_1-8.txt";
  Child c = start_child(app(Build::windows), win.slot, output.path);
  ASSERT_TRUE(wait_for(c, [&] {
    return count_of(win.log(), "checkpoint recorded") >= 2 && count_of(read_file(worklog), "Range took") >= 2;
  })) << win.log();
  signal_child(c, SIGKILL);
  EXPECT_EQ(wait_child(c).exit_code, 128 + SIGKILL);
  ASSERT_EQ(win.log().find("boinc_finish"), std::string::npos) << "the task ended before it was killed";
  ASSERT_TRUE(fs::exists(win.slot / "checkpoint_korvat_d8_1-8.txt"));
  win.clear_outputs();
  const ProcessResult again = win.run(app(Build::windows));
  ASSERT_EQ(again.exit_code, 0) << again.err << win.log();
  EXPECT_NE(win.log().find("continuing from the checkpoint checkpoint_korvat_d8_1-8.txt"), std::string::npos)
      << win.log();
  EXPECT_EQ(win.digest(), lin.digest());
  EXPECT_EQ(win.cycles(), lin.cycles());
}

}  // namespace
