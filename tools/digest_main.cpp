// valdrin-digest: compares the range digests of valdrin runs and sums them up.
#include <iostream>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "tools/digest_report.hpp"

int main(int argc, char** argv) {
  platform::prepare_standard_descriptors();
  const std::vector<std::string> all = platform::program_arguments(argc, argv);
  const std::vector<std::string> args(all.begin() + 1, all.end());
  return run_digest_tool(args, std::cout, std::cerr);
}
