// Entry point of valdrin: the usage text without arguments; options and the search run with them.
#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/run_control.hpp"
#include "app/standard_descriptors.hpp"

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  if (argc <= 1) {
    OutputStreams streams;
    for (const char* line : usage_lines) console_line(streams, line);
    return 0;
  }
  return run_search(argc, argv);
}
