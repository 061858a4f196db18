// A slice of a range: blocks first ... end - 1 of its 10,000 blocks of 100 window entries (block
// b holds entries 100 b ... 100 b + 99), searched by a run of valdrin --slice on its own. Its text
// "<first>-<end>" ("0-2500" for the first quarter) is the same wherever it appears: the --slice
// option, the names of the run's files, its work log line and its digest line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The grid a slice is cut on: the progress lines' entries.
inline constexpr int32_t slice_grid_entries = 100;
inline constexpr int32_t slice_range_blocks = 10000;

struct RangeSlice {
  int32_t first_block = 0;
  int32_t end_block = slice_range_blocks;

  bool whole() const { return first_block == 0 && end_block == slice_range_blocks; }
  bool operator==(const RangeSlice&) const = default;
};

// "<first>-<end>".
std::string slice_text(const RangeSlice& s);

// Reads "<first>-<end>" (decimal, no sign, no leading zero) with 0 <= first < end <= 10,000.
// On a fault the result is false, s is unchanged and fault says what is wrong.
bool parse_slice_text(std::string_view text, RangeSlice& s, std::string& fault);
