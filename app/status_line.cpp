// The status line: its text from the counts, and its drawing on standard error around the
// console lines.
#include "app/status_line.hpp"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/work_estimate.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "search/range_output.hpp"

namespace {

// "0" before a one-digit value.
std::string two_digits(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%02llu", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::string duration_text(double seconds) {
  const uint64_t s = seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds));
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + two_digits(s % 60) + " s";
  if (s < 86400) return std::to_string(s / 3600) + " h " + two_digits(s / 60 % 60) + " min";
  return std::to_string(s / 86400) + " d " + two_digits(s / 3600 % 24) + " h";
}

std::string rate_text(double per_minute) {
  if (per_minute < 0.001) return "<0.001";
  char text[32];
  std::snprintf(text, sizeof text, per_minute < 999.5 ? "%.3g" : "%.0f", per_minute);
  return text;
}

std::string status_line_text(const StatusCounts& c) {
  const uint64_t permille = c.total == 0 ? 1000 : static_cast<uint64_t>(static_cast<unsigned __int128>(c.done) * 1000 / c.total);
  std::string text = std::to_string(c.done) + "/" + std::to_string(c.total) + " ranges done (" +
                     std::to_string(permille / 10) + "." + std::to_string(permille % 10) + "%), ";
  const bool measured = c.done > 0 && c.seconds > 0;
  text += (measured ? rate_text(static_cast<double>(c.done) * 60 / c.seconds) : "--") + " ranges/min, ";
  text += std::to_string(c.cycles) + (c.cycles == 1 ? " cycle, " : " cycles, ");
  if (c.done >= c.total) return text + "done";
  if (!measured) return text + "time left unknown";
  const bool by_work = c.work_total > 0 && c.work_done > 0;
  const double left = by_work ? time_left_at_rate(c.seconds, c.work_done, c.work_total)
                              : time_left_at_rate(c.seconds, static_cast<double>(c.done), static_cast<double>(c.total));
  return text + "about " + duration_text(left) + " left";
}

namespace {

std::mutex status_mutex;      // guards the drawing and the two fields below
std::string status_text;      // the text last drawn
size_t status_drawn = 0;      // characters of it now on the terminal line

// Columns of standard error's terminal, or 0 when it is not a terminal or does not say.
size_t terminal_width() { return platform::terminal_columns(platform::standard_error); }

void write_stderr(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

// Under status_mutex: draws status_text over what is on the line.
void draw_locked() {
  std::string shown = status_text;
  const size_t width = terminal_width();
  if (width > 1 && shown.size() > width - 1) shown.resize(width - 1);
  std::string out(1, '\r');
  out += shown;
  if (status_drawn > shown.size()) {
    out.append(status_drawn - shown.size(), ' ');
    out += '\r';
    out += shown;
  }
  write_stderr(out);
  status_drawn = shown.size();
}

// Under status_mutex: blanks the line and puts the cursor at its start.
void erase_locked() {
  if (status_drawn == 0) return;
  std::string out(1, '\r');
  out.append(status_drawn, ' ');
  out += '\r';
  write_stderr(out);
  status_drawn = 0;
}

void before_console_line() {
  status_mutex.lock();
  erase_locked();
}

void after_console_line() {
  if (!status_text.empty()) draw_locked();
  status_mutex.unlock();
}

}  // namespace

void start_status_line(OutputStreams& streams) {
  status_text.clear();
  status_drawn = 0;
  streams.console_line_before = before_console_line;
  streams.console_line_after = after_console_line;
}

void update_status_line(const std::string& text) {
  const std::lock_guard<std::mutex> lock(status_mutex);
  status_text = text;
  draw_locked();
}

void stop_status_line(OutputStreams& streams) {
  {
    const std::lock_guard<std::mutex> lock(status_mutex);
    erase_locked();
    status_text.clear();
  }
  streams.console_line_before = nullptr;
  streams.console_line_after = nullptr;
}
