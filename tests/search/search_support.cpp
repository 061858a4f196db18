// Helpers shared by the search tests.
#include "search_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/iq_list_parse.hpp"
#include "rough/rough_table.hpp"
#include "search/digit_class.hpp"
#include "search/iq_list_arrays.hpp"
#include "support/pari_oracle.hpp"
#include "support/prime_table_once.hpp"

// The table is built on the first call and kept in a function-local static, so later calls, and
// the pointers config_of hands out, refer to the same object.
const RoughTable& test_rough_table() {
  static const std::unique_ptr<RoughTable> table = build_rough_table(test_prime_table(), 8);
  return *table;
}

IqList& test_iq_list() {
  static IqList list = make_iq_list(max_list_capacity);
  return list;
}

void prepare_tables() { test_rough_table(); }

// The result points at the shared test list, so a later set_iq_list also changes what an already
// made configuration scans.
SearchConfig config_of(SearchPath path, bool lanes, int32_t step_limit) {
  SearchConfig c;
  c.path = &path_functions(path);
  c.lanes = lanes;
  // Only the step limit is replaced; the other bounds keep the defaults of SearchConfig.
  c.bounds.step_limit = step_limit;
  c.iq_list = &test_iq_list();
  c.rough_table = &test_rough_table();
  return c;
}

std::unique_ptr<Window> rejected_window() {
  auto w = std::make_unique<Window>();
  std::fill(std::begin(w->window_rest), std::end(w->window_rest), 0);
  std::fill(std::begin(w->window_q), std::end(w->window_q), 1);
  std::fill(std::begin(w->window_sigma), std::end(w->window_sigma), 1);
  return w;
}

std::unique_ptr<Window> crafted_window(const std::vector<CraftedEntry>& entries) {
  auto w = rejected_window();
  for (const auto& e : entries) {
    // A nonzero rest marks the entry live. Each index must lie inside the window arrays; if one
    // repeats, its last entry wins.
    w->window_rest[e.index] = 1;
    w->window_q[e.index] = e.q;
    w->window_sigma[e.index] = e.sigma;
  }
  return w;
}

void set_iq_list(const std::vector<std::pair<uint64_t, uint64_t>>& pairs) {
  IqList& list = test_iq_list();
  // The count alone limits the list: slots past it keep values from earlier calls, and an empty
  // argument just sets it to 0. The pairs must fit max_list_capacity.
  list.iq_count = static_cast<int32_t>(pairs.size());
  for (size_t j = 0; j < pairs.size(); ++j) {
    list.iq_values[j] = pairs[j].first;
    list.iq_sums[j] = pairs[j].second;
  }
}

std::vector<std::string> lines_to(const RangeOutput& out, Stream s) {
  std::vector<std::string> lines;
  for (const auto& [stream, text] : out.lines) {
    if (stream == s) lines.push_back(text);
  }
  return lines;
}

uint64_t pari_sigma_of(uint64_t x) {
  const auto s = pari_sigma({x});
  if (s.size() != 1 || s[0] >= (static_cast<u128>(1) << 64)) {
    // ADD_FAILURE records the failure without ending the test, so a 0 still goes back to the
    // caller.
    ADD_FAILURE() << "no 64-bit sigma from PARI for " << x;
    return 0;
  }
  return static_cast<uint64_t>(s[0]);
}

std::vector<uint64_t> pari_aliquot(const std::vector<uint64_t>& xs) {
  const auto s = pari_sigma(xs);
  std::vector<uint64_t> out;
  // For x = 64 this gives 127 - 64 = 63. A short PARI answer gives a shorter result, so callers
  // can compare sizes.
  for (size_t i = 0; i < s.size() && i < xs.size(); ++i) out.push_back(static_cast<uint64_t>(s[i] - xs[i]));
  return out;
}
