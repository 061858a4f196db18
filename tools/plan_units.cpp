// Cutting a span into units of about equal cost: groups (spans of whole ranges, or one range in k
// slices) chosen greedily for an average unit cost, the average moved until the count is right,
// then the largest unit split or the smallest neighbours joined for the last few.
#include "tools/plan_units.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A range at least this many average units heavy is sliced: from 4/3 on, two slices stray less
// from the average (1 - r / 2) than the whole range (r - 1).
constexpr double slice_threshold = 4.0 / 3.0;

// The number of slices of a range r average units heavy (r >= slice_threshold) whose size strays
// least from the average: floor(r) or the next.
double slices_for(double r) {
  const double k = std::floor(r);
  return std::abs(r / k - 1) <= std::abs(1 - r / (k + 1)) ? k : k + 1;
}

// The share of blocks first ... end - 1 in a range's work by its block weights (by the count of
// blocks when the weights are all 0).
double slice_fraction(const std::vector<double>& w, int32_t first, int32_t end) {
  double total = 0, share = 0;
  for (const double x : w) total += x;
  for (int32_t b = first; b < end; ++b) share += w[static_cast<size_t>(b)];
  return total > 0 ? share / total : static_cast<double>(end - first) / plan_range_blocks;
}

// A group of units: ranges first ... last whole (slices == 1), or range first (== last) in
// slices slices.
struct Group {
  uint64_t first = 0;
  uint64_t last = 0;
  int32_t slices = 1;
};

class Cutter {
 public:
  Cutter(const PlanCosts& costs, uint64_t first, uint64_t last) : costs_(costs), first_(first), last_(last) {}

  // The groups of the greedy cut for the average unit cost target.
  std::vector<Group> greedy(double target) {
    if (!(target > 0)) return {{first_, last_, 1}};
    std::vector<Group> groups;
    for (uint64_t s = first_; s <= last_;) {
      const double c = range_seconds(s);
      if (c >= slice_threshold * target) {
        const double k = std::min(slices_for(c / target), static_cast<double>(plan_range_blocks));
        groups.push_back({s, s, static_cast<int32_t>(k)});
      } else {
        groups.push_back({s, span_end(s, target), 1});
      }
      if (groups.back().last == last_) break;
      s = groups.back().last + 1;
    }
    return groups;
  }

  static uint64_t count(const std::vector<Group>& groups) {
    uint64_t n = 0;
    for (const Group& g : groups) n += static_cast<uint64_t>(g.slices);
    return n;
  }

  // The largest estimated unit of g.
  double largest_unit(const Group& g) {
    if (g.slices == 1) return costs_.span_seconds(g.first, g.last);
    double most = 0;
    for (const PlanUnit& u : slices_of(g)) most = std::max(most, u.seconds);
    return most;
  }

