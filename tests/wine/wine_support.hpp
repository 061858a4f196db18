// For the tests of the Windows programs (valdrin.exe, valdrin-iqlist.exe, valdrin-digest.exe of
// the windows preset) under Wine beside the Linux build: the programs of both builds, the files
// of a span, runs of a span to be stopped and resumed, and the Linux run to compare with.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/checkpoint.hpp"
#include "masked_output.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

inline const fs::path windows_dir = VALDRIN_WINDOWS_DIR;

// Every Wine process of the tests uses the prefix of the test run, where wine_session.sh keeps
// one wineserver running, and prints no debugging lines.
inline const bool wine_environment = [] {
  ::setenv("WINEPREFIX", VALDRIN_WINE_PREFIX, 1);
  ::setenv("WINEDEBUG", "-all", 1);
  return true;
}();

inline std::vector<std::string> with(std::vector<std::string> argv, const std::vector<std::string>& args) {
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The program of a build: Linux's own, or the Windows one under Wine.
enum class Build { linux, windows };

inline std::vector<std::string> valdrin(Build b, const std::vector<std::string>& args) {
  if (b == Build::linux) return with({VALDRIN_BINARY}, args);
  return with({VALDRIN_WINE, (windows_dir / "valdrin.exe").string()}, args);
}

inline std::vector<std::string> iqlist(Build b, const std::vector<std::string>& args) {
  if (b == Build::linux) return with({VALDRIN_IQLIST_BINARY}, args);
  return with({VALDRIN_WINE, (windows_dir / "tools" / "valdrin-iqlist.exe").string()}, args);
}

inline std::vector<std::string> digest_tool(Build b, const std::vector<std::string>& args) {
  if (b == Build::linux) return with({VALDRIN_DIGEST_BINARY}, args);
  return with({VALDRIN_WINE, (windows_dir / "tools" / "valdrin-digest.exe").string()}, args);
}

inline fs::path utf8_path(const std::string& s) { return fs::path(reinterpret_cast<const char8_t*>(s.c_str())); }

inline std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline size_t count_of(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The files of a span of a class in a directory.
struct Span {
  fs::path dir;
  std::string tag;  // "d8_1-8"
  fs::path cycles() const { return dir / ("output_korvat_" + tag + ".txt"); }
  fs::path worklog() const { return dir / ("workdone_korvat_" + tag + ".txt"); }
  fs::path digest() const { return dir / ("digest_korvat_" + tag + ".txt"); }
  fs::path checkpoint() const { return dir / ("checkpoint_korvat_" + tag + ".txt"); }
  fs::path lock() const { return dir / ("lock_korvat_" + tag + ".txt"); }
};

// A checkpoint without the lines that depend on the seconds in the work log (its length, and the
// checksum over the lines).
inline std::string masked_checkpoint(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line.rfind("worklog_bytes ", 0) != 0 && line.rfind("checksum ", 0) != 0) out += line;
    at = end;
  }
  return out;
}

// The files a run leaves, the work log and the checkpoint masked.
struct RunFiles {
  std::string cycles, worklog, digest, checkpoint;
  bool operator==(const RunFiles&) const = default;
};

inline RunFiles files_of(const Span& s) {
  return {read_file(s.cycles()), masked(read_file(s.worklog())), read_file(s.digest()),
          masked_checkpoint(read_file(s.checkpoint()))};
}

inline void expect_same(const RunFiles& got, const RunFiles& want, const std::string& what) {
  EXPECT_EQ(got.cycles, want.cycles) << what;
  EXPECT_EQ(got.worklog, want.worklog) << what;
  EXPECT_EQ(got.digest, want.digest) << what;
  EXPECT_EQ(got.checkpoint, want.checkpoint) << what;
}

// The class list of digits made by the Linux build, once per test program.
inline const std::string& class_list(int digits) {
  static std::map<int, std::string> lists;
  if (!lists.count(digits)) {
    TempDir dir;
    const ProcessResult r = run_process(iqlist(Build::linux, {"--digits", std::to_string(digits), "-o", "list.txt"}), dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    lists[digits] = read_file(dir.path / "list.txt");
  }
  return lists[digits];
}

inline std::string class_list_name(int digits) { return digits == 15 ? "iqs_selk.txt" : "iqs_selk_d" + std::to_string(digits) + ".txt"; }

// "d8_1-8": the class and span part of the file names (appended piece by piece: GCC 12 warns
// falsely about "d" + std::to_string(...)).
inline std::string span_tag(int digits, const std::string& num1, const std::string& num2) {
  std::string tag = "d";
  tag += std::to_string(digits);
  tag += '_';
  tag += num1;
  tag += '-';
  tag += num2;
  return tag;
}

// An uninterrupted Linux run of the span, with one thread as the runs under Wine below.
inline RunFiles linux_reference(int digits, const std::string& num1, const std::string& num2) {
  TempDir dir;
  write_file(dir.path / class_list_name(digits), class_list(digits));
  const ProcessResult r =
      run_process(valdrin(Build::linux, {"--threads", "1", "--digits", std::to_string(digits), num1, num2}), dir.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return files_of({dir.path, span_tag(digits, num1, num2)});
}

// A directory with the class list for runs and resumes of one span; console output elsewhere.
struct SpanRun {
  TempDir dir, output;
  std::vector<std::string> args;
  Span span;
  SpanRun(int digits, const std::string& num1, const std::string& num2)
      : args{"--threads", "1", "--digits", std::to_string(digits), num1, num2},
        span{dir.path, span_tag(digits, num1, num2)} {
    write_file(dir.path / class_list_name(digits), class_list(digits));
  }
  Child start(Build b) const { return start_child(valdrin(b, args), dir.path, output.path); }
  ProcessResult resume(Build b) const {
    std::vector<std::string> a = args;
    a.insert(a.begin(), "--resume");
    return run_process(valdrin(b, a), dir.path);
  }
  size_t blocks() const { return count_of(read_file(span.worklog()), "Range took"); }
  // Starts a run and waits until at least n blocks are complete.
  Child start_and_wait(Build b, size_t n) const {
    Child c = start(b);
    EXPECT_TRUE(wait_for(c, [&] { return blocks() >= n && fs::exists(span.checkpoint()); }))
        << "the run ended before " << n << " blocks: " << read_file(output.path / "err");
    return c;
  }
};

// The files of a stopped run end exactly at the complete blocks its checkpoint records.
inline void expect_cut_at_checkpoint(const Span& s) {
  Checkpoint c;
  std::string fault;
  ASSERT_TRUE(parse_checkpoint_text(read_file(s.checkpoint()), c, fault)) << fault;
  EXPECT_FALSE(c.finished);
  EXPECT_EQ(read_file(s.cycles()).size(), c.cycles_bytes);
  EXPECT_EQ(read_file(s.worklog()).size(), c.worklog_bytes);
  EXPECT_EQ(read_file(s.digest()).size(), c.digest_bytes);
}

