// The reader of the iq list file "iqs_selk.txt": the state and faults of one reading, and the
// parser that checks the text into the arrays of an iq list (search/iq_list_arrays.hpp). Reading
// a file or another source is in iq_list_read.hpp, on threads in iq_list_parallel.hpp, and the
// check of the divisor sums in iq_list_sigma.hpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// White space between the numbers, as the C locale's isspace has it: blank, \t, \n, \v, \f, \r.
inline bool iq_list_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A token longer than this is refused whatever it holds (the longest 64-bit number has 20 digits).
inline constexpr size_t iq_token_max_length = 256;

// Why an iq list file was refused.
enum class IqListFault : uint8_t {
  none,
  cannot_open,    // the file cannot be opened
  cannot_read,    // reading it failed (a directory, an I/O error)
  bad_number,     // a token that is not a run of decimal digits, or longer than iq_token_max_length
  too_large,      // a number above 2^64 - 1
  lone_number,    // an iq without its divisor sum at the end of the file
  not_positive,   // an even iq of 0
  large_prime,    // an even iq with a prime factor above 53
  not_ascending,  // an even iq below the even iq kept before it
  wrong_sum,      // a divisor sum that is not sigma(iq)
  too_many,       // more even pairs than the list holds
  empty,          // no pair with an even iq
};

// State and result of reading one iq list. Fill in values, sums and capacity, then feed the text.
// Pairs with an odd iq are skipped (their numbers must still be valid); the kept pairs are checked
// as they come, and reading stops at the first fault.
struct IqListParse {
  uint64_t* values = nullptr;  // the kept iq, in file order
  uint64_t* sums = nullptr;    // their divisor sums
  int32_t capacity = 0;        // room in values and sums
  int32_t count = 0;           // pairs kept so far

  IqListFault fault = IqListFault::none;
  int64_t fault_line = 0;        // line (from 1) of the offending token, or of the iq of the
                                 // offending pair (large_prime, wrong_sum); 0 when the fault has none
  std::string fault_text;        // the offending token as written (shortened, escaped), or the system's error text
  uint64_t fault_iq = 0;         // the iq before it (not_ascending) or the iq of the sum (wrong_sum)
  unsigned __int128 fault_sigma = 0;  // the true divisor sum (wrong_sum)
  int64_t fault_odd_line = 0;    // the first line before the one where the fault was found that
                                 // holds an odd count of numbers: from there on the pairs no
                                 // longer line up with the lines; 0 when there is none

  // Scanning state.
  int64_t line = 1;             // line of the next character
  bool line_odd = false;        // an odd count of numbers on that line so far
  int64_t first_odd_line = 0;   // the first ended line holding an odd count of numbers, or 0
  bool have_iq = false;         // an iq has been read and waits for its sum
  uint64_t iq = 0;              // that iq
  int64_t iq_line = 0;          // its line
  const char* iq_token = nullptr;  // its text while the chunk that holds it is being parsed
  size_t iq_length = 0;
  std::string iq_text;          // its text once that chunk is done
};

// Parses the complete tokens in text[0, size): the text must not end inside a token unless the
// input ends there too. Does nothing once a fault is recorded.
void iq_list_parse_text(IqListParse& p, const char* text, size_t size);

// Ends the input: a waiting iq is a lone number, and an empty list is a fault.
void iq_list_parse_end(IqListParse& p);

// A token as a message shows it: at most 40 characters (then "..."), anything but printable
// ASCII, the quote and the backslash written as \xNN.
std::string iq_list_shown_token(const char* token, size_t length);

// The one-line message for a refused list, naming the file: "valdrin: ..." without a line end.
std::string iq_list_fault_message(const IqListParse& p, const char* file_name);