  // One more unit: the group with the largest unit that can be cut further is cut (a span in two
  // at its balance point, a range into one slice more). False when nothing can be cut.
  bool split_largest(std::vector<Group>& groups) {
    size_t best = groups.size();
    double best_cost = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
      const Group& g = groups[i];
      if (g.first == g.last && g.slices >= plan_range_blocks) continue;
      const double c = largest_unit(g);
      if (c > best_cost) {
        best_cost = c;
        best = i;
      }
    }
    if (best == groups.size()) return false;
    Group& g = groups[best];
    if (g.first == g.last) {
      ++g.slices;
      return true;
    }
    const uint64_t b = balance_point(g.first, g.last);
    const Group right{b + 1, g.last, 1};
    g.last = b;
    groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(best) + 1, right);
    return true;
  }

  // One unit fewer: of the sliced ranges (one slice fewer) and the neighbouring whole spans
  // (joined), the change whose new unit is smallest. False when nothing can be joined.
  bool join_smallest(std::vector<Group>& groups) {
    size_t best = groups.size();
    double best_cost = 0;
    bool best_is_join = false;
    for (size_t i = 0; i < groups.size(); ++i) {
      const Group& g = groups[i];
      if (g.slices > 1) {
        const double c = range_seconds(g.first) / (g.slices - 1);
        if (best == groups.size() || c < best_cost) {
          best = i;
          best_cost = c;
          best_is_join = false;
        }
      }
      if (i + 1 < groups.size() && g.slices == 1 && groups[i + 1].slices == 1) {
        const double c = costs_.span_seconds(g.first, groups[i + 1].last);
        if (best == groups.size() || c < best_cost) {
          best = i;
          best_cost = c;
          best_is_join = true;
        }
      }
    }
    if (best == groups.size()) return false;
    if (best_is_join) {
      groups[best].last = groups[best + 1].last;
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    } else {
      --groups[best].slices;
    }
    return true;
  }

  // The units of the groups in order.
  std::vector<PlanUnit> units(const std::vector<Group>& groups) {
    std::vector<PlanUnit> out;
    for (const Group& g : groups) {
      if (g.slices == 1) {
        out.push_back({g.first, g.last, 0, plan_range_blocks, costs_.span_seconds(g.first, g.last)});
      } else {
        const std::vector<PlanUnit> s = slices_of(g);
        out.insert(out.end(), s.begin(), s.end());
      }
    }
    return out;
  }

 private:
  double range_seconds(uint64_t a) { return costs_.span_seconds(a, a); }

  const std::vector<double>& weights(uint64_t a) {
    auto it = weights_.find(a);
    if (it == weights_.end()) it = weights_.emplace(a, costs_.block_weights(a)).first;
    return it->second;
  }

  std::vector<PlanUnit> slices_of(const Group& g) {
    const std::vector<double>& w = weights(g.first);
    const std::vector<int32_t> cuts = slice_cuts(w, g.slices);
    const double seconds = range_seconds(g.first);
    std::vector<PlanUnit> out;
    for (int32_t j = 0; j < g.slices; ++j) {
      out.push_back({g.first, g.first, cuts[j], cuts[j + 1], seconds * slice_fraction(w, cuts[j], cuts[j + 1])});
    }
    return out;
  }

  // The end of the span from s (whose range is below the slicing threshold) whose cost is nearest
  // to target: the last range b with cost(s, b) <= target, or the one after it when that is
  // nearer and not a range to slice.
  uint64_t span_end(uint64_t s, double target) {
    if (costs_.span_seconds(s, s) > target) return s;
    uint64_t ok = s, step = 1;
    while (ok < last_) {
      const uint64_t probe = ok + std::min(step, last_ - ok);
      if (costs_.span_seconds(s, probe) <= target) {
        ok = probe;
        step *= 2;
        continue;
      }
      uint64_t hi = probe;  // cost(s, ok) <= target < cost(s, hi)
      while (hi - ok > 1) {
        const uint64_t mid = ok + (hi - ok) / 2;
        if (costs_.span_seconds(s, mid) <= target) ok = mid; else hi = mid;
      }
      break;
    }
    if (ok < last_ && range_seconds(ok + 1) < slice_threshold * target &&
        costs_.span_seconds(s, ok + 1) - target < target - costs_.span_seconds(s, ok)) {
      return ok + 1;
    }
    return ok;
  }

  // The b in first ... last - 1 that makes the larger of cost(first, b) and cost(b + 1, last)
  // smallest.
  uint64_t balance_point(uint64_t first, uint64_t last) {
    uint64_t lo = first, hi = last - 1;  // find the first b with cost(first, b) >= cost(b + 1, last)
    while (lo < hi) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (costs_.span_seconds(first, mid) >= costs_.span_seconds(mid + 1, last)) hi = mid; else lo = mid + 1;
    }
    const auto worse = [&](uint64_t b) {
      return std::max(costs_.span_seconds(first, b), costs_.span_seconds(b + 1, last));
    };
    return lo > first && worse(lo - 1) < worse(lo) ? lo - 1 : lo;
  }

  const PlanCosts& costs_;
  uint64_t first_, last_;
  std::map<uint64_t, std::vector<double>> weights_;
};

}  // namespace

uint64_t most_plan_units(uint64_t first, uint64_t last) {
  const uint64_t ranges = last - first + 1;
  return ranges > UINT64_MAX / plan_range_blocks ? UINT64_MAX : ranges * plan_range_blocks;
}

