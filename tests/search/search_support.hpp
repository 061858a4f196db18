// Helpers shared by the search tests: the start-up tables, crafted windows and iq lists, and the
// lines a scan wrote.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "search/range_output.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"

struct IqList;
struct RoughTable;

// Builds the prime table and the rough table once per test binary.
void prepare_tables();

// The rough table of the test binary, and its iq list (empty until set_iq_list or a test fills it).
const RoughTable& test_rough_table();
IqList& test_iq_list();

// A search configuration on the given path (plain, or fast in lanes or serial) with the step
// limit of 15-digit class or the one given, on the test binary's rough table and iq list.
SearchConfig config_of(SearchPath path = SearchPath::fast, bool lanes = true, int32_t step_limit = 1024);

// A window on the heap with every entry rejected (rest 0, q 1, sigma 1).
std::unique_ptr<Window> rejected_window();

// A live entry of a crafted window: index, q and the divisor sum the scan is to use.
struct CraftedEntry {
  int32_t index;
  uint64_t q;
  uint64_t sigma;
};
std::unique_ptr<Window> crafted_window(const std::vector<CraftedEntry>& entries);

// Replaces the test iq list by the given (iq, sigma) pairs, in the given order.
void set_iq_list(const std::vector<std::pair<uint64_t, uint64_t>>& pairs);

// The collected lines of out that went to stream s, in order.
std::vector<std::string> lines_to(const RangeOutput& out, Stream s);

// The divisor sum of x by PARI, as a 64-bit value (fails the test if it does not fit).
uint64_t pari_sigma_of(uint64_t x);

// s(x) = sigma(x) - x by PARI for each x.
std::vector<uint64_t> pari_aliquot(const std::vector<uint64_t>& xs);
