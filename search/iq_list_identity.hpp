// The identity of an iq list: its entry count and a checksum of its values and sums. Two runs
// with the same identity searched the same pairs; the checkpoint, the cluster's start-up check
// and the range digests all carry it.
#pragma once
#include <cstdint>

struct IqListIdentity {
  int64_t count = 0;
  uint64_t checksum = 0;
  bool operator==(const IqListIdentity&) const = default;
};

// The identity of count entries of an iq list: the count and a 64-bit FNV-style hash of the
// values and sums, taken word by word (each step a bijection, so any one changed word shows).
IqListIdentity iq_list_identity(const uint64_t* values, const uint64_t* sums, int64_t count);
