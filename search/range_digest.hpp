// The digest of one searched range: what the search did there, in counts and a checksum that
// every path (plain, serial, lanes, any thread count, any process) computes alike, so two runs
// of the same range on two hosts can be compared. One text line per range; the line's format
// and its reader live here, for the program that writes it and the tool that reads it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "search/digit_class.hpp"
#include "search/iq_list_identity.hpp"
#include "search/range_slice.hpp"

// The counts and the checksum of a range. Each field is a sum over the range's pairs, so the
// digests of parts of a range add up to the digest of the whole (operator+=).
struct DigestCounts {
  uint64_t q_kept = 0;        // q kept by the window sieve (no prime factor up to 53)
  uint64_t pairs = 0;         // pairs (iq, q) with n = iq * q in the class
  uint64_t t_at_least_n = 0;  // pairs with t = s(n) >= n
  uint64_t followed = 0;      // pairs whose s(t) lies below t and above the term floor
  uint64_t terms = 0;         // terms compared with n while following (s(t) the first)
  uint64_t cycles = 0;        // returns to n
  uint64_t too_long = 0;      // sequences still going at the step limit
  uint64_t checksum = 0;      // sum mod 2^64 of digest_mix over each (q, sigma(q)) of the window,
                              // each (n, t) with t >= n and each (n, term)

  bool operator==(const DigestCounts&) const = default;
  DigestCounts& operator+=(const DigestCounts& o);
};

struct RangeDigest {
  uint64_t range = 0;
  int32_t digits = default_class_digits;  // the class: n has this many decimal digits
  IqListIdentity iq_list;
  DigestCounts counts;
  RangeSlice slice;           // the part of the range's window the line covers (a --slice run)
  // Notes on how the range was searched, so that a digest that disagrees can be traced to its
  // build and processor: the program's version ("1.0") and the kernel set of the fast path
  // ("scalar", "avx2", "avx512") or "plain" for the plain path. Empty: not said (lines written
  // before these fields existed).
  std::string version;
  std::string kernels;

  bool operator==(const RangeDigest&) const = default;
};

// A strong 64-bit mix of a value v met while searching the pair of n: a bijection of v for each
// n (an xor with a multiple of n, then the splitmix64 finaliser), so a single changed value
// always changes the checksum, and unrelated values are spread over all 64 bits.
inline uint64_t digest_mix(uint64_t n, uint64_t v) {
  uint64_t x = v ^ (n * 0x9e3779b97f4a7c15ULL);
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Adds the value v of the pair of n to the checksum of c.
inline void digest_value(DigestCounts& c, uint64_t n, uint64_t v) { c.checksum += digest_mix(n, v); }

// A live entry q of the window with its sigma(q): counted, and sigma(q) into the checksum, so a
// wrong divisor sum in the window shows even where no pair of q reaches t >= n.
inline void digest_window_entry(DigestCounts& c, uint64_t q, uint64_t sigma_q) {
  ++c.q_kept;
  digest_value(c, q, sigma_q);
}

// A pair of the class with t = s(n) >= n: counted, and t into the checksum.
inline void digest_candidate(DigestCounts& c, uint64_t n, uint64_t t) {
  ++c.t_at_least_n;
  digest_value(c, n, t);
}

// The fields of a digest line after the range, class and list, in their order; digest_fields[k]
// names the k-th count of DigestCounts.
inline constexpr std::string_view digest_fields[] = {"q", "pairs", "t_ge_n", "followed",
                                                     "terms", "cycles", "too_long", "checksum"};
inline constexpr int digest_field_count = 8;

// The k-th field of c, in the order of digest_fields.
uint64_t digest_field(const DigestCounts& c, int k);
// Sets the k-th field of c to v.
void set_digest_field(DigestCounts& c, int k, uint64_t v);

// How the line grows. A digest line is the core fields in their fixed order (range, class, list,
// then the counts of digest_fields; every line since the first digests has them), followed by
// any number of named fields, each "key value" with a one-word value, in any order and each at
// most once. A reader takes a named field by its key, and one that a line lacks keeps its
// default (the member's initial value in RangeDigest), so a line written before a field existed
// still reads, on --resume and in valdrin-digest. A key the reader does not know refuses the
// line (a newer program's line is never half read). The writer leaves out a field that holds
// its default, so a new field changes no line that does not use it.
//
// To add a field: a member of RangeDigest with its default, and a row of digest_named_fields
// (range_digest.cpp) with its key, its role, and how its value is written and read.
enum class DigestFieldRole {
  work,  // part of the work the line describes: lines that differ in it are other work, not compared
  note,  // how the work was done (the build, the kernels): never compared, shown beside a disagreement
  slice, // the part of the range's window the line covers: the slices of a range are put together
         // (their counts added) before they are compared with the whole range
};

struct DigestNamedField {
  std::string_view key;
  DigestFieldRole role;
  // The value's one word, or empty where d holds the field's default (then it is not written).
  std::string (*write)(const RangeDigest& d);
  // Sets the field of d from its word v; false, with fault saying why, where v is no valid value.
  bool (*read)(std::string_view v, RangeDigest& d, std::string& fault);
};

// The named fields of this program's digest lines, in the order they are written.
std::span<const DigestNamedField> digest_named_fields();

// The text line of d, without a line end:
// "range 9751890 class 15 list 7047204 89abcdef01234567 q 220000 pairs ... checksum 0123456789abcdef"
// (the list's checksum and the digest's in 16 lower-case hex digits, the rest in decimal), then
// the named fields of d that do not hold their defaults: " key value" each.
std::string digest_line(const RangeDigest& d);
std::string digest_line(const RangeDigest& d, std::span<const DigestNamedField> fields);

// The named fields of d with the given role that do not hold their defaults, as written on its
// line ("key value key value"), or empty: the work a line describes beyond its class and list,
// or its notes.
std::string digest_field_text(const RangeDigest& d, DigestFieldRole role);
std::string digest_field_text(const RangeDigest& d, DigestFieldRole role, std::span<const DigestNamedField> fields);

// Reads a line as digest_line writes it (no line end): the core keys in their order, one blank
// between words, decimal numbers without sign or leading zero, a class searched (6 to 17), and
// counts that fit together (t_ge_n <= pairs, followed <= t_ge_n, followed <= terms,
// cycles + too_long <= followed); then the named fields, each known and at most once. On a
// fault the result is false, d is left as it was and fault says what is wrong.
bool parse_digest_line(std::string_view line, RangeDigest& d, std::string& fault);
bool parse_digest_line(std::string_view line, std::span<const DigestNamedField> fields, RangeDigest& d,
                       std::string& fault);
