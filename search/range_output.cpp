// Writing a range's lines: through at once, or collected and written as one block.
#include "search/range_output.hpp"

#include <cerrno>

namespace {

// Writes text and a line end to f and flushes it; false when that failed.
bool put_line_to(std::FILE* f, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF &&
         std::fflush(f) == 0;
}

}  // namespace

void OutputStreams::put_line(Stream s, std::string_view text) {
  std::FILE* const f = s == Stream::console ? console : s == Stream::cycles ? cycles : s == Stream::worklog ? worklog : digest;
  ConsoleNeighbour* const neighbour = s == Stream::console ? console_neighbour : nullptr;
  if (neighbour != nullptr) neighbour->before_console_line();
  if (f != nullptr) {
    errno = 0;
    // A failure is kept as the first error of s.
    int none = 0;
    if (!put_line_to(f, text)) write_errors_[static_cast<int>(s)].compare_exchange_strong(none, errno != 0 ? errno : EIO);
  }
  if (neighbour != nullptr) neighbour->after_console_line();
}

void emit_line(RangeOutput& out, Stream s, std::string_view text) {
  if (out.write_through != nullptr) {
    out.write_through->put_line(s, text);
  } else {
    out.lines.emplace_back(s, std::string(text));
  }
}

void write_block(OutputStreams& streams, RangeOutput& out) {
  for (const auto& [s, text] : out.lines) streams.put_line(s, text);
  out.lines.clear();
}
