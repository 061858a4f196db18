// valdrin-plan: cuts a digit class, or a span of its ranges, into work units of about equal
// estimated cost and prints each as the valdrin command line that searches it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/iq_list_parallel.hpp"
#include "app/iq_list_parse.hpp"
#include "app/work_estimate.hpp"
#include "search/digit_class.hpp"
#include "search/iq_list_rules.hpp"
#include "tools/plan_costs.hpp"
#include "tools/plan_units.hpp"

namespace {

// The class and unit limits are written out here as plain numbers, while the complaints in
// read_request build theirs from min_class_digits, max_class_digits and max_units; a changed limit
// needs this text changed by hand.
const char usage_text[] =
    "Usage: valdrin-plan --digits D [--span A B] (--units N | --hours H) [--iq-list F]\n"
    "Cuts ranges A to B of the D-digit class (default: the whole class, 0 to its last range)\n"
    "into work units of about equal estimated cost, each whole ranges or a slice of one heavy\n"
    "range, so that every pair of the span lies in exactly one unit. Each unit is printed on a\n"
    "line of its own as the valdrin command that searches it; the units of one plan may run one\n"
    "after the other or side by side in one directory (their files carry their span and slice).\n"
    "\n"
    "  --digits D   the class, 6 to 17\n"
    "  --span A B   the first and the last range (default 0 and the class's last range)\n"
    "  --units N    N units, 1 to 1000000\n"
    "  --hours H    units of about H hours each of one thread of the machine the cost model\n"
    "               was measured on (doc/search-speed.md)\n"
    "  --iq-list F  plan for the iq list in file F (any part of the class's list) instead of the\n"
    "               class's full list; each unit's command line then names F too\n"
    "  --verbose    each unit's estimated seconds on standard error too\n"
    "  --help       show this text\n"
    "\n"
    "The estimate comes from the class cost model and the class's full iq list (the one\n"
    "valdrin-iqlist --digits D writes). A line on standard error gives the estimated seconds.\n"
    "A wrong command line: one line on standard error, exit status 2.\n";

// Bounds the count given by --units and also the one worked out from --hours, where max_units + 1
// marks a count that is too large.
constexpr uint64_t max_units = 1000000;

// Returns the exit status for a refused request, so main can end with return refuse(...). The
// message comes without a line end.
int refuse(const std::string& message) {
  std::fprintf(stderr, "valdrin-plan: %s\n", message.c_str());
  return 2;
}

// Accepts digits only, so a sign, a blank or trailing text is refused before from_chars, which
// would otherwise stop quietly at the first character that is no digit. A number too large for 64
// bits fails through ec.
bool parse_whole(std::string_view t, uint64_t& v) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos &&
         std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc();
}

// A positive decimal number of hours ("12", "0.5"), finite.
bool parse_hours(std::string_view t, double& h) {
  // Letters are kept out because strtod would also take "inf", "nan", exponents and hexadecimal; a
  // second point would make it stop early, so "1.2.3" would read as 1.2.
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos || t.find('.') != t.rfind('.') ||
      t == ".") {
    return false;
  }
  // strtod needs a terminated string, which a string_view does not promise, hence the copy. A
  // value too large becomes infinite and one too small may become 0; the next line refuses both.
  h = std::strtod(std::string(t).c_str(), nullptr);
  return std::isfinite(h) && h > 0;
}

// Zero can mean "not given" for digits, units and hours because read_request accepts no zero for
// them. The span needs its own flag, since 0 to 0 is a valid span.
struct PlanRequest {
  int32_t digits = 0;  // 0: not given
  bool span = false;
  uint64_t first = 0, last = 0;
  uint64_t units = 0;  // 0: not given
  double hours = 0;    // 0: not given
  bool help = false;
  bool verbose = false;
  std::string iq_list;  // empty: the class's full list
};

// Reads the arguments into r; a non-empty result is the complaint.
std::string read_request(const std::vector<std::string_view>& args, PlanRequest& r) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // The argument k places after the current one, or empty past the end, so a missing value fails
    // the same check as a malformed one. It follows i, so it must be read before i is moved on.
    const auto value = [&](size_t k) -> std::string_view { return i + k < args.size() ? args[i + k] : ""; };
    if (a == "--help") {
      r.help = true;
    } else if (a == "--verbose") {
      r.verbose = true;
    } else if (a == "--iq-list") {
      if (value(1).empty()) return "--iq-list needs a file name";
      r.iq_list = std::string(value(1));
      ++i;
    } else if (a == "--digits") {
      uint64_t d = 0;
      if (!parse_whole(value(1), d) || d < min_class_digits || d > max_class_digits) {
        return "--digits needs a class from " + std::to_string(min_class_digits) + " to " +
               std::to_string(max_class_digits) + ", not \"" + std::string(value(1)) + "\"";
      }
      // The limits were checked on the 64-bit value, so the narrowing loses nothing.
      r.digits = static_cast<int32_t>(d);
      ++i;
    } else if (a == "--span") {
      if (!parse_whole(value(1), r.first) || !parse_whole(value(2), r.last)) {
        return "--span needs two range numbers A B, not \"" + std::string(value(1)) + "\" \"" +
               std::string(value(2)) + "\"";
      }
      if (r.first > r.last) return "--span " + std::string(value(1)) + " " + std::string(value(2)) + ": A is above B";
      r.span = true;
      i += 2;
    } else if (a == "--units") {
      if (!parse_whole(value(1), r.units) || r.units < 1 || r.units > max_units) {
        return "--units needs a whole number from 1 to " + std::to_string(max_units) + ", not \"" +
               std::string(value(1)) + "\"";
      }
      ++i;
    } else if (a == "--hours") {
      if (!parse_hours(value(1), r.hours)) {
        return "--hours needs a number of hours above 0 (such as 12 or 0.5), not \"" + std::string(value(1)) + "\"";
      }
      ++i;
    } else {
      return "unexpected argument \"" + std::string(a) + "\" (valdrin-plan --help shows the usage)";
    }
  }
  // Help needs no class or count, but it is looked at only after the loop, so a malformed argument
  // is still refused beside --help.
  if (r.help) return "";
  if (r.digits == 0) return "--digits D is needed (valdrin-plan --help shows the usage)";
  // True when both are missing or both are given, as each comparison then has the same result.
  if ((r.units == 0) == (r.hours == 0)) return "give one of --units N and --hours H";
  return "";
}

