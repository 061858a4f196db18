// The work unit file and name (whole ranges or a slice of one): writing, strict reading, the
// search's command line, and reading a task's files whole.
#include "app/boinc/work_unit.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "app/command_line.hpp"
#include "search/search_config.hpp"

namespace {

constexpr std::string_view first_line = "valdrin work unit 1";

// The whole of text as an unsigned decimal number.
bool read_number(std::string_view text, uint64_t& value) {
  // Refuses an empty text, a sign or a leading blank before from_chars sees it. The test of end
  // then refuses "12x", and ec a number too large for 64 bits. value may have been changed even
  // when the result is false, so callers read into locals.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A unit's class and span are sound: the class one valdrin searches, the span within it, a
// slice only of one range.
bool sound_unit(const WorkUnit& u, std::string& fault) {
  // The class is checked first because the lookup of its last range below needs a class within
  // these bounds.
  if (u.digits < min_class_digits || u.digits > max_class_digits) {
    fault = "digits " + std::to_string(u.digits) + " is not a class from " + std::to_string(min_class_digits) +
            " to " + std::to_string(max_class_digits);
    return false;
  }
  const uint64_t last_range = class_with_last_range(u.digits).last_range;
  if (u.first > u.last || u.last > last_range) {
    fault = "ranges " + std::to_string(u.first) + " " + std::to_string(u.last) + " is not a span within 0 ... " +
            std::to_string(last_range) + " of the " + std::to_string(u.digits) + "-digit class";
    return false;
  }
  // Block numbers of a slice count within a single range, so ranges 5 5 may carry a slice and
  // ranges 5 6 may not.
  if (!u.slice.whole() && u.first != u.last) {
    fault = "slice " + slice_text(u.slice) + " of ranges " + std::to_string(u.first) + " " + std::to_string(u.last) +
            ": a slice is of one range (ranges A A)";
    return false;
  }
  return true;
}

constexpr std::string_view slice_tag = "_slice_";

}  // namespace

std::string work_unit_text(const WorkUnit& unit) {
  std::string text = std::string(first_line) + "\ndigits " + std::to_string(unit.digits) + "\nranges " +
                     std::to_string(unit.first) + " " + std::to_string(unit.last) + "\n";
  // A whole slice is left out, in step with parse_work_unit, which refuses a slice line that names
  // the whole range.
  if (!unit.slice.whole()) text += "slice " + slice_text(unit.slice) + "\n";
  return text;
}

bool parse_work_unit(std::string_view text, WorkUnit& unit, std::string& fault) {
  WorkUnit u;
  std::vector<std::string_view> words;
  const std::string_view keys[] = {"digits", "ranges", "slice"};
  int line_number = 0;
  size_t start = 0;
  while (start < text.size() || line_number < 3) {
    ++line_number;
    const size_t end = text.find('\n', start);
    // The last line needs its line end too; a file cut off inside a line is refused even if the
    // words read so far look complete.
    if (start >= text.size() || end == std::string_view::npos) {
      fault = "line " + std::to_string(line_number) +
              ": the file ends early (3 lines, or 4 with a slice, each ended by a line end, expected)";
      return false;
    }
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Returns false in each case, so that a fault can be set and the parse left in one return
    // statement.
    const auto bad = [&](const std::string& why) {
      fault = "line " + std::to_string(line_number) + ": " + why + ": '" + std::string(line) + "'";
      return false;
    };
    if (line_number == 1) {
      if (line != first_line) return bad("not a valdrin work unit of format 1");
      continue;
    }
    if (line_number > 4) return bad("more than 4 lines");
    if (!split_words(line, words)) return bad("words must be separated by single blanks");
    if (words[0] != keys[line_number - 2]) return bad(std::string(keys[line_number - 2]) + " expected");
    uint64_t a = 0, b = 0;
    if (line_number == 2) {
      // The bound of 99 keeps the cast to int32_t exact; without it 4294967302 would turn into
      // class 6. Whether the class is one that can be searched is left to sound_unit.
      if (words.size() != 2 || !read_number(words[1], a) || a > 99) return bad("one class number expected");
      u.digits = static_cast<int32_t>(a);
    } else if (line_number == 3) {
      if (words.size() != 3 || !read_number(words[1], a) || !read_number(words[2], b)) {
        return bad("two range numbers expected");
      }
      u.first = a;
      u.last = b;
    } else {
      std::string why;
      if (words.size() != 2) return bad("one slice FIRST-END expected");
      if (!parse_slice_text(words[1], u.slice, why)) return bad(why);
      if (u.slice.whole()) return bad("the whole range is no slice (a unit of whole ranges has no slice line)");
    }
  }
  // Checked once all lines are read, since the rules tie the class, the ranges and the slice
  // together. unit is assigned only after this, so a fault leaves it unchanged.
  if (!sound_unit(u, fault)) return false;
  unit = u;
  return true;
}

std::vector<std::string> unit_search_arguments(const WorkUnit& unit, int32_t threads, bool resume) {
  // The first entry stands in the place of the program's name, as in argv. Class 12, ranges 5 5,
  // no slice and 4 threads give: valdrin --digits 12 --quiet --threads 4 5 5.
  std::vector<std::string> args{"valdrin", "--digits", std::to_string(unit.digits), "--quiet"};
  if (threads > 0) {
    args.push_back("--threads");
    args.push_back(std::to_string(threads));
  }
  if (!unit.slice.whole()) {
    args.push_back("--slice");
    args.push_back(slice_text(unit.slice));
  }
  if (resume) args.push_back("--resume");
  args.push_back(std::to_string(unit.first));
  args.push_back(std::to_string(unit.last));
  return args;
}

std::string work_unit_name(const WorkUnit& unit) {
  std::string name = "valdrin_d" + std::to_string(unit.digits) + "_" + std::to_string(unit.first) + "-" +
                     std::to_string(unit.last);
  if (!unit.slice.whole()) name += std::string(slice_tag) + slice_text(unit.slice);
  return name;
}

bool parse_work_unit_name(std::string_view name, WorkUnit& unit) {
  constexpr std::string_view prefix = "valdrin_d";
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  WorkUnit u;
  std::string fault;
  // The slice is cut off first because its tag and text have their own '_' and '-'. From
  // "12_5-5_slice_0-8" it takes "0-8" and leaves "12_5-5" for the search below.
  if (const size_t tag = name.find(slice_tag); tag != std::string_view::npos) {
    RangeSlice s;
    if (!parse_slice_text(name.substr(tag + slice_tag.size()), s, fault) || s.whole()) return false;
    u.slice = s;
    name = name.substr(0, tag);
  }
  const size_t us = name.find('_'), dash = name.find('-');
  // A dash ahead of the underscore is refused here, as the length dash - us - 1 below would wrap
  // around.
  if (us == std::string_view::npos || dash == std::string_view::npos || dash < us) return false;
  uint64_t d = 0;
  // For "12_5-9", us is 2 and dash is 4, giving "12", "5" and "9". A further dash or underscore
  // ends up inside one of the numbers, where read_number refuses it.
  if (!read_number(name.substr(0, us), d) || d > 99 || !read_number(name.substr(us + 1, dash - us - 1), u.first) ||
      !read_number(name.substr(dash + 1), u.last)) {
    return false;
  }
  u.digits = static_cast<int32_t>(d);
  if (!sound_unit(u, fault)) return false;
  unit = u;
  return true;
}

// The words are views into line and hold no copies, so the text behind line must outlive them.
// After a false result, words still holds those found before the empty one.
bool split_words(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    // With no blank left the length is npos, which takes the rest of the line. A blank at the end
    // therefore leads to one more, empty word and a refusal.
    const std::string_view word = line.substr(start, blank == std::string_view::npos ? blank : blank - start);
    if (word.empty()) return false;
    words.push_back(word);
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

bool read_task_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file inserts nothing, which marks s as failed but not in, so it is read as an empty
  // text with the result true.
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}
