// Writing a range's lines: through at once, or collected and written as one block.
#include "search/range_output.hpp"

#include <atomic>
#include <cerrno>

std::FILE* console_stream = stdout;
std::FILE* cycles_stream = nullptr;
std::FILE* worklog_stream = nullptr;
std::FILE* digest_stream = nullptr;
void (*console_line_before)() = nullptr;
void (*console_line_after)() = nullptr;

namespace {

// The first write error of each stream, by Stream value. With one worker writing its lines
// through, the writer thread reads them while the worker sets them.
std::atomic<int> write_errors[4] = {0, 0, 0, 0};

// Writes text and a line end to f and flushes it; a failure is kept as the first error of s.
void put_line_to(std::FILE* f, Stream s, std::string_view text) {
  if (f == nullptr) return;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF &&
                       std::fflush(f) == 0;
  int none = 0;
  if (!written) write_errors[static_cast<int>(s)].compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

void put_line(Stream s, std::string_view text) {
  if (s != Stream::console) {
    put_line_to(s == Stream::cycles ? cycles_stream : s == Stream::worklog ? worklog_stream : digest_stream, s, text);
    return;
  }
  if (console_line_before != nullptr) console_line_before();
  put_line_to(console_stream, s, text);
  if (console_line_after != nullptr) console_line_after();
}

}  // namespace

void emit_line(RangeOutput& out, Stream s, std::string_view text) {
  if (out.write_through) {
    put_line(s, text);
  } else {
    out.lines.emplace_back(s, std::string(text));
  }
}

void write_block(RangeOutput& out) {
  for (const auto& [s, text] : out.lines) put_line(s, text);
  out.lines.clear();
}

int stream_write_error(Stream s) { return write_errors[static_cast<int>(s)].load(); }
