// The digit classes searched, in one place: every fact of a class (its bounds, term floor, step
// limit, list capacity, file tag, list name, last range) and the default class. Everything else
// asks here; a new rule of a class is a change of this file alone.
#pragma once
#include <cstdint>
#include <string>

// The bounds of the class of D-digit n: cycles whose member before the maximum is an even n with
// 10^(D-1) < n <= 10^D, followed while the terms stay above 10^(D-5) and below t, for at most
// step_limit terms after t. The class's iq list holds every even iq up to 10^D that the list's
// rules keep (search/iq_list_rules.hpp).
struct DigitClass {
  int32_t digits = 0;
  uint64_t n_floor = 0;     // n must be above it: 10^(D-1)
  uint64_t n_ceiling = 0;   // n may equal it: 10^D, also the limit of the class's iq list
  uint64_t term_floor = 0;  // followed terms must be above it: 10^(D-5)
  int32_t step_limit = 0;   // terms after t compared with n: a power of two, at least 2
  int32_t list_capacity = 0;  // even iq the class's list may hold
  // The range of the largest odd q <= 10^D div iq_min, iq_min the smallest iq of the class's full
  // list: no range after it holds a pair. It follows from the list's rules
  // (class_with_last_range); 0 in digit_class.
  uint64_t last_range = 0;
};

// The classes searched: 6 to 17 digits, 15 when none is named. Up to 17 digits every sum of the
// search fits in 64 bits (doc/coverage.md); 18 would not.
inline constexpr int32_t min_class_digits = 6;
inline constexpr int32_t max_class_digits = 17;
inline constexpr int32_t default_class_digits = 15;

// Room for the largest list, that of 17 digits (20,334,621 entries).
inline constexpr int32_t max_list_capacity = 33554432;

// The bounds of the class of D-digit n, for 6 <= D <= 17 (10^(D-1), 10^D, 10^(D-5), 1,024; a list
// of up to 20,000,000 entries, 33,554,432 for 16 and 17 digits), without the last range.
constexpr DigitClass digit_class(int32_t digits) {
  uint64_t ten_to_d = 1;
  for (int32_t i = 0; i < digits; ++i) ten_to_d *= 10;
  return DigitClass{.digits = digits,
                    .n_floor = ten_to_d / 10,
                    .n_ceiling = ten_to_d,
                    .term_floor = ten_to_d / 100000,
                    .step_limit = 1024,
                    .list_capacity = digits <= 15 ? 20000000 : max_list_capacity,
                    .last_range = 0};
}

// The default class: 15 digits.
inline constexpr DigitClass default_digit_class = digit_class(default_class_digits);

static_assert(default_digit_class.n_floor == 100000000000000ULL && default_digit_class.n_ceiling == 1000000000000000ULL &&
              default_digit_class.term_floor == 10000000000ULL);

// The class of D digits with its last range, from the smallest iq the list's rules keep.
DigitClass class_with_last_range(int32_t digits);

// The last range of a class whose full list starts at iq_min (> 0): that of the largest odd
// q <= 10^D div iq_min.
constexpr uint64_t class_last_range(uint64_t n_ceiling, uint64_t iq_min) {
  const uint64_t q = n_ceiling / iq_min;
  return (q % 2 == 0 ? q - 1 : q) / 1000000;
}

// The class's part of the run's file names: "" for 15 digits, "d<D>_" for the others, after the
// first two words ("output_korvat_d16_<num1>-<num2>.txt"), so results of two classes never mix.
inline std::string class_file_tag(int32_t digits) {
  if (digits == default_class_digits) return "";
  std::string tag(1, 'd');
  tag += std::to_string(digits);
  tag += '_';
  return tag;
}

// The class's default iq list: "iqs_selk.txt" for 15 digits, "iqs_selk_d<D>.txt" for the others.
inline std::string class_iq_list_name(int32_t digits) {
  if (digits == default_class_digits) return "iqs_selk.txt";
  std::string name = "iqs_selk_d";
  name += std::to_string(digits);
  name += ".txt";
  return name;
}
