// The command line: the options (all starting with "--", anywhere among the arguments), the two
// range numbers with their strtol reading, and the settling of num2.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "search/range_slice.hpp"
#include "search/search_config.hpp"

// The nine lines printed when valdrin is run without arguments.
inline constexpr int usage_line_count = 9;
extern const char* const usage_lines[usage_line_count];

// The lines of --help: the usage lines, then the options; auto_kernels is the kernel set that
// --kernels auto picks on this machine.
std::vector<std::string> help_lines(int32_t hardware_threads, const std::string& auto_kernels);

// "Valdrin version 1.0", the line of --version.
const char* version_line();

// "1.0", the program's version (the project's in CMakeLists.txt), for the digest lines.
const char* program_version();

// Whether the status line is shown on standard error.
enum class StatusMode : uint8_t {
  automatic,  // when standard error is a terminal
  on,         // --progress
  off,        // --quiet
};

// The scheduling priority of the search.
enum class Priority : uint8_t {
  normal,  // --priority normal (the default)
  low,     // --priority low: idle priority, so that a lent machine stays responsive
};

inline constexpr int32_t max_threads = 1024;

// What a command line asks for. An option is a field here and a row in the option table of
// command_line.cpp.
struct CommandLine {
  int32_t threads = 0;                        // --threads N (1 to max_threads); 0: all hardware threads
  StatusMode status = StatusMode::automatic;  // --progress / --quiet; the later one counts
  bool help = false;                          // --help
  bool version = false;                       // --version
  bool plain = false;                         // --plain: the plain reference arithmetic (comparison runs)
  bool serial = false;                        // --serial: fast arithmetic, pairs followed one at a time
  bool resume = false;                        // --resume: continue the interrupted run of num1 num2
  int32_t digits = default_class_digits;      // --digits D: the class of D-digit n (6 to 17)
  std::string iq_list_file;                   // --iq-list FILE: the list read instead of the class's; empty: the class's
  RangeSlice slice;                           // --slice FIRST-END: only these blocks of the one range num1
  Priority priority = Priority::normal;       // --priority low|normal
  std::string kernels = "auto";               // --kernels K: auto, scalar, avx2 or avx512
  std::vector<std::string> positional;        // the other arguments in order: num1, num2, ...
  std::string error;                          // non-empty: the command line is refused with this line
};

// Reads argv[1 ... argc-1]. An argument starting with "--" is an option, "--name value" or
// "--name=value" for an option with a value; everything else (including "-5") is positional.
// An unknown option, a missing or bad value, or a value given to an option without one sets
// error (the first fault found) and stops the reading.
CommandLine parse_command_line(int argc, char** argv);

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
  int64_t num1 = 0;
  int64_t num2 = 0;
  SecondNumber second = SecondNumber::given;
  std::string error;  // non-empty when the arguments are refused (with the reason)
};

// num1 and num2 from the positional arguments (at least one). For 15 digits each is read as
// parse_range_number does (a negative one is refused) and further arguments are ignored; for the
// other classes as an unsigned 64-bit decimal number, refused when it is not one or when it lies
// beyond the class's last range, and a third argument is refused.
RangeArguments settle_range_numbers(const std::vector<std::string>& positional, const DigitClass& bounds);

// Why c's --slice does not fit the settled range numbers r of the class bounds (a slice is of
// one range), or empty.
std::string slice_mismatch(const CommandLine& c, const RangeArguments& r);

// The console line for a missing or corrected num2; empty when it was given.
std::string second_number_message(const RangeArguments& r);
