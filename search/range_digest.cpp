// The digest line of a range: its text and its strict reader.
#include "search/range_digest.hpp"

#include <charconv>
#include <vector>

#include "search/number_text.hpp"

namespace {

// w in double quotes.
std::string quote(std::string_view w) {
  std::string q;
  q.reserve(w.size() + 2);
  q += '"';
  q += w;
  q += '"';
  return q;
}

// Reads the words of a line one by one, each separated from the next by one blank.
struct WordReader {
  std::string_view rest;
  std::string fault;

  bool word(std::string_view& w) {
    if (rest.empty()) return fail("the line ends early");
    const size_t blank = rest.find(' ');
    w = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (w.empty()) return fail("two blanks in a row, or a blank at the start");
    if (blank != std::string_view::npos && rest.empty()) return fail("a blank at the end");
    return true;
  }

  // "key" then its value as the next word.
  bool value(std::string_view key, std::string_view& v) {
    std::string_view k;
    if (!word(k)) return false;
    if (k != key) return fail(quote(key) + " expected, not " + quote(k));
    if (rest.empty()) return fail("no value after " + quote(key));
    return word(v);
  }

  bool decimal(std::string_view key, uint64_t& n) {
    std::string_view v;
    if (!value(key, v)) return false;
    const bool digits_only = v.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits_only || (v.size() > 1 && v[0] == '0') ||
        std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc()) {
      return fail(quote(v) + " is not a valid " + std::string(key));
    }
    return true;
  }

  bool hex(std::string_view key, std::string_view v, uint64_t& n) {
    if (!parse_hex16(v, n)) return fail(quote(v) + " is not a valid " + std::string(key) + " (16 hex digits)");
    return true;
  }

  bool fail(const std::string& why) {
    if (fault.empty()) fault = why;
    return false;
  }
};

// The counts in the order of digest_fields.
constexpr uint64_t DigestCounts::*count_members[digest_field_count] = {
    &DigestCounts::q_kept, &DigestCounts::pairs,  &DigestCounts::t_at_least_n, &DigestCounts::followed,
    &DigestCounts::terms,  &DigestCounts::cycles, &DigestCounts::too_long,     &DigestCounts::checksum};

// The named fields after the checksum: each key known to fields and met at most once.
bool parse_named_fields(WordReader& in, std::span<const DigestNamedField> fields, RangeDigest& d) {
  std::vector<bool> met(fields.size(), false);
  while (!in.rest.empty()) {
    std::string_view key, v;
    if (!in.word(key)) return false;
    size_t k = 0;
    while (k < fields.size() && fields[k].key != key) ++k;
    if (k == fields.size()) {
      return in.fail("text after the checksum: " + quote(key) + " is no field this program knows");
    }
    if (met[k]) return in.fail("the field " + quote(key) + " twice");
    met[k] = true;
    if (in.rest.empty()) return in.fail("no value after " + quote(key));
    if (!in.word(v)) return false;
    std::string why;
    if (!fields[k].read(v, d, why)) return in.fail(quote(v) + " is not a valid " + std::string(key) + ": " + why);
  }
  return true;
}

bool parse_words(WordReader& in, std::span<const DigestNamedField> fields, RangeDigest& d) {
  uint64_t digits = 0, count = 0;
  std::string_view v;
  if (!in.decimal("range", d.range) || !in.decimal("class", digits)) return false;
  if (digits < static_cast<uint64_t>(min_class_digits) || digits > static_cast<uint64_t>(max_class_digits)) {
    return in.fail("class " + std::to_string(digits) + " is not from " + std::to_string(min_class_digits) + " to " +
                   std::to_string(max_class_digits));
  }
  d.digits = static_cast<int32_t>(digits);
  if (!in.decimal("list", count)) return false;
  if (count > INT64_MAX) return in.fail("the list's entry count is too large");
  d.iq_list.count = static_cast<int64_t>(count);
  if (!in.word(v) || !in.hex("list checksum", v, d.iq_list.checksum)) return false;
  for (int k = 0; k + 1 < digest_field_count; ++k) {
    if (!in.decimal(digest_fields[k], (d.counts.*count_members[k]))) return false;
  }
  if (!in.value("checksum", v) || !in.hex("checksum", v, d.counts.checksum)) return false;
  return parse_named_fields(in, fields, d);
}

