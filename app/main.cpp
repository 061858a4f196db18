// Entry point of valdrin: the usage text without arguments, the search run with them.
#include <cstdio>

#include "app/run_control.hpp"

static const char* const usage_lines[] = {
    "Valdrin version 1.0",
    "is designed to look for all Aliquot cycles (or in other words sociable numbers) which element preceding the maximal element is even and 15 digits long.",
    "Program usage:",
    "valdrin <num1> <num2>",
    "Then the search will start in the range from <num1> to <num2> (both numbers are included in the range)",
    "Numbers <num1> and <num2> should be between 0 and 83333333",
    "All found cycles will be written to the file",
    "output_korvat_<num1>-<num2>.txt",
    "Programmed by Tolvanek",
};

int main(int argc, char** argv) {
  if (argc <= 1) {
    for (const char* line : usage_lines) console_line(line);
    return 0;
  }
  return run_search(argc, argv);
}
