// The work unit of a volunteer grid: the class and the span of ranges one task searches (or a
// slice of one heavy range), as the small text file the project sends with the task, and the
// logical names of the task's files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/digit_class.hpp"
#include "search/range_slice.hpp"

// The logical names of a task's files: its input and its two outputs (the digest file and the
// cycles file of the span, copied there when the run is done).
inline constexpr const char* unit_input_name = "unit";
inline constexpr const char* unit_digest_name = "digest";
inline constexpr const char* unit_cycles_name = "cycles";

struct WorkUnit {
  int32_t digits = default_class_digits;
  uint64_t first = 0;  // the ranges first ... last, both searched
  uint64_t last = 0;
  RangeSlice slice;  // the blocks of range first (== last) searched; whole: all of each range

  WorkUnit() = default;
  WorkUnit(int32_t d, uint64_t a, uint64_t b, RangeSlice s = {}) : digits(d), first(a), last(b), slice(s) {}
  bool operator==(const WorkUnit&) const = default;
};

// The file's text:
//     valdrin work unit 1
//     digits <D>
//     ranges <first> <last>
//     slice <first block>-<end block>
// one line each, in this order; the slice line only for a slice of one range (a file of whole
// ranges has three lines, as before slices existed).
std::string work_unit_text(const WorkUnit& unit);

// Reads the text of a work unit file: the first line exactly as above, then each key once, the
// slice line optional; the class one of 6 ... 17, first <= last <= the class's last range, a
// slice as valdrin's --slice reads it, less than the whole range and only of one range
// (first == last). On a fault returns false with the reason in fault (the line's number and what
// is wrong).
bool parse_work_unit(std::string_view text, WorkUnit& unit, std::string& fault);

// The command line of the search a unit stands for, as valdrin reads it: the class, the slice,
// the span, the threads (0: valdrin's default, every hardware thread), no status line, and
// --resume when a checkpoint of the span is there to continue.
std::vector<std::string> unit_search_arguments(const WorkUnit& unit, int32_t threads, bool resume);

// The unit's name on the grid, "valdrin_d<D>_<first>-<last>", and for a slice
// "valdrin_d<D>_<a>-<a>_slice_<first block>-<end block>" (the slice as in valdrin's file names):
// the unit and its results are known by it on the server, and the project's programs read the
// unit back from it.
std::string work_unit_name(const WorkUnit& unit);
bool parse_work_unit_name(std::string_view name, WorkUnit& unit);

// The words of a line split at single blanks, as the unit's file (and a plan's line) has them;
// false when a word is empty (two blanks, a blank at an end, an empty line).
bool split_words(std::string_view line, std::vector<std::string_view>& words);

// The whole of a task's file at path, read as bytes into text; false when it cannot be opened
// or read.
bool read_task_file(const std::string& path, std::string& text);
