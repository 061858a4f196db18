// Reading the range numbers from the command line.
#include "app/command_line.hpp"

#include <cstdlib>

int32_t parse_range_number(const char* text) {
  const long v = std::strtol(text, nullptr, 10);  // clamped to long's range already
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::vector<std::string> positional_arguments(int argc, char** argv) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) positional.emplace_back(argv[i]);
  return positional;
}

namespace {

std::string negative_error(const char* which, const std::string& text) {
  return std::string("valdrin: the ") + which + " range number \"" + text +
         "\" is negative; range numbers are 0 or more";
}

}  // namespace

RangeArguments settle_range_numbers(const std::vector<std::string>& positional) {
  RangeArguments r;
  r.num1 = parse_range_number(positional[0].c_str());
  if (r.num1 < 0) {
    r.error = negative_error("first", positional[0]);
    return r;
  }
  if (positional.size() < 2) {
    r.num2 = r.num1;
    r.second = SecondNumber::missing;
    return r;
  }
  r.num2 = parse_range_number(positional[1].c_str());
  if (r.num2 < 0) {
    r.error = negative_error("second", positional[1]);
  } else if (r.num2 < r.num1) {
    r.num2 = r.num1;
    r.second = SecondNumber::corrected;
  }
  return r;
}

std::string second_number_message(const RangeArguments& r) {
  const std::string range = std::to_string(r.num1) + " - " + std::to_string(r.num1);
  switch (r.second) {
    case SecondNumber::missing:
      return "I can not find the second parameter. The range " + range + " will be searched";
    case SecondNumber::corrected:
      return "The second number must be not smaller than the first one. The range  " + range +
             " will be searched instead";
    case SecondNumber::given:
      break;
  }
  return "";
}
