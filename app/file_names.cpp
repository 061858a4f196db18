// Composing the names of a span's files.
#include "app/file_names.hpp"

#include <cstdio>

#include "search/search_config.hpp"

namespace {

// All five public names are built here and differ only in role, so callers passing the same
// digits, numbers and slice get files that belong together.
std::string span_file_name(const char* role, int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  char name[100];
  // A whole range adds nothing, so the default slice yields the plain name; slice 0-2500 adds
  // "_slice_0-2500".
  const std::string slice_tag = slice.whole() ? "" : "_slice_" + slice_text(slice);
  // The casts match %lld where int64_t is plain long; snprintf cuts the name at 99 characters
  // instead of overrunning the buffer.
  std::snprintf(name, sizeof name, "%s_korvat_%s%lld-%lld%s.txt", role, class_file_tag(digits).c_str(),
                static_cast<long long>(num1), static_cast<long long>(num2), slice_tag.c_str());
  // Copies the local buffer into the returned string.
  return name;
}

}  // namespace

std::string cycles_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  return span_file_name("output", digits, num1, num2, slice);
}
std::string worklog_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  return span_file_name("workdone", digits, num1, num2, slice);
}
std::string digest_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  return span_file_name("digest", digits, num1, num2, slice);
}
std::string checkpoint_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  return span_file_name("checkpoint", digits, num1, num2, slice);
}
std::string lock_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  return span_file_name("lock", digits, num1, num2, slice);
}
