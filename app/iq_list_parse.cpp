// Parsing and checking the iq list text: white-space separated unsigned decimal numbers taken in
// pairs (iq, sigma(iq)), odd iq skipped, every kept pair checked as it is read.
#include <cstdio>
#include <cstring>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_sigma.hpp"
#include "search/number_text.hpp"

namespace {

// Turns chunks of text into checked pairs in the caller's arrays, with all progress kept in
// IqListParse so that a pair may be split over two chunks. iq_list_parse_text cuts out the tokens
// and hands each number to take_number, which holds an even iq back until the sum after it has
// been checked. The first fault is stored in the same state and stops the scan. Chunks must come
// in file order, followed by iq_list_parse_end, which finds what only the end of the input can
// show; iq_list_fault_message then words the result.
inline bool space_at(const char* s) { return iq_list_blank(*s); }
// A character below '0' wraps to a huge unsigned value, so the one test < 10 rejects both sides:
// '7' gives 7, a blank (32 - 48) gives 4294967280.
inline unsigned digit_at(const char* s) { return static_cast<unsigned>(static_cast<unsigned char>(*s) - '0'); }

// A fault found at a token on line found_line, blamed on the token (or the pair's iq) at line.
void record_fault(IqListParse& p, IqListFault fault, int64_t line, const char* token, size_t length,
                  int64_t found_line) {
  p.fault = fault;
  p.fault_line = line;
  p.fault_text = iq_list_shown_token(token, length);
  p.fault_odd_line = p.first_odd_line != 0 && p.first_odd_line < found_line ? p.first_odd_line : 0;
}

// A fault found at a token of the current line and blamed on it.
void record_fault(IqListParse& p, IqListFault fault, const char* token, size_t length) {
  record_fault(p, fault, p.line, token, length, p.line);
}

// A line feed: the line ends.
void end_line(IqListParse& p) {
  // Must run before ++line, while line still names the line that ends; later odd lines leave the
  // first one in place.
  if (p.line_odd && p.first_odd_line == 0) p.first_odd_line = p.line;
  p.line_odd = false;
  ++p.line;
}

// The value of a digit token of 20 or more characters, or false when it exceeds 2^64 - 1.
bool long_token_value(const char* token, size_t length, uint64_t& value) {
  size_t i = 0;
  while (i < length && token[i] == '0') ++i;
  value = 0;
  for (; i < length; ++i) {
    // For 18446744073709551616 the first 19 digits give 1844674407370955161, times 10 still fits,
    // and adding 6 overflows; a last digit of 5 would just fit.
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, digit_at(token + i), &value)) {
      return false;
    }
  }
  return true;
}

// The checks on an even iq, made when it is read.
void take_even_iq(IqListParse& p, uint64_t iq, const char* token, size_t length) {
  // Tested first, so a full list reports too_many even for an iq of 0. Passing it also guarantees
  // the room take_number writes to, as count does not change before the sum arrives.
  if (p.count == p.capacity) {
    record_fault(p, IqListFault::too_many, token, length);
  } else if (iq == 0) {
    // Refusing 0 here keeps it from smooth_sigma, which needs n >= 1. An iq equal to the one
    // before it passes the next test.
    record_fault(p, IqListFault::not_positive, token, length);
  } else if (p.count > 0 && iq < p.values[p.count - 1]) {
    record_fault(p, IqListFault::not_ascending, token, length);
    p.fault_iq = p.values[p.count - 1];
  }
}

// One number of the file, in order.
void take_number(IqListParse& p, uint64_t v, const char* token, size_t length) {
  p.line_odd = !p.line_odd;
  if (!p.have_iq) {
    p.have_iq = true;
    p.iq = v;
    p.iq_line = p.line;
    p.iq_token = token;
    p.iq_length = length;
    // An odd iq gets no checks but still waits, so that the number after it is taken as its sum
    // and not as the next iq.
    if ((v & 1) == 0) take_even_iq(p, v, token, length);
    return;
  }
  p.have_iq = false;
  if ((p.iq & 1) != 0) return;
  unsigned __int128 sigma;
  if (!smooth_sigma(p.iq, sigma)) {
    // The iq may stand on an earlier line than its sum: the iq's line is blamed, the current one
    // is where the fault was found.
    record_fault(p, IqListFault::large_prime, p.iq_line, p.iq_token, p.iq_length, p.line);
    return;
  }
  // Compared in 128 bits, so a divisor sum above 2^64 - 1 can't match by wrapping. For iq 6,
  // smooth_sigma gives 3 * 4 = 12.
  if (sigma != v) {
    record_fault(p, IqListFault::wrong_sum, p.iq_line, token, length, p.line);
    p.fault_iq = p.iq;
    p.fault_sigma = sigma;
    return;
  }
  p.values[p.count] = p.iq;
  p.sums[p.count] = v;
  ++p.count;
}

}  // namespace