double plan_unit_seconds(const PlanCosts& costs, const PlanUnit& unit) {
  const double seconds = costs.span_seconds(unit.first, unit.last);
  if (!unit.slice()) return seconds;
  return seconds * slice_fraction(costs.block_weights(unit.first), unit.first_block, unit.end_block);
}

std::vector<int32_t> slice_cuts(const std::vector<double>& weights, int32_t k) {
  const int32_t blocks = static_cast<int32_t>(weights.size());
  std::vector<double> prefix(weights.size() + 1, 0);
  for (size_t b = 0; b < weights.size(); ++b) prefix[b + 1] = prefix[b] + weights[b];
  const double total = prefix.back();
  std::vector<int32_t> cuts(static_cast<size_t>(k) + 1, 0);
  cuts[static_cast<size_t>(k)] = blocks;
  for (int32_t j = 1; j < k; ++j) {
    int32_t b = 0;
    if (total > 0) {
      const double target = total * j / k;
      b = static_cast<int32_t>(std::lower_bound(prefix.begin(), prefix.end(), target) - prefix.begin());
      if (b > 0 && target - prefix[static_cast<size_t>(b - 1)] < prefix[static_cast<size_t>(b)] - target) --b;
    } else {
      b = static_cast<int32_t>(static_cast<int64_t>(blocks) * j / k);
    }
    // Every slice keeps at least one block: after the cut before it, with room for those after.
    b = std::clamp(b, cuts[static_cast<size_t>(j - 1)] + 1, blocks - (k - j));
    cuts[static_cast<size_t>(j)] = b;
  }
  return cuts;
}

namespace {

// How far the units stray from their median, the figure a plan is judged by: the largest
// |seconds - median| / median (0 for a median of 0).
double spread(const std::vector<PlanUnit>& units) {
  std::vector<double> s;
  for (const PlanUnit& u : units) s.push_back(u.seconds);
  if (s.empty()) return 0;
  std::sort(s.begin(), s.end());
  const size_t n = s.size();
  const double median = n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  if (!(median > 0)) return 0;
  return std::max(median - s.front(), s.back() - median) / median;
}

}  // namespace

std::vector<PlanUnit> cut_plan(const PlanCosts& costs, uint64_t first, uint64_t last, uint64_t units) {
  Cutter cutter(costs, first, last);
  const double total = costs.span_seconds(first, last);
  const double mean = total / static_cast<double>(units);
  // Brings the groups to units units and gives them, with their spread.
  const auto finish = [&](std::vector<Group> g) {
    uint64_t n = Cutter::count(g);
    while (n < units && cutter.split_largest(g)) ++n;
    while (n > units && cutter.join_smallest(g)) --n;
    std::vector<PlanUnit> u = cutter.units(g);
    const double s = spread(u);
    return std::make_pair(std::move(u), s);
  };
  // The count falls as the target grows: search the target (in logarithm) whose count is nearest
  // to units, preferring fewer (a split is better than a join).
  double lo = mean / 4, hi = total * 2;
  std::vector<Group> nearest = cutter.greedy(hi);
  uint64_t nearest_count = Cutter::count(nearest);
  if (total > 0) {
    for (int i = 0; i < 60 && nearest_count != units; ++i) {
      const double mid = std::sqrt(lo * hi);
      std::vector<Group> g = cutter.greedy(mid);
      const uint64_t n = Cutter::count(g);
      const bool nearer =
          n <= units ? (nearest_count > units || n > nearest_count) : (nearest_count > units && n < nearest_count);
      if (nearer) {
        nearest = g;
        nearest_count = n;
      }
      if (n > units) lo = mid; else hi = mid;
    }
  }
  auto best = finish(nearest);
  if (!(total > 0) || best.second < 0.1) return best.first;
  // Ranges of whole units do not always let the target that gives the count give even units
  // too: other targets near the mean whose count is near may do better.
  const uint64_t near = std::max<uint64_t>(3, units / 10);
  for (int j = -12; j <= 12; ++j) {
    std::vector<Group> g = cutter.greedy(mean * std::pow(2.0, j / 16.0));
    const uint64_t n = Cutter::count(g);
    if (n + near < units || n > units + near) continue;
    auto candidate = finish(std::move(g));
    if (candidate.second < best.second) best = std::move(candidate);
  }
  return best.first;
}
