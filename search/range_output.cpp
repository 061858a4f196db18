// Writing a range's lines: through at once, or collected and written as one block.
#include "search/range_output.hpp"

#include <cerrno>

std::FILE* console_stream = stdout;
std::FILE* cycles_stream = nullptr;
std::FILE* worklog_stream = nullptr;

namespace {

// The first write error of each stream, by Stream value.
int write_errors[3] = {0, 0, 0};

void put_line(Stream s, std::string_view text) {
  std::FILE* f = s == Stream::console ? console_stream : s == Stream::cycles ? cycles_stream : worklog_stream;
  if (f == nullptr) return;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF &&
                       std::fflush(f) == 0;
  int& error = write_errors[static_cast<int>(s)];
  if (!written && error == 0) error = errno != 0 ? errno : EIO;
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

int stream_write_error(Stream s) { return write_errors[static_cast<int>(s)]; }