// The valdrin command line of a unit (iq_list: the list file it names, or none).
std::string command_line(int32_t digits, const std::string& iq_list, const PlanUnit& u) {
  std::string line = "valdrin --digits " + std::to_string(digits);
  if (!iq_list.empty()) line += " --iq-list " + iq_list;
  // A unit of whole ranges gets no --slice; a slice has first equal to last, so the same range
  // number is then printed twice.
  if (u.slice()) line += " --slice " + slice_text({u.first_block, u.end_block});
  return line + " " + std::to_string(u.first) + " " + std::to_string(u.last);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  PlanRequest r;
  if (const std::string complaint = read_request(args, r); !complaint.empty()) return refuse(complaint);
  if (r.help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  const DigitClass bounds = class_with_last_range(r.digits);
  // Checking the last range is enough for a given span, as read_request has already refused A
  // above B.
  if (!r.span) {
    r.first = 0;
    r.last = bounds.last_range;
  } else if (r.last > bounds.last_range) {
    return refuse("--span " + std::to_string(r.first) + " " + std::to_string(r.last) + " goes beyond range " +
                  std::to_string(bounds.last_range) + ", the last range of the " + std::to_string(r.digits) +
                  "-digit class");
  }
  std::vector<uint64_t> iqs;
  if (r.iq_list.empty()) {
    for (const iq_pair& p : generate_iq_list(bounds.n_ceiling)) iqs.push_back(p.iq);
  } else {
    // The list as valdrin reads it, with the same checks (ascending, the class's rules).
    std::vector<uint64_t> values(static_cast<size_t>(bounds.list_capacity)), sums(values.size());
    // The parser fills the two vectors through these pointers, up to capacity entries. Only the
    // values are used afterwards.
    IqListParse p;
    p.values = values.data();
    p.sums = sums.data();
    p.capacity = bounds.list_capacity;
    iq_list_read_file_parallel(p, r.iq_list.c_str(), 1);
    if (p.fault != IqListFault::none) {
      std::string message = iq_list_fault_message(p, r.iq_list.c_str());
      if (message.rfind("valdrin: ", 0) == 0) message.erase(0, 9);  // this program names itself
      return refuse(message);
    }
    // The vector has room for the largest list, so only the first count entries belong to this
    // one.
    iqs.assign(values.begin(), values.begin() + p.count);
  }
  const WorkEstimate model(iqs, bounds);
  const double total = model.of(r.first, r.last);
  uint64_t units = r.units;
  if (units == 0) {
    // Rounding up keeps the average unit at or below H: 10 estimated hours with --hours 3 give
    // 3.33, so 4 units of 2.5 hours on average.
    const double n = std::ceil(total / (r.hours * 3600.0));
    // The limits are applied while n is still a double, because converting one beyond the 64-bit
    // range is undefined. A span estimated at 0 still gets one unit.
    units = n < 1 ? 1 : n > static_cast<double>(max_units) ? max_units + 1 : static_cast<uint64_t>(n);
    if (units > max_units) {
      return refuse("--hours " + std::to_string(r.hours) + " gives more than " + std::to_string(max_units) +
                    " units (the span is estimated at " + std::to_string(total / 3600.0) + " hours)");
    }
  }
  // cut_plan requires this bound, since a unit holds at least one block. It applies to a count
  // from --hours as well.
  if (units > most_plan_units(r.first, r.last)) {
    return refuse(std::to_string(units) + " units are more than the span's " +
                  std::to_string(most_plan_units(r.first, r.last)) + " blocks of 100 window entries");
  }
  // The costs refer to model, which lives to the end of main; the units returned are plain values.
  const std::vector<PlanUnit> plan = cut_plan(class_plan_costs(model), r.first, r.last, units);
  double most = 0, least = plan.empty() ? 0 : plan[0].seconds;
  for (const PlanUnit& u : plan) {
    const std::string line = command_line(r.digits, r.iq_list, u);
    std::printf("%s\n", line.c_str());
    // Standard output carries the command lines alone, so it can be passed on to a shell or a
    // file.
    if (r.verbose) std::fprintf(stderr, "%.6g s: %s\n", u.seconds, line.c_str());
    most = std::max(most, u.seconds);
    least = std::min(least, u.seconds);
  }
  // Flushing puts the plan out ahead of the summary and lets a failed write of buffered lines show
  // in the ferror test below, which turns it into exit status 1.
  std::fflush(stdout);
  std::fprintf(stderr,
               "valdrin-plan: %zu units of ranges %llu to %llu of the %d-digit class, estimated %.6g s of one "
               "thread in all, %.6g s a unit on average (largest %.6g s, smallest %.6g s)\n",
               plan.size(), static_cast<unsigned long long>(r.first), static_cast<unsigned long long>(r.last),
               r.digits, total, total / static_cast<double>(plan.size()), most, least);
  return std::ferror(stdout) ? 1 : 0;
}
