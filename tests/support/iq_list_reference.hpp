// For checking the iq list reader: reading a text through a source that hands it out in pieces,
// and a plain second reading (tokens split at C-locale white space, numbers through
// std::from_chars, divisor sums by trial division with %, the same order of checks), with a
// field-by-field comparison of the two.
#pragma once
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_read.hpp"
#include "app/iq_list_sigma.hpp"

// A source over a string that hands out at most `piece` bytes a read.
struct StringSource {
  const std::string* text;
  size_t at;
  size_t piece;
};

inline std::ptrdiff_t read_string_source(void* source, char* buffer, size_t size) {
  auto& m = *static_cast<StringSource*>(source);
  const size_t n = std::min({m.text->size() - m.at, size, m.piece});
  std::memcpy(buffer, m.text->data() + m.at, n);
  m.at += n;
  return static_cast<std::ptrdiff_t>(n);
}

// One reading of text by the reader, in pieces of at most `piece` bytes through a buffer of
// buffer_size, into arrays of the given capacity.
struct IqListReading {
  std::vector<uint64_t> values, sums;
  IqListParse p;
  IqListReading(const std::string& text, int32_t capacity, size_t piece, size_t buffer_size)
      : values(static_cast<size_t>(capacity)), sums(static_cast<size_t>(capacity)) {
    p.values = values.data();
    p.sums = sums.data();
    p.capacity = capacity;
    StringSource m{&text, 0, piece};
    std::vector<char> buffer(buffer_size);
    iq_list_read(p, read_string_source, &m, buffer.data(), buffer.size());
  }
};

struct IqListReference {
  std::vector<uint64_t> values, sums;
  IqListFault fault = IqListFault::none;
  int64_t fault_line = 0;
  std::string fault_token;  // raw
  uint64_t fault_iq = 0;
  unsigned __int128 fault_sigma = 0;
  int64_t fault_odd_line = 0;
};

// sigma(n) and whether n >= 1 has no prime factor above 53, the slow way.
inline bool reference_smooth_sigma(uint64_t n, unsigned __int128& sigma) {
  sigma = 1;
  for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) {
    unsigned __int128 power = 1, term = 1;
    while (n % p == 0) {
      n /= p;
      power *= p;
      term += power;
    }
    sigma *= term;
  }
  return n == 1;
}

inline IqListReference reference_read_iq_list(const std::string& text, int32_t capacity) {
  IqListReference r;
  struct Token {
    std::string text;
    int64_t line;
  };
  std::vector<Token> tokens;
  int64_t line = 1;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    tokens.push_back({text.substr(i, j - i), line});
    i = j;
  }
  // Numbers on each line, for the first line with an odd count before a given one.
  std::vector<int64_t> per_line(static_cast<size_t>(line) + 1, 0);
  for (const Token& t : tokens) ++per_line[static_cast<size_t>(t.line)];
  auto first_odd_line_before = [&](int64_t l) -> int64_t {
    for (int64_t k = 1; k < l; ++k) {
      if (per_line[static_cast<size_t>(k)] % 2 != 0) return k;
    }
    return 0;
  };
  // blamed: the token the fault is put on; found: the token at which it is found.
  auto fail_at = [&](IqListFault f, const Token& blamed, const Token& found) {
    r.fault = f;
    r.fault_line = blamed.line;
    r.fault_token = blamed.text;
    r.fault_odd_line = first_odd_line_before(found.line);
  };
  auto fail = [&](IqListFault f, const Token& t) { fail_at(f, t, t); };
  bool have_iq = false;
  uint64_t iq = 0;
  Token iq_token;
  for (const Token& t : tokens) {
    uint64_t v = 0;
    const bool digits = t.text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || t.text.size() > iq_token_max_length) return fail(IqListFault::bad_number, t), r;
    if (std::from_chars(t.text.data(), t.text.data() + t.text.size(), v).ec != std::errc()) {
      return fail(IqListFault::too_large, t), r;
    }
    if (!have_iq) {
      have_iq = true;
      iq = v;
      iq_token = t;
      if (v % 2 != 0) continue;
      if (static_cast<int64_t>(r.values.size()) == capacity) return fail(IqListFault::too_many, t), r;
      if (v == 0) return fail(IqListFault::not_positive, t), r;
      if (!r.values.empty() && v < r.values.back()) {
        fail(IqListFault::not_ascending, t);
        r.fault_iq = r.values.back();
        return r;
      }
      continue;
    }
    have_iq = false;
    if (iq % 2 != 0) continue;
    unsigned __int128 sigma;
    if (!reference_smooth_sigma(iq, sigma)) return fail_at(IqListFault::large_prime, iq_token, t), r;
    if (sigma != v) {
      fail_at(IqListFault::wrong_sum, Token{t.text, iq_token.line}, t);
      r.fault_iq = iq;
      r.fault_sigma = sigma;
      return r;
    }
    r.values.push_back(iq);
    r.sums.push_back(v);
  }
  if (have_iq) {
    fail(IqListFault::lone_number, iq_token);
  } else if (r.values.empty()) {
    r.fault = IqListFault::empty;
  }
  return r;
}

// "" when the fast reading p agrees with the reference reading r, else what differs.
inline std::string iq_list_difference(const IqListParse& p, const IqListReference& r) {
  std::ostringstream d;
  if (p.fault != r.fault) d << "fault " << int(p.fault) << " vs " << int(r.fault) << "; ";
  if (p.fault_line != r.fault_line) d << "line " << p.fault_line << " vs " << r.fault_line << "; ";
  const std::string shown = iq_list_shown_token(r.fault_token.data(), r.fault_token.size());
  if (p.fault_text != shown) d << "text '" << p.fault_text << "' vs '" << shown << "'; ";
  if (p.fault_iq != r.fault_iq) d << "fault iq differs; ";
  if (p.fault_sigma != r.fault_sigma) d << "fault sigma differs; ";
  if (p.fault_odd_line != r.fault_odd_line) d << "odd line " << p.fault_odd_line << " vs " << r.fault_odd_line << "; ";
  if (p.count != static_cast<int32_t>(r.values.size())) {
    d << "count " << p.count << " vs " << r.values.size() << "; ";
  } else {
    for (int32_t j = 0; j < p.count; ++j) {
      if (p.values[j] != r.values[j] || p.sums[j] != r.sums[j]) {
        d << "entry " << j << " differs; ";
        break;
      }
    }
  }
  return d.str();
}
