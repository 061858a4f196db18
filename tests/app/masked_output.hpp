// Output of a valdrin run with its timing and date texts masked, for comparing runs: the date of
// the dated lines, the seconds of the "Range took" lines, and the scan's progress lines (range 0
// has them; their seconds vary) dropped.
#pragma once
#include <string>

inline bool all_digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// The length of a dated prefix "dd/mm/yyyy, hh.mm.ss: " at the start of line, or 0.
inline size_t dated_prefix_length(const std::string& line) {
  const size_t comma = line.find(", ");
  if (comma == std::string::npos || comma < 7 || line.size() < comma + 12) return 0;
  const std::string date = line.substr(0, comma), clock = line.substr(comma + 2, 10);
  const bool date_ok = date[2] == '/' && date[5] == '/' && all_digits(date.substr(0, 2)) &&
                       all_digits(date.substr(3, 2)) && all_digits(date.substr(6));
  const bool clock_ok = clock[2] == '.' && clock[5] == '.' && clock.substr(8) == ": " && all_digits(clock.substr(0, 2)) &&
                        all_digits(clock.substr(3, 2)) && all_digits(clock.substr(6, 2));
  return date_ok && clock_ok ? comma + 12 : 0;
}

// A progress line of the scan: "q = <i> is done. Time = <s>".
inline bool progress_line(const std::string& line) {
  const std::string head = "q = ", middle = " is done. Time = ";
  const size_t m = line.find(middle);
  return line.rfind(head, 0) == 0 && m != std::string::npos && all_digits(line.substr(head.size(), m - head.size())) &&
         all_digits(line.substr(m + middle.size()));
}

// Masks the date of the dated lines and the seconds of the "Range took" lines, and drops the
// scan's progress lines (range 0 has them; their seconds vary), or with keep_progress keeps them
// with their seconds masked, so a progress line out of place shows.
inline std::string masked(const std::string& text, bool keep_progress = false) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (progress_line(line) && !keep_progress) continue;
    const std::string took = "Range took ", sec = " sec.";
    if (progress_line(line)) {
      out += line.substr(0, line.find(" is done. Time = ")) + " is done. Time = <s>";
    } else if (line.rfind(took, 0) == 0 && line.size() > took.size() + sec.size() && line.substr(line.size() - sec.size()) == sec) {
      out += "Range took <s> sec.";
    } else if (const size_t n = dated_prefix_length(line); n > 0) {
      out += "<date>: " + line.substr(n);
    } else {
      out += line;
    }
    if (ended) out += '\n';
  }
  return out;
}
