// How a slice of a range (blocks first ... end - 1 of its 10,000 blocks of 100 window entries) is
// written wherever it appears: valdrin's --slice option, the names of a slice run's files, its
// work log line and its digest line all use "<first>-<end>", e.g. "0-2500" for the first quarter.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Blocks per range, the grid a slice is cut on (window entries 100 b ... 100 b + 99 form block b).
inline constexpr int32_t slice_grid_entries = 100;
inline constexpr int32_t slice_range_blocks = 10000;

// "<first>-<end>".
std::string slice_text(int32_t first_block, int32_t end_block);

// Reads "<first>-<end>" (decimal, no sign, no leading zero) with 0 <= first < end <= 10,000.
// On a fault the result is false and fault says what is wrong.
bool parse_slice_text(std::string_view text, int32_t& first_block, int32_t& end_block, std::string& fault);
