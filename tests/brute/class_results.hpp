// What a whole class search writes to its cycles files, as a set: the cycle reports ("New cycle
// found!!" and the members, first the element before the maximum) and the too-long lines. Both the
// brute-force enumeration and a run of valdrin are read into this form and compared.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ClassResults {
  std::vector<std::vector<uint64_t>> cycles;  // members as reported: n, s(n) = the maximum, ...
  std::vector<uint64_t> too_long;             // the n of "<n> produces too long sequence"

  // Sorted by n (cycles by their first member), so two searches that wrote them in different
  // orders compare equal.
  void sort();
  bool operator==(const ClassResults&) const = default;
};

// The lines a search writes for these results, in this order: each cycle report, then each
// too-long line.
std::string results_text(const ClassResults& r);

// Reads the cycle reports and too-long lines of a cycles file. A line that is neither a header, a
// member nor a too-long line sets error (with its line number) and stops the reading.
ClassResults parse_cycles_text(const std::string& text, std::string& error);

// A short account of the difference of two sorted results, for a failed comparison ("" when
// they are equal).
std::string results_difference(const ClassResults& expected, const ClassResults& actual);
