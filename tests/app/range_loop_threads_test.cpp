// The range loop on several threads with a stand-in for the range computation that takes
// uneven times: the blocks come out in ascending range order with their lines intact, the
// cycles are counted over the run, and each worker has its own window; the ordered writer fed
// blocks in any order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "app/block_writer.hpp"
#include "app/range_loop.hpp"
#include "search/cycle_report.hpp"
#include "search/range_output.hpp"
#include "support/temp_dir.hpp"

namespace {

// What the stand-in saw, over all threads.
struct Seen {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::set<const Window*> windows;
  bool write_through_seen = false;
  bool collected_seen = false;
};
Seen seen;

// Cycles the stand-in reports for range a.
int32_t stand_in_cycles(uint64_t a) { return a % 7 == 3 ? static_cast<int32_t>(a % 3) + 1 : 0; }

// A range that takes 0 to 10 ms, the lower ranges of each stretch the longer, and writes lines on
// all three streams, some of them in the middle of its time.
void stand_in_range(const SearchConfig&, Window& w, uint64_t a, RangeOutput& out) {
  {
    const std::lock_guard<std::mutex> lock(seen.mutex);
    seen.threads.insert(std::this_thread::get_id());
    seen.windows.insert(&w);
    (out.write_through ? seen.write_through_seen : seen.collected_seen) = true;
  }
  const std::string r = std::to_string(a);
  emit_line(out, Stream::console, "Doing " + r);
  emit_line(out, Stream::worklog, "Doing " + r);
  std::this_thread::sleep_for(std::chrono::milliseconds(10 - a % 11));
  for (int32_t k = 0; k < stand_in_cycles(a); ++k) {
    out.cycles += 1;
    emit_line(out, Stream::console, "cycle " + r + "." + std::to_string(k));
    emit_line(out, Stream::cycles, "cycle " + r + "." + std::to_string(k));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(a % 5));
  emit_line(out, Stream::worklog, "Took " + r);
}

// The three streams as one ascending single pass over first ... last would write them.
struct Texts {
  std::string console, cycles, worklog;
};

Texts expected_texts(uint64_t first, uint64_t last) {
  Texts t;
  int32_t cycles = 0;
  for (uint64_t a = first; a <= last; ++a) {
    const std::string r = std::to_string(a);
    t.console += "Doing " + r + "\n";
    t.worklog += "Doing " + r + "\n";
    for (int32_t k = 0; k < stand_in_cycles(a); ++k) {
      t.console += "cycle " + r + "." + std::to_string(k) + "\n";
      t.cycles += "cycle " + r + "." + std::to_string(k) + "\n";
      ++cycles;
    }
    t.worklog += "Took " + r + "\n";
  }
  const std::string closing = "all range is done\nfound " + std::to_string(cycles) + " cycles.\n";
  t.console += closing;
  t.worklog += closing;
  return t;
}

// Run output whose three streams write to memory.
struct CapturedStreams {
  char* data[3] = {};
  size_t size[3] = {};
  std::FILE* files[3];
  OutputStreams out;
  CapturedStreams() {
    for (int i = 0; i < 3; ++i) files[i] = open_memstream(&data[i], &size[i]);
    out.console = files[0];
    out.cycles = files[1];
    out.worklog = files[2];
  }
  Texts texts() {
    Texts t;
    std::string* fields[3] = {&t.console, &t.cycles, &t.worklog};
    for (int i = 0; i < 3; ++i) {
      std::fflush(files[i]);
      *fields[i] = std::string(data[i], size[i]);
    }
    return t;
  }
  ~CapturedStreams() {
    for (int i = 0; i < 3; ++i) {
      std::fclose(files[i]);
      std::free(data[i]);
    }
  }
};

struct ThreadCase {
  int32_t threads;
  uint64_t first, last;
};

TEST(RangeLoopThreads, BlocksInAscendingOrderWhateverTheThreads) {
  const ThreadCase cases[] = {
      {1, 1000, 1039}, {2, 1000, 1039}, {8, 1000, 1039}, {15, 7, 70}, {64, 1000, 1009}, {8, 5, 5}, {8, 9, 4},
  };
  for (const auto& c : cases) {
    seen.threads.clear();
    seen.windows.clear();
    seen.write_through_seen = seen.collected_seen = false;
    Texts got;
    {
      CapturedStreams streams;
      streams.out.cycles_found = -5;
      run_ranges(c.first, c.last,
                 {.threads = c.threads, .status_line = false, .compute = stand_in_range, .search = {}, .streams = &streams.out});
      got = streams.texts();
    }
    const Texts want = expected_texts(c.first, c.last);
    const std::string shown = std::to_string(c.threads) + " threads, " + std::to_string(c.first) + "-" + std::to_string(c.last);
    EXPECT_EQ(got.console, want.console) << shown;
    EXPECT_EQ(got.cycles, want.cycles) << shown;
    EXPECT_EQ(got.worklog, want.worklog) << shown;
    const uint64_t ranges = c.first <= c.last ? c.last - c.first + 1 : 0;
    // Each worker computes with its own window, and there is never more than one per range.
    EXPECT_EQ(seen.windows.size(), seen.threads.size()) << shown;
    EXPECT_LE(seen.threads.size(), std::min<uint64_t>(static_cast<uint64_t>(c.threads), ranges)) << shown;
    if (ranges == 0) continue;
    // One worker writes its lines through at once; several collect them into blocks.
    const bool one_worker = c.threads == 1 || ranges == 1;
    EXPECT_EQ(seen.write_through_seen, one_worker) << shown;
    EXPECT_EQ(seen.collected_seen, !one_worker) << shown;
    if (c.threads >= 8 && ranges >= 40) {
      EXPECT_GT(seen.threads.size(), size_t{1}) << shown;
    }
  }
}

TEST(RangeLoopThreads, StatusLineLeavesTheOutputAlone) {
  TempDir dir;
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* err = std::fopen((dir.path / "err").c_str(), "w");
  std::fflush(stderr);
  ::dup2(::fileno(err), STDERR_FILENO);
  Texts got;
  for (int32_t threads : {1, 4}) {
    CapturedStreams streams;
    run_ranges(100, 139,
               {.threads = threads, .status_line = true, .compute = stand_in_range, .search = {}, .streams = &streams.out});
    got = streams.texts();
    EXPECT_EQ(streams.out.console_neighbour, nullptr);
    const Texts want = expected_texts(100, 139);
    EXPECT_EQ(got.console, want.console) << threads;
    EXPECT_EQ(got.cycles, want.cycles) << threads;
    EXPECT_EQ(got.worklog, want.worklog) << threads;
  }
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(err);
  const std::string shown = read_file(dir.path / "err");
  EXPECT_EQ(shown.rfind("\r0/40 ranges done (0.0%), -- ranges/min, 0 cycles, time left unknown", 0), 0u) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "the status line never ends a line";
}

TEST(RangeLoopThreads, WorkerCount) {
  EXPECT_EQ(worker_count(8, 3), 3);
  EXPECT_EQ(worker_count(8, 100), 8);
  EXPECT_EQ(worker_count(1, 100), 1);
  EXPECT_EQ(worker_count(0, 100), 1);
  EXPECT_EQ(worker_count(4, 0), 1);
  EXPECT_EQ(worker_count(1024, UINT64_MAX), 1024);
}

// The ordered writer as the cluster's process 0 feeds it: blocks arriving in any order are held
// until every block before them is written, then written in ascending order with their cycles.
TEST(BlockWriter, HoldsEachBlockUntilAllBeforeItAreWritten) {
  CapturedStreams streams;
  BlockWriter writer(streams.out, 20, 24, false, nullptr);
  auto block = [](uint64_t a, int32_t cycles) {
    RangeOutput out;
    emit_line(out, Stream::worklog, "Doing " + std::to_string(a));
    emit_line(out, Stream::cycles, "cycle " + std::to_string(a));
    out.cycles = cycles;
    return out;
  };
  const std::pair<uint64_t, std::string> arrivals[] = {
      {23, ""}, {21, ""}, {20, "Doing 20\nDoing 21\n"}, {24, "Doing 20\nDoing 21\n"},
      {22, "Doing 20\nDoing 21\nDoing 22\nDoing 23\nDoing 24\n"},
  };
  for (const auto& [a, written] : arrivals) {
    EXPECT_FALSE(writer.done());
    writer.add(a, block(a, static_cast<int32_t>(a % 2)));
    writer.write_ready();
    EXPECT_EQ(streams.texts().worklog, written) << "after " << a;
  }
  EXPECT_TRUE(writer.done());
  EXPECT_EQ(writer.next(), 25u);
  EXPECT_EQ(streams.texts().cycles, "cycle 20\ncycle 21\ncycle 22\ncycle 23\ncycle 24\n");
  EXPECT_EQ(streams.out.cycles_found, 2);
  writer.finish();
}

}  // namespace
