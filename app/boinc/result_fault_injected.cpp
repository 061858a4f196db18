// The faulty test build of the grid's app: the checksum of the first digest line is changed in
// its first hexadecimal digit, as a host with a fault in one value would report it.
#include <string_view>

#include "app/boinc/result_fault.hpp"

std::string reported_digest(const std::string& digest_text) {
  std::string text = digest_text;
  constexpr std::string_view key = " checksum ";
  const size_t at = text.find(key);
  if (at == std::string::npos || at > text.find('\n') || at + key.size() >= text.size()) return text;
  char& c = text[at + key.size()];
  c = c == '0' ? '1' : '0';
  return text;
}
