// valdrin --kernels as a program: every kernel set the processor runs writes the same cycles file,
// work log and console lines (dates and times masked) on real ranges; a set name that is not one
// is refused; and under an emulated processor without AVX-512 or without AVX (qemu-x86_64, when
// it is installed) --help names what auto picks there and a set the processor lacks is refused
// with one line naming what it lacks, exit status 2, nothing created.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "arith/kernel_set.hpp"
#include "class_run_support.hpp"
#include "masked_output.hpp"
#include "support/kernel_sets.hpp"

namespace {

ProcessResult run_in(const TempDir& dir, const std::vector<std::string>& argv) { return run_process(argv, dir.path); }

TEST(KernelsBinary, EverySetWritesTheSameFilesAndLines) {
  TempDir dir;
  const ProcessResult list = run_in(dir, {VALDRIN_IQLIST_BINARY, "--digits", "9"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  struct Run {
    std::string name, console, cycles, worklog, digest;
  };
  std::vector<Run> runs;
  std::vector<std::string> names;
  for (const KernelSet* k : runnable_kernel_sets()) names.emplace_back(k->name);
  for (const std::string& name : names) {
    const ProcessResult r = run_valdrin(dir, {"--digits", "9", "--threads", "2", "--kernels", name, "40", "49"});
    ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
    runs.push_back({name, masked(r.out), read_file(dir.path / "output_korvat_d9_40-49.txt"),
                    masked(read_file(dir.path / "workdone_korvat_d9_40-49.txt")),
                    read_file(dir.path / "digest_korvat_d9_40-49.txt")});
    std::filesystem::copy_file(dir.path / "digest_korvat_d9_40-49.txt", dir.path / ("digest_" + name + ".txt"));
    for (const char* f : {"output_korvat_d9_40-49.txt", "workdone_korvat_d9_40-49.txt", "digest_korvat_d9_40-49.txt",
                          "checkpoint_korvat_d9_40-49.txt"}) {
      std::filesystem::remove(dir.path / f);
    }
  }
  ASSERT_NE(runs[0].cycles.find("New cycle found!!"), std::string::npos);  // the ranges hold a cycle
  // The digest lines name the version and the set; less those words they are the same.
  const auto without_notes = [](const std::string& text, const std::string& kernels) {
    const std::string notes = " version 1.0 kernels " + kernels;
    std::string out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (line.size() >= notes.size() && line.compare(line.size() - notes.size(), notes.size(), notes) == 0) {
        line.resize(line.size() - notes.size());
      }
      out += line + "\n";
    }
    return out;
  };
  std::vector<std::string> compare = {VALDRIN_DIGEST_BINARY, "compare"};
  for (const Run& run : runs) {
    EXPECT_EQ(run.console, runs[0].console) << run.name;
    EXPECT_EQ(run.cycles, runs[0].cycles) << run.name;
    EXPECT_EQ(run.worklog, runs[0].worklog) << run.name;
    EXPECT_EQ(std::count(run.digest.begin(), run.digest.end(), '\n'), 10) << run.name;
    EXPECT_EQ(without_notes(run.digest, run.name), without_notes(runs[0].digest, runs[0].name)) << run.name;
    EXPECT_EQ(without_notes(run.digest, run.name).find(" kernels "), std::string::npos) << run.name;
    compare.push_back("digest_" + run.name + ".txt");
  }
  // valdrin-digest compares them as one search: they agree (with one set only, off x86, there is
  // nothing to compare with).
  const ProcessResult agree = run_in(dir, compare);
  EXPECT_EQ(agree.exit_code, 0) << agree.out << agree.err;
  if (runs.size() > 1) {
    EXPECT_NE(agree.out.find("agree: 10 (40-49)"), std::string::npos) << agree.out;
  }
}

TEST(KernelsBinary, ASetNameThatIsNoneIsRefused) {
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", "12 28\n");
  const ProcessResult r = run_valdrin(dir, {"--kernels", "sse2", "1", "2"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "valdrin: --kernels needs auto, scalar, avx2 or avx512, not \"sse2\"\n");
  EXPECT_EQ(files_in(dir), std::set<std::string>{"iqs_selk.txt"});
}

// qemu-x86_64 on the PATH, or "".
std::string qemu_x86_64() {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "/usr/bin" : path;
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / "qemu-x86_64";
    if (!candidate.parent_path().empty() && std::filesystem::exists(candidate)) return candidate.string();
    at = end + 1;
  }
  return "";
}

// The program under qemu-x86_64 with the emulated processor cpu.
ProcessResult emulated(const TempDir& dir, const char* cpu, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {qemu_x86_64(), "-cpu", cpu, VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path);
}

TEST(KernelsBinary, AnEmulatedProcessorRefusesTheSetsItLacks) {
  if (!kernel_set_built(KernelSetId::avx2)) GTEST_SKIP() << "not a build for x86-64";
#ifdef VALDRIN_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory does not map under qemu-user";
#endif
  if (qemu_x86_64().empty()) GTEST_SKIP() << "qemu-x86_64 is not installed (Debian: qemu-user)";
  const std::string lacks = "valdrin: --kernels ";
  const std::string avx512_needs =
      "AVX512F, AVX512DQ, AVX512BW, AVX512VL, AVX512IFMA, the operating system's support of the 512-bit registers";
  const struct {
    const char* cpu;  // qemu64: no AVX at all; max: AVX2 and FMA, no AVX-512 (qemu's emulation has none)
    const char* auto_pick;
    const char* asked;
    std::string refusal;
  } cases[] = {
      {"qemu64", "scalar", "avx2",
       lacks + "avx2 is refused: this processor lacks AVX2, FMA, the operating system's support of the 256-bit "
               "registers (auto picks scalar here)"},
      {"qemu64", "scalar", "avx512",
       lacks + "avx512 is refused: this processor lacks AVX2, FMA, " + avx512_needs + " (auto picks scalar here)"},
      {"max", "avx2", "avx512", lacks + "avx512 is refused: this processor lacks " + avx512_needs + " (auto picks avx2 here)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.path / "iqs_selk.txt", "12 28\n");
    const ProcessResult help = emulated(dir, c.cpu, {"--help"});
    EXPECT_EQ(help.exit_code, 0) << c.cpu << ": " << help.err;
    EXPECT_NE(help.out.find(std::string("processor runs, here ") + c.auto_pick + ")"), std::string::npos)
        << c.cpu << ": " << help.out;
    const ProcessResult r = emulated(dir, c.cpu, {"--kernels", c.asked, "1", "2"});
    EXPECT_EQ(r.exit_code, 2) << c.cpu;
    EXPECT_EQ(r.err, c.refusal + "\n") << c.cpu;
    EXPECT_EQ(r.out, "") << c.cpu;
    EXPECT_EQ(files_in(dir), std::set<std::string>{"iqs_selk.txt"}) << c.cpu;
  }
}

}  // namespace
