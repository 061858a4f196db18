// The iq list the search pairs with every q: the even cofactors iq, ascending, each with its
// divisor sum. Filled once at start-up by the run control's loader, which checks it, and
// read-only afterwards.
#pragma once
#include <cstdint>
#include <memory>

struct IqList {
  int32_t capacity = 0;                   // room in both arrays
  std::unique_ptr<uint64_t[]> iq_values;  // ascending, even, 53-smooth
  std::unique_ptr<uint64_t[]> iq_sums;    // sigma(iq_values[j])
  int32_t iq_count = 0;                   // entries filled
};

// An empty list with room for capacity pairs; the room is not touched until it is filled.
inline IqList make_iq_list(int32_t capacity) {
  IqList list;
  list.capacity = capacity;
  list.iq_values.reset(new uint64_t[static_cast<size_t>(capacity)]);
  list.iq_sums.reset(new uint64_t[static_cast<size_t>(capacity)]);
  return list;
}
