// The work log's block lines: composing them, and recognising them when a resume reads them back.
#include "app/worklog_lines.hpp"

#include <charconv>
#include <cstdio>

#include "platform/local_time.hpp"
#include "search/tick_counter.hpp"

namespace {

// The same text pieces build the block lines and recognise them again, so a change to one changes
// writer and reader together; logs written earlier would then no longer be read back. The opening
// line is parsed back into its range and slice, while the closing line is matched by its start and
// end alone, its seconds unread.
constexpr std::string_view doing_text = "Doing range ";
constexpr std::string_view range_unit_text = "*10e6";
constexpr std::string_view slice_word = " slice ";
constexpr std::string_view doing_end_text = "...";
constexpr std::string_view took_text = "Range took ";
constexpr std::string_view seconds_text = " sec.";

// The value's signed decimal text, with a "0" in front when that text is one character long.
std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() == 1 ? "0" + s : s;
}

// The size test comes first, since the subtraction would wrap for a shorter s.
bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::string timestamp_prefix(const std::tm& t) {
  // std::tm counts months from 0 and years from 1900, so tm_mon 0 prints as 01.
  return two_digits(t.tm_mday) + "/" + two_digits(t.tm_mon + 1) + "/" + std::to_string(t.tm_year + 1900) + ", " +
         two_digits(t.tm_hour) + "." + two_digits(t.tm_min) + "." + two_digits(t.tm_sec) + ": ";
}

std::string current_timestamp_prefix() {
  return timestamp_prefix(platform::local_time(std::time(nullptr)));
}

std::string doing_range_line(std::string_view prefix, uint64_t a, RangeSlice slice) {
  std::string line(prefix);
  line += doing_text;
  line += std::to_string(a);
  line += range_unit_text;
  if (!slice.whole()) {
    line += slice_word;
    line += slice_text(slice);
  }
  line += doing_end_text;
  return line;
}

std::string range_took_line(uint32_t t0, uint32_t t1) {
  char seconds[64];
  // For t0 = 4294967000 and t1 = 1204 the counter has wrapped: 296 + 1204 = 1500 ms, printed as
  // 1.5. %g keeps six significant digits, so 1234567 ms prints as 1234.57.
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(ticks_between(t0, t1)) / 1000.0);
  return std::string(took_text) + seconds + std::string(seconds_text);
}

bool read_doing_range_line(std::string_view line, uint64_t& a, RangeSlice& slice) {
  // The last occurrence is taken, so the prefix may hold any text.
  const size_t at = line.rfind(doing_text);
  if (at == std::string_view::npos || !ends_with(line, doing_end_text)) return false;
  std::string_view rest = line.substr(at + doing_text.size(), line.size() - at - doing_text.size() - doing_end_text.size());
  const size_t unit = rest.find(range_unit_text);
  if (unit == std::string_view::npos) return false;
  const std::string_view digits = rest.substr(0, unit);
  rest.remove_prefix(unit + range_unit_text.size());
  RangeSlice s;
  if (!rest.empty()) {
    std::string fault;
    // A slice that spells out the whole range is refused, because the writer leaves it out.
    if (rest.substr(0, slice_word.size()) != slice_word || !parse_slice_text(rest.substr(slice_word.size()), s, fault) ||
        s.whole()) {
      return false;
    }
  }
  // from_chars stops quietly at the first other character, so "12x" would pass as 12 without this
  // test.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), a).ec != std::errc()) return false;
  // Set last: on every false return both a and slice keep the caller's values.
  slice = s;
  return true;
}

bool read_doing_range_line(std::string_view line, uint64_t& a) {
  RangeSlice ignored;
  return read_doing_range_line(line, a, ignored);
}

bool is_range_took_line(std::string_view line) {
  return line.size() > took_text.size() + seconds_text.size() && line.substr(0, took_text.size()) == took_text &&
         ends_with(line, seconds_text);
}
