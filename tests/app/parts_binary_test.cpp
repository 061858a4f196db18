// Ranges searched in parts by the real binary: the whole 6-, 7- and 8-digit classes and a heavy
// 15-digit range (a cut list, the amicable pair of range 9751890 among its cycles) on several
// thread counts, whose console and files equal those of --threads 1 line for line (dates and
// seconds masked, progress lines kept); and runs killed with SIGKILL while parts are in flight
// or after some ranges are written, then resumed on another thread count, whose files equal an
// uninterrupted run's.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "parts_support.hpp"

namespace {

struct ClassSpan {
  int32_t digits;
  const char* first;
  const char* last;
  uint64_t iq_limit;
  std::vector<int32_t> threads;
};

// The 15-digit range with the iq up to 64 of the 7-digit class's list: about 2 s on one thread,
// cut into parts for two threads or more.
const ClassSpan heavy_fifteen = {15, "9751890", "9751890", 64, {2, 5}};

const std::string& list_of(const ClassSpan& c) {
  static std::map<std::pair<int32_t, uint64_t>, std::string> lists;
  const int32_t list_digits = c.digits == 15 ? 7 : c.digits;
  auto [it, made] = lists.try_emplace({list_digits, c.iq_limit});
  if (made) it->second = class_list_text(list_digits, c.iq_limit);
  return it->second;
}

// The texts of an uninterrupted run on one thread, made once per span.
const RunTexts& reference_of(const ClassSpan& c) {
  static std::map<std::string, RunTexts> done;
  const std::string key = std::to_string(c.digits) + " " + c.first + " " + c.last;
  auto it = done.find(key);
  if (it == done.end()) {
    ClassRun one(c.digits, c.first, c.last, list_of(c));
    const ProcessResult r = one.run({"--threads", "1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    it = done.emplace(key, texts_of(one, r.out)).first;
  }
  return it->second;
}

TEST(PartsBinary, ClassesAndAHeavyRangeSameAsOneThread) {
  const ClassSpan spans[] = {{6, "0", "0", UINT64_MAX, {2, 16}}, {7, "0", "0", UINT64_MAX, {3}},
                             {8, "0", "8", UINT64_MAX, {4}}, heavy_fifteen};
  for (const ClassSpan& c : spans) {
    const RunTexts& one = reference_of(c);
    EXPECT_NE(one.cycles.find("New cycle found!!"), std::string::npos);
    // Only range 0 has progress lines (entry 100 k of another range is an even q).
    if (c.digits != 15) {
      EXPECT_NE(one.console.find(" is done. Time = <s>"), std::string::npos);
    } else {
      EXPECT_NE(one.cycles.find("624121010473024\n634027693178816\n"), std::string::npos);
    }
    for (const int32_t t : c.threads) {
      SCOPED_TRACE(std::to_string(c.digits) + " digits, ranges " + c.first + " to " + c.last + ", " +
                   std::to_string(t) + " threads");
      ClassRun run(c.digits, c.first, c.last, list_of(c));
      const ProcessResult r = run.run({"--threads", std::to_string(t)});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "");
      expect_same_texts(texts_of(run, r.out), one);
    }
  }
}

// Killed while range 0's parts are being searched (none written yet), once range 0 is written,
// and later in the span; each resumed on another thread count.
TEST(PartsBinary, KilledAndResumedSameFilesAsUninterrupted) {
  const ClassSpan eight = {8, "0", "8", UINT64_MAX, {}};
  const RunTexts& one = reference_of(eight);
  const auto blocks_written = [](const ClassRun& r) { return count_blocks(read_file(r.file("workdone"))); };
  struct Point {
    const char* what;
    std::function<bool(const ClassRun&, const Child&)> reached;
    const char* threads;
    const char* resume_threads;
  };
  const Point points[] = {
      {"parts of range 0 in flight",
       [](const ClassRun&, const Child& c) { return read_file(c.out_file).find("Start the main search...") != std::string::npos; },
       "4", "3"},
      {"range 0 written", [&](const ClassRun& r, const Child&) { return blocks_written(r) >= 1; }, "5", "1"},
      {"five ranges written", [&](const ClassRun& r, const Child&) { return blocks_written(r) >= 5; }, "3", "16"},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    ClassRun run(8, "0", "8", list_of(eight));
    Child child = run.start({"--threads", p.threads});
    ASSERT_TRUE(wait_for(child, [&] { return p.reached(run, child); }));
    signal_child(child, SIGKILL);
    ASSERT_EQ(wait_child(child).exit_code, 128 + SIGKILL);
    const ProcessResult resumed = run.run({"--resume", "--threads", p.resume_threads});
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("all range is done\nfound 98 cycles.\n"), std::string::npos) << resumed.out;
    const RunTexts got = texts_of(run, resumed.out);
    EXPECT_EQ(got.cycles, one.cycles);
    EXPECT_EQ(got.worklog, one.worklog);
    EXPECT_EQ(got.digest, one.digest);
  }
}

}  // namespace
