// The status line: its text from given counts and times, and how it is drawn on standard error
// and steps aside for console lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/status_line.hpp"
#include "search/range_output.hpp"
#include "support/temp_dir.hpp"

namespace {

struct TextCase {
  StatusCounts counts;
  const char* text;
};

TEST(StatusLineText, FromCountsAndTimes) {
  const TextCase cases[] = {
      {{.done = 0, .total = 10, .cycles = 0, .seconds = 0}, "0/10 ranges done (0.0%), -- ranges/min, 0 cycles, time left unknown"},
      {{.done = 0, .total = 10, .cycles = 0, .seconds = 5}, "0/10 ranges done (0.0%), -- ranges/min, 0 cycles, time left unknown"},
      {{.done = 3, .total = 10, .cycles = 1, .seconds = 75}, "3/10 ranges done (30.0%), 2.4 ranges/min, 1 cycle, about 2 min 55 s left"},
      // The percent is rounded down: 1/3 and 2/3.
      {{.done = 1, .total = 3, .cycles = 2, .seconds = 10}, "1/3 ranges done (33.3%), 6 ranges/min, 2 cycles, about 20 s left"},
      {{.done = 2, .total = 3, .cycles = 2, .seconds = 10}, "2/3 ranges done (66.6%), 12 ranges/min, 2 cycles, about 5 s left"},
      {{.done = 999, .total = 1000, .cycles = 0, .seconds = 60}, "999/1000 ranges done (99.9%), 999 ranges/min, 0 cycles, about 0 s left"},
      {{.done = 10, .total = 10, .cycles = 3, .seconds = 120}, "10/10 ranges done (100.0%), 5 ranges/min, 3 cycles, done"},
      {{.done = 1000, .total = 5000, .cycles = 0, .seconds = 30}, "1000/5000 ranges done (20.0%), 2000 ranges/min, 0 cycles, about 2 min 00 s left"},
      // A whole search of the class: 125,000,000 ranges, one done in an hour.
      {{.done = 1, .total = 125000000, .cycles = 0, .seconds = 3600},
       "1/125000000 ranges done (0.0%), 0.0167 ranges/min, 0 cycles, about 5208333 d 07 h left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_line_text(c.counts), c.text) << c.counts.done << "/" << c.counts.total << " in " << c.counts.seconds;
  }
}

TEST(StatusLineText, DurationsRoundedToWholeSeconds) {
  const std::pair<double, const char*> cases[] = {
      {-3, "0 s"},          {0, "0 s"},           {0.4, "0 s"},          {0.5, "1 s"},
      {59.4, "59 s"},       {59.5, "1 min 00 s"}, {61, "1 min 01 s"},    {3599, "59 min 59 s"},
      {3600, "1 h 00 min"}, {3659, "1 h 00 min"}, {3660, "1 h 01 min"},  {86399, "23 h 59 min"},
      {86400, "1 d 00 h"},  {90000, "1 d 01 h"},  {864000000, "10000 d 00 h"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(duration_text(seconds), text) << seconds;
}

TEST(StatusLineText, RatesWithoutExponent) {
  const std::pair<double, const char*> cases[] = {
      {0, "<0.001"},   {0.0005, "<0.001"}, {0.001, "0.001"}, {0.00312, "0.00312"}, {2.4, "2.4"},
      {12.345, "12.3"}, {123.4, "123"},    {999.4, "999"},   {999.6, "1000"},      {4567.2, "4567"},
  };
  for (const auto& [rate, text] : cases) EXPECT_EQ(rate_text(rate), text) << rate;
}

// Points standard error at a file for the lifetime of the object.
struct CapturedStderr {
  TempDir dir;
  int saved = -1;
  CapturedStderr() {
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    std::FILE* f = std::fopen((dir.path / "err").c_str(), "w");
    ::dup2(::fileno(f), STDERR_FILENO);
    std::fclose(f);
  }
  std::string text() {
    std::fflush(stderr);
    return read_file(dir.path / "err");
  }
  ~CapturedStderr() {
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
};

TEST(StatusLineDrawing, RedrawnInPlaceSteppingAsideForConsoleLines) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* console = open_memstream(&data, &size);
  OutputStreams streams;
  streams.console = console;
  std::string err;
  {
    CapturedStderr captured;
    StatusLine status(streams);
    status.update("abc");
    status.update("x");  // shorter: blanks over the rest, then the text again
    RangeOutput out;
    out.write_through = &streams;
    emit_line(out, Stream::console, "New cycle found!!");  // the line is taken off, then drawn again
    emit_line(out, Stream::worklog, "not on the console");  // no worklog stream: dropped, no drawing
    status.update("abcd");
    status.stop();
    emit_line(out, Stream::console, "all range is done");  // after the end: no drawing
    err = captured.text();
  }
  std::fclose(console);
  EXPECT_EQ(std::string(data, size), "New cycle found!!\nall range is done\n");
  std::free(data);
  EXPECT_EQ(err,
            "\rabc"
            "\rx  \rx"
            "\r \r"
            "\rx"
            "\rabcd"
            "\r    \r");
  EXPECT_EQ(streams.console_neighbour, nullptr);
}

}  // namespace
