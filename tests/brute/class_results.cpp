// Class results as text: written as a search writes its cycles file, and read back from one.
#include "class_results.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

// Turns class results into the lines of a cycles file and back, and spells out how two results
// differ. Writer and parser share the two strings below, so written text parses back to equal
// results, order and repeats included. Parsing does not sort: both sides must be sorted before
// they are compared or passed to results_difference.
const std::string header = "New cycle found!!";
const std::string too_long_tail = " produces too long sequence";

bool parse_number(const std::string& s, uint64_t& v) {
  // The digit check also keeps s[0] off an empty string; "22x" then fails on end, a number past 64
  // bits on ec.
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string cycle_text(const std::vector<uint64_t>& c) {
  std::string s;
  for (uint64_t m : c) {
    if (!s.empty()) s += ' ';
    s += std::to_string(m);
  }
  return s;
}

}  // namespace

void ClassResults::sort() {
  // Orders whole cycles lexicographically; the members inside each keep their reported order.
  std::sort(cycles.begin(), cycles.end());
  std::sort(too_long.begin(), too_long.end());
}

std::string results_text(const ClassResults& r) {
  std::string s;
  for (const auto& c : r.cycles) {
    s += header + "\n";
    for (uint64_t m : c) s += std::to_string(m) + "\n";
  }
  for (uint64_t n : r.too_long) s += std::to_string(n) + too_long_tail + "\n";
  return s;
}

ClassResults parse_cycles_text(const std::string& text, std::string& error) {
  ClassResults r;
  std::istringstream in(text);
  std::string line;
  bool in_cycle = false;
  for (int number = 1; std::getline(in, line); ++number) {
    uint64_t v = 0;
    if (line == header) {
      r.cycles.emplace_back();
      in_cycle = true;
    } else if (line.size() > too_long_tail.size() && line.ends_with(too_long_tail) &&
               parse_number(line.substr(0, line.size() - too_long_tail.size()), v)) {
      r.too_long.push_back(v);
      // Closes the cycle: a bare number after this line is an error until the next header.
      in_cycle = false;
    } else if (in_cycle && parse_number(line, v)) {
      r.cycles.back().push_back(v);
    } else {
      // Results read before the bad line are still returned, and success never clears error, so
      // callers pass it in empty.
      error = "line " + std::to_string(number) + " is no result line: \"" + line + "\"";
      return r;
    }
  }
  return r;
}

std::string results_difference(const ClassResults& expected, const ClassResults& actual) {
  std::ostringstream s;
  auto list = [&](const char* what, const auto& a, const auto& b, auto show) {
    for (const auto& x : a) {
      // Tests presence only, and needs b sorted.
      if (!std::binary_search(b.begin(), b.end(), x)) s << what << show(x) << "\n";
    }
  };
  auto show_cycle = [](const std::vector<uint64_t>& c) { return cycle_text(c); };
  auto show_n = [](uint64_t n) { return std::to_string(n); };
  list("missing cycle: ", expected.cycles, actual.cycles, show_cycle);
  list("extra cycle: ", actual.cycles, expected.cycles, show_cycle);
  list("missing too-long n: ", expected.too_long, actual.too_long, show_n);
  list("extra too-long n: ", actual.too_long, expected.too_long, show_n);
  // Reached when only repeats differ: {220 284} twice against once lists nothing above.
  if (s.str().empty() && !(expected == actual)) s << "the same lines, but repeated a different number of times\n";
  return s.str();
}
