// Reading a task's result strictly, and comparing two results of a unit.
#include "tools/boinc/result_check.hpp"

#include "app/boinc/work_unit.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The text's lines, each ended by a line end; false when the last one has none.
bool split_lines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  // An empty text has no lines and passes. "a\nb" is refused, with only "a" in lines.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool read_number(const std::string& s, uint64_t& v) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// "range 12", or "slice 0-2500 of range 12".
std::string part_text(uint64_t range, const RangeSlice& slice) {
  return (slice.whole() ? "" : "slice " + slice_text(slice) + " of ") + "range " + std::to_string(range);
}

// These must match the text in the cycles file exactly, including the blank that begins the tail.
constexpr std::string_view cycle_heading = "New cycle found!!";
constexpr std::string_view too_long_tail = " produces too long sequence";

}  // namespace

bool read_unit_result(const WorkUnit& unit, const std::string& digest_path, const std::string& cycles_path,
                      UnitResult& result, std::string& fault) {
  // Everything is gathered in r and moved to result at the very end, so a refused result leaves
  // the caller's object unchanged.
  UnitResult r;
  std::string text;
  std::vector<std::string> lines;
  if (!read_task_file(digest_path, text)) return fault = "cannot read the digest file " + digest_path, false;
  if (!split_lines(text, lines)) return fault = digest_path + ": the last line has no line end", false;
  // Both ends count: a unit of ranges 12 to 14 needs 3 lines.
  if (lines.size() != unit.last - unit.first + 1) {
    fault = digest_path + ": " + std::to_string(lines.size()) + " digest lines for the " +
            std::to_string(unit.last - unit.first + 1) + " ranges of " + work_unit_name(unit);
    return false;
  }
  DigestCounts sum;
  for (size_t i = 0; i < lines.size(); ++i) {
    RangeDigest d;
    std::string why;
    if (!parse_digest_line(lines[i], d, why)) {
      return fault = digest_path + " line " + std::to_string(i + 1) + ": " + why, false;
    }
    // Line i must carry range first + i, which rules out gaps, duplicates and any other order at
    // once: for ranges 12 to 14 the second line must be range 13.
    if (d.range != unit.first + i || d.digits != unit.digits || d.slice != unit.slice) {
      fault = digest_path + " line " + std::to_string(i + 1) + ": " + part_text(d.range, d.slice) + " of class " +
              std::to_string(d.digits) + " where " + part_text(unit.first + i, unit.slice) + " of class " +
              std::to_string(unit.digits) + " belongs";
      return false;
    }
    sum += d.counts;
    r.digests.push_back(d);
    r.digest_lines.push_back(lines[i]);
  }
  if (!read_task_file(cycles_path, r.cycles_text)) return fault = "cannot read the cycles file " + cycles_path, false;
  if (!split_lines(r.cycles_text, lines)) return fault = cycles_path + ": the last line has no line end", false;
  // The loop head does not advance i; each branch that goes on must do so itself.
  for (size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    const std::string where = cycles_path + " line " + std::to_string(i + 1);
    if (line == cycle_heading) {
      ReportedCycle c;
      uint64_t v = 0;
      // This stops at the first line that is no number and leaves it to the outer loop, so a
      // heading directly after 220, 284 opens the next report.
      for (++i; i < lines.size() && read_number(lines[i], v); ++i) c.members.push_back(v);
      if (c.members.size() < 2) return fault = where + ": a cycle report with fewer than 2 members", false;
      r.cycles.push_back(c);
      continue;
    }
    uint64_t n = 0;
    // The size test ensures that something stands before the tail. The number is only checked for
    // form; the line is kept as written.
    if (line.size() > too_long_tail.size() && line.ends_with(too_long_tail) &&
        read_number(line.substr(0, line.size() - too_long_tail.size()), n)) {
      r.too_long_lines.push_back(line);
      ++i;
      continue;
    }
    return fault = where + ": not a line of a cycles file: '" + line + "'", false;
  }
  // The cycles file must account for what the digests claim: if their counts add up to 2 cycles
  // and the file reports 1, the result is refused.
  if (r.cycles.size() != sum.cycles || r.too_long_lines.size() != sum.too_long) {
    fault = cycles_path + ": " + std::to_string(r.cycles.size()) + " cycles and " +
            std::to_string(r.too_long_lines.size()) + " too-long lines where the digests count " +
            std::to_string(sum.cycles) + " and " + std::to_string(sum.too_long);
    return false;
  }
  result = std::move(r);
  return true;
}

bool results_agree(const UnitResult& a, const UnitResult& b, std::string& difference) {
  // Equal sizes are needed first, because the loop indexes b by the positions of a.
  if (a.digests.size() != b.digests.size()) return difference = "another number of ranges", false;
  for (size_t i = 0; i < a.digests.size(); ++i) {
    const RangeDigest& x = a.digests[i];
    const RangeDigest& y = b.digests[i];
    if (x.range != y.range || x.digits != y.digits || !(x.iq_list == y.iq_list) || x.slice != y.slice) {
      return difference = part_text(x.range, x.slice) + ": different work (another range, slice, class or iq list)",
             false;
    }
    if (!(x.counts == y.counts)) return difference = part_text(x.range, x.slice) + ": the digests differ", false;
  }
  // The files are compared byte for byte, so the same cycles in another order count as a
  // difference here, unlike in same-cycles.
  if (a.cycles_text != b.cycles_text) return difference = "the cycles files differ", false;
  return true;
}

bool unit_of_output_path(const std::string& path, WorkUnit& unit) {
  // <unit>_<replica>[_r<random>]_<file>: the server adds the random part to the names of the
  // files it accepts uploads for.
  std::string name = std::filesystem::path(path).filename().string();
  // Cuts the last "_" part off name if it is a number, or "r" and a number for the random part.
  // name stays as it was when the part does not fit, which lets the optional part be tried without
  // harm.
  const auto drop_number = [&name](bool random_part) {
    const size_t us = name.rfind('_');
    if (us == std::string::npos) return false;
    std::string tail = name.substr(us + 1);
    if (random_part) {
      if (tail.size() < 2 || tail[0] != 'r') return false;
      tail.erase(0, 1);
    }
    uint64_t v = 0;
    if (!read_number(tail, v)) return false;
    name.resize(us);
    return true;
  };
  if (!drop_number(false)) return false;
  // The random part may be absent, so the answer is ignored: u_1_r77_0 shrinks to u_1_r77, u_1 and
  // u, while u_1_0 goes to u_1, stays so here, and then becomes u. Cutting from the right leaves
  // underscores within the unit's own name alone.
  drop_number(true);
  if (!drop_number(false)) return false;
  return parse_work_unit_name(name, unit);
}
