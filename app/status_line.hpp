// The status line: one self-updating line on standard error with the progress of the run (ranges
// done, percent, ranges per minute, cycles, estimated time left). Never on standard output or in
// the files.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "search/range_output.hpp"

struct StatusCounts {
  uint64_t done = 0;    // ranges finished
  uint64_t total = 0;   // ranges of the run
  int64_t cycles = 0;   // cycles written so far
  double seconds = 0;   // since the search started
  // The estimated work of the ranges finished and of all ranges of the run (work_estimate.hpp);
  // when work_total is 0 the time left goes by the count of ranges.
  double work_done = 0;
  double work_total = 0;
};

// The text of the status line, for example
// "3/10 ranges done (30.0%), 2.4 ranges/min, 1 cycle, about 2 min 55 s left".
// The percent is rounded down; rate and time left are "--" and "time left unknown" until a range
// is done. The time left is the time so far times the work left over the work done.
std::string status_line_text(const StatusCounts& c);

// A duration rounded to whole seconds: "42 s", "3 min 05 s", "2 h 13 min", "4 d 07 h".
std::string duration_text(double seconds);

// Ranges per minute with up to three significant digits and no exponent: "0.00312", "2.4", "123",
// "4567"; "<0.001" below one thousandth.
std::string rate_text(double per_minute);

// The status line shown on standard error. From its making until stop(), every console line of
// streams steps around it (the line is taken off, the console line written, the line drawn
// again), so the two never run into each other on a shared terminal. Make it before the threads
// that write console lines start, and stop it after they have ended.
class StatusLine final : public ConsoleNeighbour {
 public:
  explicit StatusLine(OutputStreams& streams);
  ~StatusLine() { stop(); }
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // Draws text as the status line ("\r", text cut to the terminal's width, blanks over the rest
  // of the previous text).
  void update(const std::string& text);

  // Takes the status line off standard error and stops showing it (again: nothing).
  void stop();

  void before_console_line() override;
  void after_console_line() override;

 private:
  void draw_locked();
  void erase_locked();

  OutputStreams& streams_;
  bool shown_ = true;
  std::mutex mutex_;    // guards the drawing and the two fields below
  std::string text_;    // the text last drawn
  size_t drawn_ = 0;    // characters of it now on the terminal line
};
