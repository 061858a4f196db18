// Console lines through the run's output, messages straight to standard error.
#include "app/console.hpp"

#include <cstdio>

void console_line(OutputStreams& streams, std::string_view text) { streams.put_line(Stream::console, text); }

void error_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