// " key value" for each field of fields (of the role, when given) that d does not hold at its
// default, in the order of fields.
void append_named_fields(std::string& text, const RangeDigest& d, std::span<const DigestNamedField> fields,
                         const DigestFieldRole* role) {
  for (const DigestNamedField& f : fields) {
    if (role != nullptr && f.role != *role) continue;
    const std::string v = f.write(d);
    if (v.empty()) continue;
    text += ' ';
    text += f.key;
    text += ' ';
    text += v;
  }
}

// A note's value: one word of letters, digits and ".+-_", at most 40 characters.
bool note_word(std::string_view v, std::string& fault) {
  if (v.size() > 40) {
    fault = "longer than 40 characters";
    return false;
  }
  for (const char ch : v) {
    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' ||
                    ch == '+' || ch == '-' || ch == '_';
    if (!ok) {
      fault = "only letters, digits and . + - _ may be in it";
      return false;
    }
  }
  return true;
}


// The named fields of this program, in the order they are written (the slice last, so that a
// slice's line ends in it). A line without "slice" covers the whole range; one without "version"
// and "kernels" does not say how it was searched.
constexpr DigestNamedField named_field_rows[] = {
    {"version", DigestFieldRole::note, [](const RangeDigest& d) { return d.version; },
     [](std::string_view v, RangeDigest& d, std::string& fault) {
       if (!note_word(v, fault)) return false;
       d.version = std::string(v);
       return true;
     }},
    {"kernels", DigestFieldRole::note, [](const RangeDigest& d) { return d.kernels; },
     [](std::string_view v, RangeDigest& d, std::string& fault) {
       if (!note_word(v, fault)) return false;
       d.kernels = std::string(v);
       return true;
     }},
    {"slice", DigestFieldRole::slice,
     [](const RangeDigest& d) { return d.slice.whole() ? std::string() : slice_text(d.slice); },
     [](std::string_view v, RangeDigest& d, std::string& fault) { return parse_slice_text(v, d.slice, fault); }},
};
constexpr std::span<const DigestNamedField> named_fields{named_field_rows};

// Why the counts of c cannot come from one search of a range, or empty.
std::string inconsistency(const DigestCounts& c) {
  if (c.t_at_least_n > c.pairs) return "t_ge_n exceeds pairs";
  if (c.followed > c.t_at_least_n) return "followed exceeds t_ge_n";
  if (c.followed > c.terms) return "followed exceeds terms";
  if (c.cycles + c.too_long > c.followed || c.cycles > c.followed) return "cycles and too_long exceed followed";
  return "";
}

}  // namespace

DigestCounts& DigestCounts::operator+=(const DigestCounts& o) {
  for (const auto member : count_members) this->*member += o.*member;
  return *this;
}

uint64_t digest_field(const DigestCounts& c, int k) { return c.*count_members[k]; }

void set_digest_field(DigestCounts& c, int k, uint64_t v) { c.*count_members[k] = v; }

std::span<const DigestNamedField> digest_named_fields() { return named_fields; }

std::string digest_line(const RangeDigest& d) { return digest_line(d, named_fields); }

std::string digest_line(const RangeDigest& d, std::span<const DigestNamedField> fields) {
  std::string line = "range " + std::to_string(d.range) + " class " + std::to_string(d.digits) + " list " +
                     std::to_string(d.iq_list.count) + " " + hex16(d.iq_list.checksum);
  for (int k = 0; k + 1 < digest_field_count; ++k) {
    line += ' ';
    line += digest_fields[k];
    line += ' ';
    line += std::to_string(digest_field(d.counts, k));
  }
  line += " checksum " + hex16(d.counts.checksum);
  append_named_fields(line, d, fields, nullptr);
  return line;
}

std::string digest_field_text(const RangeDigest& d, DigestFieldRole role) {
  return digest_field_text(d, role, named_fields);
}

std::string digest_field_text(const RangeDigest& d, DigestFieldRole role, std::span<const DigestNamedField> fields) {
  std::string text;
  append_named_fields(text, d, fields, &role);
  return text.empty() ? text : text.substr(1);
}

bool parse_digest_line(std::string_view line, RangeDigest& d, std::string& fault) {
  return parse_digest_line(line, named_fields, d, fault);
}

bool parse_digest_line(std::string_view line, std::span<const DigestNamedField> fields, RangeDigest& d,
                       std::string& fault) {
  WordReader in{line, {}};
  RangeDigest r;
  if (!parse_words(in, fields, r)) {
    fault = in.fault;
    return false;
  }
  if (const std::string why = inconsistency(r.counts); !why.empty()) {
    fault = "the counts do not fit together: " + why;
    return false;
  }
  d = r;
  return true;
}
