// Entry point of valdrin: the usage text without arguments; options and the search run with them.
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/run_control.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
  platform::prepare_standard_descriptors();
  if (argc <= 1) {
    OutputStreams streams;
    for (const char* line : usage_lines) console_line(streams, line);
    return 0;
  }
  // The arguments as UTF-8 text on every platform.
  std::vector<std::string> args = platform::program_arguments(argc, argv);
  std::vector<char*> arg_pointers;
  for (std::string& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  return run_search(static_cast<int>(args.size()), arg_pointers.data());
}
