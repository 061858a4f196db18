// The project's units: valdrin-plan's cutting and pricing (tools/plan_units, tools/plan_costs),
// and valdrin-plan's lines read back with valdrin's own command-line reader.
#include "tools/boinc/unit_plan.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "app/command_line.hpp"
#include "app/work_estimate.hpp"
#include "search/iq_list_rules.hpp"
#include "tools/plan_costs.hpp"
#include "tools/plan_units.hpp"

namespace {

// The cost model of one class and the plan costs drawn from it.
struct ClassCosts {
  DigitClass bounds;
  std::vector<uint64_t> iqs;
  WorkEstimate model;
  PlanCosts costs;

  static std::vector<uint64_t> class_iqs(const DigitClass& bounds) {
    std::vector<uint64_t> iqs;
    for (const iq_pair& p : generate_iq_list(bounds.n_ceiling)) iqs.push_back(p.iq);
    return iqs;
  }
  explicit ClassCosts(int32_t digits)
      : bounds(class_with_last_range(digits)),
        iqs(class_iqs(bounds)),
        model(iqs, bounds),
        costs(class_plan_costs(model)) {}
  ClassCosts(const ClassCosts&) = delete;
  ClassCosts& operator=(const ClassCosts&) = delete;
};

PlannedUnit priced(int32_t digits, const PlanUnit& u, double seconds) {
  PlannedUnit p;
  p.unit = WorkUnit{digits, u.first, u.last, RangeSlice{u.first_block, u.end_block}};
  p.seconds = seconds + task_start_seconds;
  p.fpops_est = p.seconds * reference_flops;
  p.fpops_bound = p.fpops_est * fpops_bound_factor;
  return p;
}

// The unit of one line of a plan: a valdrin command line of a class, a span and perhaps a slice.
// Empty, or why the line is refused.
std::string read_plan_line(std::string_view line, WorkUnit& unit) {
  std::vector<std::string_view> split;
  if (!split_words(line, split)) return "the words must be separated by single blanks";
  std::vector<std::string> words(split.begin(), split.end());
  const std::string& program = words[0];
  if (program != "valdrin" && !program.ends_with("/valdrin")) {
    return "a valdrin command line (valdrin --digits D [--slice F-E] A B) expected, not one of \"" + program + "\"";
  }
  for (size_t i = 1; i < words.size(); ++i) {
    if (!words[i].starts_with("--")) continue;
    const std::string name = words[i].substr(0, words[i].find('='));
    if (name != "--digits" && name != "--slice") return name + " is not part of a work unit (only --digits and --slice)";
    if (name == words[i]) ++i;  // its value is the next word
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const CommandLine c = parse_command_line(static_cast<int>(words.size()), argv.data());
  if (!c.error.empty()) return c.error;
  if (c.positional.size() != 2) return "two range numbers A B expected";
  const RangeArguments r = settle_range_numbers(c.positional, class_with_last_range(c.digits));
  if (!r.error.empty()) return r.error;
  if (r.second != SecondNumber::given) return "the second range number is below the first";
  if (const std::string mismatch = slice_mismatch(c, r); !mismatch.empty()) return mismatch;
  unit = WorkUnit{c.digits, static_cast<uint64_t>(r.num1), static_cast<uint64_t>(r.num2), c.slice};
  return "";
}

// Where a unit begins and where the next one may begin, as (range, block) of its class.
using Place = std::pair<uint64_t, int32_t>;
Place unit_begin(const WorkUnit& u) { return {u.first, u.slice.first_block}; }
Place unit_end(const WorkUnit& u) {
  return u.slice.whole() ? Place{u.last + 1, 0} : Place{u.first, u.slice.end_block};
}

}  // namespace

std::vector<PlannedUnit> plan_units(int32_t digits, uint64_t first, uint64_t last, uint64_t units) {
  const ClassCosts c(digits);
  std::vector<PlannedUnit> plan;
  for (const PlanUnit& u : cut_plan(c.costs, first, last, units)) plan.push_back(priced(digits, u, u.seconds));
  return plan;
}

bool plan_units_from_lines(std::string_view text, std::vector<PlannedUnit>& plan, std::string& fault) {
  std::map<int32_t, std::unique_ptr<ClassCosts>> classes;
  std::vector<PlannedUnit> read;
  int line_number = 0;
  for (size_t start = 0; start < text.size();) {
    ++line_number;
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      fault = "line " + std::to_string(line_number) + ": the last line has no line end";
      return false;
    }
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    WorkUnit u;
    if (const std::string why = read_plan_line(line, u); !why.empty()) {
      fault = "line " + std::to_string(line_number) + ": " + why + ": '" + std::string(line) + "'";
      return false;
    }
    std::unique_ptr<ClassCosts>& c = classes[u.digits];
    if (!c) c = std::make_unique<ClassCosts>(u.digits);
    const PlanUnit p{u.first, u.last, u.slice.first_block, u.slice.end_block, 0};
    read.push_back(priced(u.digits, p, plan_unit_seconds(c->costs, p)));
  }
  if (read.empty()) {
    fault = "the plan holds no unit";
    return false;
  }
  // No pair in two units: within each class the units, put in order, follow one another.
  std::vector<const WorkUnit*> order;
  for (const PlannedUnit& p : read) order.push_back(&p.unit);
  std::sort(order.begin(), order.end(), [](const WorkUnit* a, const WorkUnit* b) {
    return std::pair(a->digits, unit_begin(*a)) < std::pair(b->digits, unit_begin(*b));
  });
  for (size_t i = 1; i < order.size(); ++i) {
    if (order[i]->digits == order[i - 1]->digits && unit_begin(*order[i]) < unit_end(*order[i - 1])) {
      fault = "the units " + work_unit_name(*order[i - 1]) + " and " + work_unit_name(*order[i]) + " overlap";
      return false;
    }
  }
  plan = std::move(read);
  return true;
}
