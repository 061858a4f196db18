// The checksum of an iq list's values and sums.
#include "search/iq_list_identity.hpp"

IqListIdentity iq_list_identity(const uint64_t* values, const uint64_t* sums, int64_t count) {
  uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ULL;
  };
  for (int64_t i = 0; i < count; ++i) {
    mix(values[i]);
    mix(sums[i]);
  }
  return {count, h};
}
