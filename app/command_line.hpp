// The command line: the two range numbers with their strtol reading and the settling of num2.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A range number read as strtol does with base 10 (leading white space, one optional sign, digits
// up to the first other character, 0 without digits), clamped to the signed 32-bit range.
int32_t parse_range_number(const char* text);

// How num2 was settled.
enum class SecondNumber : uint8_t {
  given,      // taken from the second argument
  missing,    // no second argument: num2 = num1
  corrected,  // the second argument was below num1: num2 = num1
};

struct RangeArguments {
  int32_t num1 = 0;
  int32_t num2 = 0;
  SecondNumber second = SecondNumber::given;
  std::string error;  // non-empty when the arguments are refused (a negative range number)
};

// The positional arguments: everything after the program name. Options starting with "--" will
// be taken out here; the range numbers are the first two of what remains.
std::vector<std::string> positional_arguments(int argc, char** argv);

// num1 and num2 from the positional arguments (at least one); further ones are ignored.
RangeArguments settle_range_numbers(const std::vector<std::string>& positional);

// The console line for a missing or corrected num2; empty when it was given.
std::string second_number_message(const RangeArguments& r);
