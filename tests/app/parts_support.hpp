// For the tests of ranges searched in parts by the real binary: lists of small classes written
// from the generator, runs of a class in a directory, and the comparison of a run's console and
// files with a single-threaded run's, timing and date texts masked but every line kept.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "masked_output.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "search/iq_list_rules.hpp"

// The list of the class of `digits` digits (iq up to 10^digits), cut to iq <= iq_limit, as text.
inline std::string class_list_text(int32_t digits, uint64_t iq_limit = UINT64_MAX) {
  uint64_t limit = 1;
  for (int32_t d = 0; d < digits; ++d) limit *= 10;
  std::string text;
  for (const iq_pair& p : generate_iq_list(limit)) {
    if (p.iq <= iq_limit) text += std::to_string(p.iq) + " " + std::to_string(p.sigma) + "\n";
  }
  return text;
}

// The dates, the seconds of "Range took" and the seconds of the progress lines masked; every
// line kept, so a progress line in the wrong place or missing shows.
inline std::string masked_times(const std::string& text) { return masked(text, true); }

// A search of ranges first ... last of a class with its list file list.txt in a directory of its
// own: the console, the cycles file, the work log and the digest file after the run.
struct ClassRun {
  int32_t digits;
  std::string first, last;
  TempDir dir;
  TempDir output;  // the console of background runs

  ClassRun(int32_t d, std::string f, std::string l, const std::string& list) : digits(d), first(std::move(f)), last(std::move(l)) {
    write_file(dir.path / "list.txt", list);
  }
  std::string suffix() const {
    std::string s;
    if (digits != 15) s.append("d").append(std::to_string(digits)).append("_");
    return s.append(first).append("-").append(last).append(".txt");
  }
  std::filesystem::path file(const std::string& kind) const { return dir.path / (kind + "_korvat_" + suffix()); }
  std::vector<std::string> argv(const std::vector<std::string>& options) const {
    std::vector<std::string> a = {VALDRIN_BINARY, "--digits", std::to_string(digits), "--iq-list", "list.txt", "--quiet"};
    a.insert(a.end(), options.begin(), options.end());
    a.push_back(first);
    a.push_back(last);
    return a;
  }
  ProcessResult run(const std::vector<std::string>& options) const { return run_process(argv(options), dir.path); }
  Child start(const std::vector<std::string>& options) const { return start_child(argv(options), dir.path, output.path); }
};

// What is compared: the console and the three files, times and dates masked.
struct RunTexts {
  std::string console, cycles, worklog, digest;
  bool operator==(const RunTexts&) const = default;
};

inline RunTexts texts_of(const ClassRun& r, const std::string& console) {
  return {masked_times(console), read_file(r.file("output")), masked_times(read_file(r.file("workdone"))),
          read_file(r.file("digest"))};
}

inline void expect_same_texts(const RunTexts& got, const RunTexts& want) {
  EXPECT_EQ(got.console, want.console);
  EXPECT_EQ(got.cycles, want.cycles);
  EXPECT_EQ(got.worklog, want.worklog);
  EXPECT_EQ(got.digest, want.digest);
}

// The complete blocks of a work log: its "Range took" lines.
inline size_t count_blocks(const std::string& worklog) {
  size_t n = 0;
  for (size_t at = worklog.find("Range took "); at != std::string::npos; at = worklog.find("Range took ", at + 1)) ++n;
  return n;
}
