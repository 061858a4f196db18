// valdrin-iqlist: writes the iq list file of a digit class ("iqs_selk.txt" for 15 digits) that
// the search reads.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.hpp"
#include "platform/process.hpp"
#include "search/search_config.hpp"
#include "search/iq_list_rules.hpp"
#include "app/iq_list_output.hpp"

namespace {

// The help text; the class's numbers come from its home (search/digit_class.hpp).
std::string usage_text() {
  const std::string digits = std::to_string(min_class_digits) + " <= D <= " + std::to_string(max_class_digits) +
                             ": N = 10^D (default " + std::to_string(default_class_digits) + ")";
  return "Usage: valdrin-iqlist [-o FILE] [--digits D | --limit N]\n"
         "Writes the iq list that valdrin reads: every even iq <= N whose prime factors are all\n"
         "at most 53 and that can start a candidate of the search, as \"iq sigma(iq)\" lines,\n"
         "iq ascending.\n"
         "\n"
         "  -o FILE      write to FILE (default: the list name of the class, " +
         class_iq_list_name(default_class_digits) + " for\n"
         "               " + std::to_string(default_class_digits) +
         " digits, iqs_selk_d<D>.txt for the others, in the current directory);\n"
         "               - writes to standard output\n"
         "  --digits D   the list of the D-digit class, " + digits + "\n"
         "  --limit N    largest iq, 1 <= N <= " + std::to_string(iq_list_max_limit) + " (default 10^D)\n"
         "  --help       show this text and exit\n"
         "  --version    show the version and exit\n"
         "\n"
         "The file is written under a temporary name in the same directory and renamed when\n"
         "complete, so an interrupted run never leaves a partial list.\n";
}

// Reports a command-line error and returns the exit status for it.
int usage_error(const std::string& message) {
  // The message quotes what the user typed, so it goes in through %s: a percent sign in an
  // argument is printed as it stands.
  std::fprintf(stderr, "valdrin-iqlist: %s\nTry 'valdrin-iqlist --help'.\n", message.c_str());
  // Status 2 is kept for a wrong command line; main returns 1 when the list cannot be written.
  return 2;
}

// Parses a plain decimal number; false unless the whole text is a number in low ... high.
bool parse_number(const char* text, uint64_t low, uint64_t high, uint64_t& value) {
  const char* end = text + std::strlen(text);
  // Refuses an empty text and one that starts with a sign or a blank, before any conversion.
  if (text == end || *text < '0' || *text > '9') return false;
  const auto [stop, ec] = std::from_chars(text, end, value);
  // All of the text must be used up, so "12x" fails with stop short of end, and a number too large
  // for 64 bits fails through ec. A number outside low ... high has already been stored in value
  // by then, so a caller must not use value after false.
  return ec == std::errc() && stop == end && value >= low && value <= high;
}

}  // namespace

// Settles the whole command line first, then generates the list once, for standard output or for a
// file. Nothing is generated or opened while an argument may still be refused.
int main(int argc, char** raw_argv) {
  platform::prepare_standard_descriptors();
  const std::vector<std::string> argv = platform::program_arguments(argc, raw_argv);
  std::string output;
  // Zero can stand for "not given" because --limit accepts nothing below 1.
  uint64_t limit = 0;  // 0: 10^D
  uint64_t digits = default_class_digits;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Arguments are handled from left to right: a wrong one before --help is reported instead, and
    // whatever follows --help is not looked at.
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("valdrin-iqlist " VALDRIN_VERSION);
      return 0;
    }
    if (arg == "-o" || arg == "--limit" || arg == "--digits") {
      if (i + 1 >= argc) return usage_error("option " + arg + " needs a value");
      // Steps i onto the value, so the loop goes on behind it: with --digits at 1, the value is
      // argv[2] and the next argument read is argv[3]. The value is taken whatever it looks like,
      // even "--help". When an option is repeated, the last one counts.
      const char* value = argv[++i].c_str();
      if (arg == "-o") {
        output = value;
        if (output.empty()) return usage_error("-o needs a file name");
      } else if (arg == "--limit") {
        if (!parse_number(value, 1, iq_list_max_limit, limit)) {
          return usage_error("invalid limit '" + std::string(value) +
                             "': give a decimal number from 1 to " + std::to_string(iq_list_max_limit));
        }
      } else if (!parse_number(value, min_class_digits, max_class_digits, digits)) {
        return usage_error("invalid number of digits '" + std::string(value) + "': give a whole number from " +
                           std::to_string(min_class_digits) + " to " + std::to_string(max_class_digits));
      }
      continue;
    }
    return usage_error("unknown argument '" + arg + "'");
  }
  // Done after the loop so that the order of --digits and --limit does not matter. With "--limit
  // 1000 --digits 15" the list ends at 1000 but still gets the default name of the 15-digit class.
  const DigitClass bounds = digit_class(static_cast<int32_t>(digits));
  if (output.empty()) output = class_iq_list_name(bounds.digits);
  if (limit == 0) limit = bounds.n_ceiling;

  // Here the list is written straight out, with no temporary file and no closing message that
  // would mix with its lines.
  if (output == "-") {
    const std::vector<iq_pair> list = generate_iq_list(limit);
    if (!write_iq_pairs(platform::standard_output, list)) {
      std::fprintf(stderr, "valdrin-iqlist: cannot write to standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // The temporary file comes first, so an unusable directory fails before the work is done.
  iq_list_output file;
  std::string error;
  if (!open_iq_list_output(output, file, error)) {
    std::fprintf(stderr, "valdrin-iqlist: %s\n", error.c_str());
    return 1;
  }
  const std::vector<iq_pair> list = generate_iq_list(limit);
  if (!commit_iq_list_output(file, list, error)) {
    std::fprintf(stderr, "valdrin-iqlist: %s\n", error.c_str());
    return 1;
  }
  std::printf("valdrin-iqlist: wrote %zu iq values to %s\n", list.size(), output.c_str());
  return 0;
}
