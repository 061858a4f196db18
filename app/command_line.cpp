// Reading the command line: the option table, the range numbers and the settling of num2.
#include "app/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/kernel_choice.hpp"
#include "search/digit_class.hpp"

// Turns argv into a CommandLine and its range texts into numbers, in two stages.
// parse_command_line looks each option up in option_rules and lets that rule's setter check and
// store the value, while the other arguments collect unread in positional. settle_range_numbers
// reads them later against the bounds of a digit class, since --digits may follow the numbers it
// governs. Faults travel as message text, in an error field or a returned string, where empty
// means none; nothing here prints or exits. The help text and the messages about a slice or a
// replaced second number are built here too.
const char* const usage_lines[usage_line_count] = {
    "Valdrin version " VALDRIN_VERSION,
    "is designed to look for all Aliquot cycles (or in other words sociable numbers) which element preceding the maximal element is even and 15 digits long.",
    "Program usage:",
    "valdrin <num1> <num2>",
    "Then the search will start in the range from <num1> to <num2> (both numbers are included in the range)",
    "Numbers <num1> and <num2> should be between 0 and 83333333",
    "All found cycles will be written to the file",
    "output_korvat_<num1>-<num2>.txt",
    "Programmed by Tolvanek",
};

// Picks the line by its index, so the version has to stay the first entry of usage_lines.
const char* version_line() { return usage_lines[0]; }

const char* program_version() { return VALDRIN_VERSION; }

namespace {

// "             6: 0, 7: 0, 8: 8, 9: 83, 10: 1249, ...": each class's last range, from the list rules.
std::string last_ranges_line() {
  // One blank short of the indent of the other continuation lines, because each entry adds its own
  // leading blank.
  std::string line = "            ";
  for (int32_t d = min_class_digits; d <= max_class_digits; ++d) {
    line += ' ';
    line += std::to_string(d);
    line += ": ";
    line += std::to_string(class_with_last_range(d).last_range);
    if (d < max_class_digits) line += ',';
  }
  return line;
}

}  // namespace

std::vector<std::string> help_lines(int32_t hardware_threads, const std::string& auto_kernels) {
  std::vector<std::string> lines(usage_lines, usage_lines + usage_line_count);
  // The limits shown come from the constants that set_threads and set_digits test, so a changed
  // limit needs no edit here. A new option does: nothing in this text is generated from
  // option_rules.
  lines.insert(lines.end(), {
      "",
      "Options, anywhere among the arguments:",
      "--threads N  search N ranges at once, 1 to " + std::to_string(max_threads) +
          " (default: every hardware thread, here " + std::to_string(hardware_threads) + ")",
      "--progress   show the status line on standard error even when it is not a terminal",
      "--quiet      show no status line",
      "--resume     continue the interrupted run of the same num1 num2 in this directory",
      "--digits D   search the class of D-digit n, " + std::to_string(min_class_digits) + " to " +
          std::to_string(max_class_digits) + " (default " + std::to_string(default_class_digits) +
          "): its files are output_korvat_dD_<num1>-<num2>.txt and so on, its list iqs_selk_dD.txt",
      "             (valdrin-iqlist --digits D writes it); for 15 digits the names above",
      "             the last range of each class, after which no range holds a pair:",
      last_ranges_line(),
      "--iq-list F  read the iq list from file F instead of the class's list (any part of a list",
      "             splits a search by iq; a resume must read the same list)",
      "--slice A-B  search only blocks A to B-1 of the one range num1 (num2 missing or equal): a",
      "             range's window of 1,000,000 q is 10,000 blocks of 100, block b starting at",
      "             entry 100 b, as the progress lines count; 0-10000 is the whole range. The files",
      "             end in _slice_A-B.txt and the work log line names the slice (valdrin-plan",
      "             prints the slices of a plan of equal parts)",
      "--priority P low: search at idle priority (nice 19 and the idle I/O class; on Windows",
      "             IDLE_PRIORITY_CLASS), so that the machine stays responsive; normal (default)",
      "--kernels K  the processor kernels of the arithmetic: auto (the default: the best this",
      "             processor runs, here " + auto_kernels + "), scalar, avx2 or avx512; every set gives the",
      "             same results, and a set the processor lacks is refused",
      "--help       print this text",
      "--version    print the version line",
  });
  return lines;
}

