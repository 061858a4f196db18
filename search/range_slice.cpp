// The text of a slice of a range and its strict reader.
#include "search/range_slice.hpp"

#include <charconv>

#include "search/window.hpp"

static_assert(slice_grid_entries * slice_range_blocks == window_size);

namespace {

// A block number: decimal digits only, no leading zero, at most slice_range_blocks.
bool block_number(std::string_view t, int32_t& v) {
  if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
  if (t.size() > 1 && t[0] == '0') return false;
  return std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc() && v <= slice_range_blocks;
}

}  // namespace

std::string slice_text(const RangeSlice& s) { return std::to_string(s.first_block) + "-" + std::to_string(s.end_block); }

bool parse_slice_text(std::string_view text, RangeSlice& s, std::string& fault) {
  const size_t dash = text.find('-');
  int32_t a = 0, b = 0;
  if (dash == std::string_view::npos || !block_number(text.substr(0, dash), a) ||
      !block_number(text.substr(dash + 1), b)) {
    fault = '"';
    fault += text;
    fault += "\" is not a slice FIRST-END of block numbers from 0 to " + std::to_string(slice_range_blocks);
    return false;
  }
  if (a >= b) {
    fault = "the slice \"";
    fault += text;
    fault += "\" is empty (its first block must be below its end)";
    return false;
  }
  s = {a, b};
  return true;
}
