// Numbers as the program writes them: 64-bit values as 16 lower-case hex digits, the form of every
// checksum it writes (the iq list's in the checkpoint, the digests' in their lines) and reads
// back, and 128-bit counts in decimal.
#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// v as exactly 16 lower-case hex digits.
inline std::string hex16(uint64_t v) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) text[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
  return text;
}

// Reads exactly 16 lower-case hex digits into v; false for anything else.
inline bool parse_hex16(std::string_view s, uint64_t& v) {
  if (s.size() != 16 || s.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return std::from_chars(s.data(), s.data() + s.size(), v, 16).ec == std::errc();
}

// v in decimal, for the 128-bit values that std::to_string does not take.
inline std::string decimal_u128(unsigned __int128 v) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return text;
}