std::string iq_list_shown_token(const char* token, size_t length) {
  constexpr size_t shown_max = 40;
  std::string s;
  // The limit counts characters of the token, so escapes can make the result up to 160 characters
  // long before the dots.
  for (size_t i = 0; i < length && i < shown_max; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      s.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  if (length > shown_max) s += "...";
  return s;
}

void iq_list_parse_text(IqListParse& p, const char* text, size_t size) {
  const char* s = text;
  const char* const end = text + size;
  while (s < end && p.fault == IqListFault::none) {
    if (space_at(s)) {
      // Only \n counts as a line end, so \r\n advances the line once.
      if (*s == '\n') end_line(p);
      ++s;
      continue;
    }
    const char* const token = s;
    uint64_t v = 0;
    // v is exact up to 19 digits; from 20 on it may have wrapped and is computed again by
    // long_token_value.
    for (unsigned d; s < end && (d = digit_at(s)) < 10; ++s) v = v * 10 + d;
    // The rest of the token is taken in too, so the message shows "12x4" whole. A sign fails here
    // as well, with no digit read.
    if (s < end && !space_at(s)) {
      while (s < end && !space_at(s)) ++s;
      record_fault(p, IqListFault::bad_number, token, static_cast<size_t>(s - token));
      break;
    }
    const auto length = static_cast<size_t>(s - token);
    if (length > iq_token_max_length) {
      record_fault(p, IqListFault::bad_number, token, length);
      break;
    }
    if (length >= 20 && !long_token_value(token, length, v)) {
      record_fault(p, IqListFault::too_large, token, length);
      break;
    }
    take_number(p, v, token, length);
  }
  // The waiting iq's text outlives this chunk only as a copy.
  if (p.have_iq && p.iq_token != p.iq_text.data()) {
    // After a chunk of blanks alone iq_token already points into iq_text, and the condition avoids
    // copying the string onto itself.
    p.iq_text.assign(p.iq_token, p.iq_length);
    p.iq_token = p.iq_text.data();
  }
}

void iq_list_parse_end(IqListParse& p) {
  if (p.fault != IqListFault::none) return;
  // A waiting odd iq is a lone number too, and this comes before the test for an empty list.
  if (p.have_iq) {
    record_fault(p, IqListFault::lone_number, p.iq_line, p.iq_token, p.iq_length, p.iq_line);
  } else if (p.count == 0) {
    p.fault = IqListFault::empty;
  }
}

namespace {

std::string fault_text(const IqListParse& p, const std::string& file) {
  const std::string at = "valdrin: " + file + ", line " + std::to_string(p.fault_line) + ": ";
  const std::string quoted = "\"" + p.fault_text + "\"";
  switch (p.fault) {
    case IqListFault::none:
      return "";
    case IqListFault::cannot_open:
      return "valdrin: cannot open the iq list file " + file + ": " + p.fault_text;
    case IqListFault::cannot_read:
      return "valdrin: cannot read the iq list file " + file + ": " + p.fault_text;
    case IqListFault::bad_number:
      return at + quoted + " is not an unsigned decimal number";
    case IqListFault::too_large:
      return at + quoted + " is above 18446744073709551615";
    case IqListFault::lone_number:
      return at + quoted + " has no divisor sum after it: the file ends inside a pair";
    case IqListFault::not_positive:
      return at + "iq " + quoted + " is not positive";
    case IqListFault::large_prime:
      return at + "iq " + quoted + " has a prime factor above 53";
    case IqListFault::not_ascending:
      return at + "iq " + quoted + " is below the iq " + std::to_string(p.fault_iq) +
             " before it; the list must be ascending";
    case IqListFault::wrong_sum:
      // The sum is printed by decimal_u128 because std::to_string takes no 128-bit integer.
      return at + "pair (" + std::to_string(p.fault_iq) + ", " + p.fault_text + "): the divisor sum of iq " +
             std::to_string(p.fault_iq) + " is " + decimal_u128(p.fault_sigma) + ", not " + p.fault_text;
    case IqListFault::too_many:
      return at + "iq " + quoted + " is one pair with an even iq too many: the list holds at most " +
             std::to_string(p.capacity);
    case IqListFault::empty:
      return "valdrin: the iq list file " + file + " holds no pair with an even iq; an empty list can find nothing";
  }
  return "";
}

}  // namespace

std::string iq_list_fault_message(const IqListParse& p, const char* file_name) {
  std::string message = fault_text(p, file_name);
  if (p.fault_odd_line != 0) {
    message += "; the pairs no longer line up with the lines from line " + std::to_string(p.fault_odd_line) +
               " on, the first to hold an odd count of numbers";
  }
  return message;
}
