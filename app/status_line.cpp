// The status line: its text from the counts, and its drawing on standard error around the
// console lines.
#include "app/status_line.hpp"

#include <cmath>
#include <cstdio>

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
  // Rounding comes before the unit is chosen, so 59.6 seconds becomes 60 and reads "1 min 00 s",
  // not "60 s". Zero and negative values give "0 s".
  const uint64_t s = seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds));
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + two_digits(s % 60) + " s";
  if (s < 86400) return std::to_string(s / 3600) + " h " + two_digits(s / 60 % 60) + " min";
  return std::to_string(s / 86400) + " d " + two_digits(s / 3600 % 24) + " h";
}

std::string rate_text(double per_minute) {
  if (per_minute < 0.001) return "<0.001";
  char text[32];
  // From 999.5 up, %.3g would round to four digits and switch to an exponent ("1e+03"), so whole
  // numbers are printed from there.
  std::snprintf(text, sizeof text, per_minute < 999.5 ? "%.3g" : "%.0f", per_minute);
  return text;
}

std::string status_line_text(const StatusCounts& c) {
  // The 128-bit product keeps done * 1000 from overflowing. The division truncates: 2 of 3 gives
  // 666, shown as 66.6%, so 100.0% appears only when done reaches total. An empty run counts as
  // complete.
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

// Columns of standard error's terminal, or 0 when it is not a terminal or does not say.
size_t terminal_width() { return platform::terminal_columns(platform::standard_error); }

void write_stderr(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

StatusLine::StatusLine(OutputStreams& streams) : streams_(streams) { streams_.console_neighbour = this; }

// Under mutex_: draws text_ over what is on the line.
void StatusLine::draw_locked() {
  std::string shown = text_;
  const size_t width = terminal_width();
  // One column stays free so that the cursor does not wrap to the next line, where '\r' could no
  // longer reach the start of the text. With an unknown width (0) the text is left uncut.
  if (width > 1 && shown.size() > width - 1) shown.resize(width - 1);
  std::string out(1, '\r');
  out += shown;
  // A shorter text leaves the old tail standing: after 60 characters, a text of 50 needs ten
  // blanks. The second drawing puts the cursor back at the end of the text.
  if (drawn_ > shown.size()) {
    out.append(drawn_ - shown.size(), ' ');
    out += '\r';
    out += shown;
  }
  write_stderr(out);
  drawn_ = shown.size();
}

// Under mutex_: blanks the line and puts the cursor at its start.
void StatusLine::erase_locked() {
  if (drawn_ == 0) return;
  std::string out(1, '\r');
  out.append(drawn_, ' ');
  out += '\r';
  write_stderr(out);
  drawn_ = 0;
}

// Returns with mutex_ held, so no update can draw while the console line is written.
// after_console_line must follow on the same thread to release it.
void StatusLine::before_console_line() {
  mutex_.lock();
  erase_locked();
}

void StatusLine::after_console_line() {
  if (!text_.empty()) draw_locked();
  mutex_.unlock();
}

void StatusLine::update(const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Kept uncut, so a later redraw fits the terminal's width at that moment.
  text_ = text;
  draw_locked();
}

void StatusLine::stop() {
  if (!shown_) return;
  shown_ = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    erase_locked();
    text_.clear();
  }
  streams_.console_neighbour = nullptr;
}
