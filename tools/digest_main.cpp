// valdrin-digest: compares the range digests of valdrin runs and sums them up.
#include <iostream>
#include <string>
#include <vector>

#include "tools/digest_report.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return run_digest_tool(args, std::cout, std::cerr);
}
