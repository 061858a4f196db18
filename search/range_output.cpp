// Writing a range's lines: through at once, or collected and written as one block.
#include "search/range_output.hpp"

std::FILE* console_stream = stdout;
std::FILE* cycles_stream = nullptr;
std::FILE* worklog_stream = nullptr;
void (*console_line_before)() = nullptr;
void (*console_line_after)() = nullptr;

namespace {

void put_line_to(std::FILE* f, std::string_view text) {
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

void put_line(Stream s, std::string_view text) {
  if (s != Stream::console) {
    put_line_to(s == Stream::cycles ? cycles_stream : worklog_stream, text);
    return;
  }
  if (console_line_before != nullptr) console_line_before();
  put_line_to(console_stream, text);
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
