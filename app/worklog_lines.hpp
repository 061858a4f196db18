// The two lines of a range's block in the work log: the dated "Doing range" line, also on the
// console, and the "Range took" line; written by the range loop, read back when a resume checks
// that the work log ends with a complete block.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "search/range_slice.hpp"

// The dated prefix "dd/mm/yyyy, hh.mm.ss: " of local time t: day, month and the three clock
// fields in two digits (a "0" before a one-character value), the year in full.
std::string timestamp_prefix(const std::tm& t);

// timestamp_prefix of the current local time.
std::string current_timestamp_prefix();

// prefix, then "Doing range <a>*10e6...", or for a slice of the range (--slice)
// "Doing range <a>*10e6 slice <first>-<end>...", which never reads as the whole range's line.
std::string doing_range_line(std::string_view prefix, uint64_t a, RangeSlice slice = {});

// "Range took <seconds> sec." for the tick readings t0 and t1 of the wrapping millisecond
// counter: (t1 - t0) mod 2^32 milliseconds, in seconds in printf's %g form.
std::string range_took_line(uint32_t t0, uint32_t t1);

// The range a and slice of a line that doing_range_line wrote (any prefix); false when it is
// not one.
bool read_doing_range_line(std::string_view line, uint64_t& a, RangeSlice& slice);
bool read_doing_range_line(std::string_view line, uint64_t& a);  // the slice not asked for

// A line that range_took_line wrote.
bool is_range_took_line(std::string_view line);