namespace {

// One option: its name, whether it takes a value, and what it sets. apply gives "" or the
// complaint about the value.
struct OptionRule {
  const char* name;
  // When true, the value is what follows "=" or else the next argument; when false, apply gets an
  // empty value and an "=" is refused.
  bool takes_value;
  std::string (*apply)(CommandLine& c, std::string_view value);
};

// Each character has to be a digit, so "+4" and "4x" are refused, while a leading zero does no
// harm: "01" is 1.
std::string set_threads(CommandLine& c, std::string_view value) {
  int64_t n = 0;
  bool digits = !value.empty() && value.size() <= 9;
  for (char ch : value) {
    if (ch < '0' || ch > '9') digits = false;
    n = n * 10 + (ch - '0');
  }
  if (!digits || n < 1 || n > max_threads) {
    return "valdrin: --threads needs a whole number from 1 to " + std::to_string(max_threads) + ", not \"" +
           std::string(value) + "\"";
  }
  c.threads = static_cast<int32_t>(n);
  return "";
}

// These setters ignore their value, which is empty for a flag. --progress and --quiet write the
// same field, so the later one on the command line wins.
std::string set_progress(CommandLine& c, std::string_view) { c.status = StatusMode::on; return ""; }
std::string set_quiet(CommandLine& c, std::string_view) { c.status = StatusMode::off; return ""; }
std::string set_help(CommandLine& c, std::string_view) { c.help = true; return ""; }
std::string set_version(CommandLine& c, std::string_view) { c.version = true; return ""; }
std::string set_plain(CommandLine& c, std::string_view) { c.plain = true; return ""; }
std::string set_serial(CommandLine& c, std::string_view) { c.serial = true; return ""; }
std::string set_resume(CommandLine& c, std::string_view) { c.resume = true; return ""; }

std::string set_iq_list(CommandLine& c, std::string_view value) {
  // An empty value does get this far, from "--iq-list=" or from an empty argument after the
  // option.
  if (value.empty()) return "valdrin: --iq-list needs a file name";
  c.iq_list_file = std::string(value);
  return "";
}

std::string set_slice(CommandLine& c, std::string_view value) {
  std::string fault;
  // Only the slice's own text is judged here. Whether it goes with the ranges is left to
  // slice_mismatch, because the range numbers may still follow and are not read yet.
  if (!parse_slice_text(value, c.slice, fault)) return "valdrin: --slice: " + fault;
  return "";
}

std::string set_priority(CommandLine& c, std::string_view value) {
  // The match is exact, so "Low" or an empty value gets the complaint below.
  if (value == "low" || value == "normal") {
    c.priority = value == "low" ? Priority::low : Priority::normal;
    return "";
  }
  return "valdrin: --priority needs low or normal, not \"" + std::string(value) + "\"";
}

std::string set_kernels(CommandLine& c, std::string_view value) {
  if (!valid_kernel_choice(std::string(value))) {
    return "valdrin: --kernels needs " + std::string(kernel_choices) + ", not \"" + std::string(value) + "\"";
  }
  c.kernels = std::string(value);
  return "";
}

std::string set_digits(CommandLine& c, std::string_view value) {
  const bool digits = value.size() >= 1 && value.size() <= 2 &&
                      std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  // std::stoi sees only one or two digits, so it can neither throw nor overflow. Other text, such
  // as "x" or "123", becomes 0, which lies below the smallest class and so meets the same refusal
  // as a number out of range.
  const int32_t d = digits ? std::stoi(std::string(value)) : 0;
  if (d < min_class_digits || d > max_class_digits) {
    return "valdrin: --digits needs a whole number from " + std::to_string(min_class_digits) + " to " +
           std::to_string(max_class_digits) + ", not \"" + std::string(value) + "\"";
  }
  c.digits = d;
  return "";
}

// A new option needs a setter and a row here; the parser itself does not change. Names include the
// dashes, as they are compared with the argument's text up to any "=".
const OptionRule option_rules[] = {
    {"--threads", true, set_threads},
    {"--progress", false, set_progress},
    {"--quiet", false, set_quiet},
    {"--help", false, set_help},
    {"--version", false, set_version},
    {"--plain", false, set_plain},
    {"--serial", false, set_serial},
    {"--resume", false, set_resume},
    {"--digits", true, set_digits},
    {"--iq-list", true, set_iq_list},
    {"--slice", true, set_slice},
    {"--priority", true, set_priority},
    {"--kernels", true, set_kernels},
};

const OptionRule* find_option(std::string_view name) {
  for (const OptionRule& rule : option_rules) {
    // The whole name must match; a shortened one such as "--thread" is unknown.
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// A single dash does not make an option, so "-5" goes on as a range number and is refused there,
// with a message about numbers. A bare "--" does count as an option, and ends as an unknown one.
bool is_option(const char* arg) { return std::strncmp(arg, "--", 2) == 0; }

}  // namespace

// Stops at the first fault, so the options after it are not applied: with a bad option before
// --help, error is set and help is not. Without a fault all arguments are read, even after --help.
CommandLine parse_command_line(int argc, char** argv) {
  CommandLine c;
  for (int i = 1; i < argc; ++i) {
    if (!is_option(argv[i])) {
      c.positional.emplace_back(argv[i]);
      continue;
    }
    const std::string_view arg = argv[i];
    const size_t equals = arg.find('=');
    // Without an "=" equals is npos, and substr then gives the whole argument. The split is at the
    // first "=", so "--iq-list=a=b" names the file "a=b".
    const std::string_view name = arg.substr(0, equals);
    const OptionRule* rule = find_option(name);
    if (rule == nullptr) {
      c.error = "valdrin: unknown option \"" + std::string(name) + "\" (valdrin --help lists the options)";
      return c;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!rule->takes_value) {
        c.error = "valdrin: option " + std::string(name) + " takes no value";
        return c;
      }
      value = arg.substr(equals + 1);
    } else if (rule->takes_value) {
      if (i + 1 == argc) {
        c.error = "valdrin: option " + std::string(name) + " needs a value";
        return c;
      }
      // The next argument is taken as it stands, even if it looks like an option: "--iq-list
      // --quiet" names a file "--quiet". Advancing i here keeps the loop from reading it a second
      // time.
      value = argv[++i];
    }
    c.error = rule->apply(c, value);
    if (!c.error.empty()) return c;
  }
  return c;
}

int32_t parse_range_number(const char* text) {
  // strtol skips leading blanks and stops at the first character that does not fit, so "12abc"
  // reads as 12 and "abc" as 0.
  const long v = std::strtol(text, nullptr, 10);  // clamped to long's range already
  // Matters where long has 64 bits: a bare cast would wrap 4294967297 to 1 and search a range
  // nobody asked for.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

namespace {

std::string negative_error(const char* which, const std::string& text) {
  return std::string("valdrin: the ") + which + " range number \"" + text +
         "\" is negative; range numbers are 0 or more";
}

// A range number of a class other than 15 digits: a decimal number from 0 to the class's last
// range. Gives -1 with error set otherwise.
int64_t class_range_number(const char* which, const std::string& text, const DigitClass& bounds, std::string& error) {
  const std::string range = "0 to " + std::to_string(bounds.last_range) + " (the last range of the " +
                            std::to_string(bounds.digits) + "-digit class)";
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, v);
  // The digits must reach the end of the text: "12a" stops at the "a", and "-5" or " 5" fails on
  // its first character. Empty text needs its own test, since there stop equals end.
  if (text.empty() || text[0] < '0' || text[0] > '9' || stop != end) {
    error = std::string("valdrin: the ") + which + " range number \"" + text + "\" is not a whole number from " + range;
    return -1;
  }
  // A number too large for 64 bits still has all its digits consumed, so it passes the test above
  // and is reported here as beyond the range. ec must be tested too, because v then keeps its 0,
  // which would look valid.
  if (ec != std::errc() || v > bounds.last_range) {
    error = std::string("valdrin: the ") + which + " range number \"" + text + "\" is beyond " + range;
    return -1;
  }
  return static_cast<int64_t>(v);
}

// One range number as the class reads it; negative (error set) when refused.
int64_t range_number(const char* which, const std::string& text, const DigitClass& bounds, std::string& error) {
  // The two readers differ in strictness: for "12abc" the default class searches from 12, while
  // the others refuse it. The default class also gets no check against bounds.last_range here,
  // only the clamp to 32 bits.
  if (bounds.digits != default_class_digits) return class_range_number(which, text, bounds, error);
  const int32_t v = parse_range_number(text.c_str());
  if (v < 0) error = negative_error(which, text);
  return v;
}

}  // namespace

// Needs at least one entry in positional, as the first is read without a test. A refusal shows
// reliably only in error: a bad number also leaves num1 or num2 negative, but a third argument
// leaves both as read.
RangeArguments settle_range_numbers(const std::vector<std::string>& positional, const DigitClass& bounds) {
  RangeArguments r;
  r.num1 = range_number("first", positional[0], bounds, r.error);
  if (r.num1 < 0) return r;
  if (positional.size() < 2) {
    r.num2 = r.num1;
    r.second = SecondNumber::missing;
    return r;
  }
  r.num2 = range_number("second", positional[1], bounds, r.error);
  if (r.num2 < 0) {
    return r;
  } else if (positional.size() > 2 && bounds.digits != default_class_digits) {
    // The 15-digit class ignores what follows num2, as it always has; the others read strictly.
    r.error = "valdrin: a third range argument \"" + positional[2] + "\" was given; the " +
              std::to_string(bounds.digits) + "-digit class takes two range numbers, num1 and num2";
    return r;
  } else if (r.num2 < r.num1) {
    // The lower number is dropped, not swapped: "9 5" becomes 9 to 9, not 5 to 9. second records
    // this for second_number_message.
    r.num2 = r.num1;
    r.second = SecondNumber::corrected;
  }
  return r;
}

std::string slice_mismatch(const CommandLine& c, const RangeArguments& r) {
  // Expects settled numbers, so a missing or corrected num2 already equals num1: a slice with "7"
  // or "7 7" passes, with "7 8" it gives the message. A whole slice restricts nothing and goes
  // with any span.
  if (c.slice.whole() || r.num1 == r.num2) return "";
  return "valdrin: --slice " + slice_text(c.slice) + " is a slice of one range, but ranges " + std::to_string(r.num1) +
         " to " + std::to_string(r.num2) + " are given (give the range alone, or twice)";
}

std::string second_number_message(const RangeArguments& r) {
  // num1 stands twice on purpose: in both cases that use this text, settle_range_numbers has set
  // num2 to num1.
  const std::string range = std::to_string(r.num1) + " - " + std::to_string(r.num1);
  switch (r.second) {
    case SecondNumber::missing:
      return "I can not find the second parameter. The range " + range + " will be searched";
    case SecondNumber::corrected:
      return "The second number must be not smaller than the first one. The range  " + range +
             " will be searched instead";
    // Both numbers stand as they were typed, so there is nothing to tell and the result is empty.
    case SecondNumber::given:
      break;
  }
  return "";
}
