// compare: per range, the digests of every file grouped by the work they describe (class and iq
// list), each group's digests checked field by field, and for a disagreement the notes of both
// lines (the version and the kernels that searched them). summary: totals per class, and the ranges
// of a span that no file holds.
#include "tools/digest_report.hpp"

#include <charconv>
#include <cstdio>
#include <map>
#include <tuple>

#include "search/hex_text.hpp"
#include "tools/digest_reader.hpp"

namespace {

const char usage_text[] =
    "Usage: valdrin-digest compare FILE...\n"
    "       valdrin-digest summary [--span A B] FILE...\n"
    "Reads the digest files (digest_korvat_*.txt) that valdrin writes, one line per range.\n"
    "\n"
    "  compare   per range, whether the digests of the files agree; a range searched with\n"
    "            another class or iq list is different work, not a disagreement. Exit status\n"
    "            0 when every range searched alike agreed, 1 when some disagreed. The version\n"
    "            and the kernel set that searched a range are not compared; for a range that\n"
    "            disagrees they are shown (\"searched by\").\n"
    "  summary   totals per class (ranges, pairs, terms, cycles) of the ranges from A to B\n"
    "            (default: the smallest to the largest range in the files), and those of\n"
    "            them without a digest.\n"
    "            Exit status 0 when every range has one, 1 otherwise.\n"
    "\n"
    "A malformed line stops either command with its file, line number and text (exit status 2).\n";

// A count of range numbers: every range of the 64-bit numbers is 2^64 of them, one more than
// uint64_t holds.
using RangeCount = unsigned __int128;

std::string decimal(RangeCount v) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return text;
}

// Range numbers in ascending order, written as spans: "3 5-9 12".
struct Spans {
  std::string text;
  RangeCount count = 0;
  bool open = false;
  uint64_t first = 0, last = 0;

  void add(uint64_t a) {
    ++count;
    if (open && a == last + 1) {
      last = a;
      return;
    }
    close();
    open = true;
    first = last = a;
  }
  // Every range from a to b (a <= b).
  void add_span(uint64_t a, uint64_t b) {
    count += RangeCount{b - a} + 1;
    if (open && a == last + 1) {
      last = b;
      return;
    }
    close();
    open = true;
    first = a;
    last = b;
  }
  void close() {
    if (!open) return;
    if (!text.empty()) text += ' ';
    text += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    open = false;
  }
  std::string done() {
    close();
    return text;
  }
};

// The work a digest describes: its class, its iq list and its named fields of work.
using Work = std::tuple<int32_t, int64_t, uint64_t, std::string>;

Work work_of(const RangeDigest& d) {
  return {d.digits, d.iq_list.count, d.iq_list.checksum, digest_field_text(d, DigestFieldRole::work)};
}

std::string where(const DigestReader& r, const ReadDigest& d) {
  return r.file_name(d.file) + " line " + std::to_string(d.line);
}

// The fields in which b differs from a, with both values: "terms (12 and 13), checksum (... and ...)".
std::string differences(const DigestCounts& a, const DigestCounts& b) {
  std::string text;
  for (int k = 0; k < digest_field_count; ++k) {
    const uint64_t x = digest_field(a, k), y = digest_field(b, k);
    if (x == y) continue;
    const bool hex = k == digest_field_count - 1;
    if (!text.empty()) text += ", ";
    text += std::string(digest_fields[k]) + " (" + (hex ? hex16(x) : std::to_string(x)) + " and " +
            (hex ? hex16(y) : std::to_string(y)) + ")";
  }
  return text;
}

int compare(DigestReader& reader, std::ostream& out, std::ostream& err) {
  Spans agree, disagree, different_work;
  std::vector<Spans> only_in(reader.file_count());
  uint64_t ranges = 0;
  for (std::vector<ReadDigest> found = reader.next_range(); !found.empty(); found = reader.next_range()) {
    ++ranges;
    const uint64_t a = found[0].digest.range;
    if (found.size() == 1) {
      only_in[found[0].file].add(a);
      continue;
    }
    // The digests by the work they describe, each group compared with its first digest.
    std::map<Work, std::vector<const ReadDigest*>> groups;
    for (const ReadDigest& d : found) groups[work_of(d.digest)].push_back(&d);
    bool differs = false, compared = false;
    for (const auto& [work, group] : groups) {
      compared = compared || group.size() > 1;
      for (size_t i = 1; i < group.size(); ++i) {
        if (group[i]->digest.counts == group[0]->digest.counts) continue;
        differs = true;
        out << "range " << a << ": " << where(reader, *group[0]) << " and " << where(reader, *group[i])
            << " differ in " << differences(group[0]->digest.counts, group[i]->digest.counts) << "\n";
        // How each was searched (the build, the kernels), where a line says it.
        const std::string first = digest_field_text(group[0]->digest, DigestFieldRole::note);
        const std::string other = digest_field_text(group[i]->digest, DigestFieldRole::note);
        if (!first.empty() || !other.empty()) {
          out << "range " << a << ": searched by " << (first.empty() ? "(not said)" : first) << " and "
              << (other.empty() ? "(not said)" : other) << "\n";
        }
      }
    }
    if (differs) {
      disagree.add(a);
    } else if (groups.size() > 1) {
      different_work.add(a);
      if (compared) agree.add(a);
    } else {
      agree.add(a);
    }
  }
  if (!reader.error().empty()) {
    err << reader.error() << "\n";
    return digest_refused;
  }
  out << "ranges: " << ranges << "\n";
  out << "agree: " << decimal(agree.count) << (agree.count ? " (" + agree.done() + ")" : "") << "\n";
  out << "disagree: " << decimal(disagree.count) << (disagree.count ? " (" + disagree.done() + ")" : "") << "\n";
  out << "different work (another class or iq list): " << decimal(different_work.count)
      << (different_work.count ? " (" + different_work.done() + ")" : "") << "\n";
  for (size_t i = 0; i < only_in.size(); ++i) {
    if (only_in[i].count > 0) {
      out << "only in " << reader.file_name(i) << ": " << decimal(only_in[i].count) << " (" << only_in[i].done() << ")\n";
    }
  }
  return disagree.count == 0 ? digest_ok : digest_differs;
}

// The totals of one class over its distinct (range, class, iq list) digests, and the ranges of
// the span without a digest, found as the ranges come in ascending order.
struct ClassTotals {
  uint64_t ranges = 0;
  uint64_t repeated = 0;  // ranges held more than once for the same work
  DigestCounts counts;
  Spans missing;
  bool started = false;   // next is set: the span's start, or the first range held
  bool through = false;   // every range up to 2^64 - 1 is accounted for (next is not set then)
  uint64_t next = 0;      // the smallest range of the span not yet accounted for
  uint64_t first = 0, last = 0;
};

// Range a is held: the ranges of the span from next up to a, exclusive, are not.
void hold(ClassTotals& c, uint64_t a, uint64_t hi) {
  if (c.ranges == 0) c.first = a;
  c.last = a;
  ++c.ranges;
  if (!c.started) {
    c.started = true;
    c.next = a;
  }
  if (c.through || a < c.next || a > hi) return;
  if (a > c.next) c.missing.add_span(c.next, a - 1);
  if (a == UINT64_MAX) {
    c.through = true;
  } else {
    c.next = a + 1;
  }
}

bool parse_range(const std::string& s, uint64_t& v) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos &&
         std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc();
}

int summary(DigestReader& reader, bool span_given, uint64_t lo, uint64_t hi, std::ostream& out, std::ostream& err) {
  std::map<int32_t, ClassTotals> classes;
  const auto totals = [&](int32_t digits) -> ClassTotals& {
    ClassTotals& c = classes[digits];
    if (span_given && !c.started) {
      c.started = true;
      c.next = lo;
    }
    return c;
  };
  const uint64_t top = span_given ? hi : UINT64_MAX;
  for (std::vector<ReadDigest> found = reader.next_range(); !found.empty(); found = reader.next_range()) {
    const uint64_t a = found[0].digest.range;
    if (span_given && (a < lo || a > hi)) continue;
    // Each class's works met in this range; true once one of them was met twice.
    std::map<int32_t, std::map<Work, bool>> seen;
    for (const ReadDigest& d : found) {
      ClassTotals& c = totals(d.digest.digits);
      auto& works = seen[d.digest.digits];
      if (works.empty()) hold(c, a, top);
      const auto [it, fresh] = works.emplace(work_of(d.digest), false);
      if (fresh) {
        c.counts += d.digest.counts;
      } else if (!it->second) {
        it->second = true;
        ++c.repeated;
      }
    }
  }
  if (!reader.error().empty()) {
    err << reader.error() << "\n";
    return digest_refused;
  }
  if (classes.empty() && span_given) totals(15);
  bool complete = true;
  for (auto& [digits, c] : classes) {
    if (span_given && !c.through && c.next <= hi) c.missing.add_span(c.next, hi);
    out << "class " << digits << ": " << c.ranges << " ranges";
    if (c.repeated > 0) out << " (" << c.repeated << " held more than once)";
    out << ", " << c.counts.pairs << " pairs, " << c.counts.t_at_least_n << " with t >= n, " << c.counts.terms
        << " terms, " << c.counts.cycles << " cycles, " << c.counts.too_long << " too long\n";
    out << "class " << digits << ": ranges " << (span_given ? lo : c.first) << " to " << (span_given ? hi : c.last)
        << " without a digest: ";
    if (c.missing.count == 0) {
      out << "none\n";
    } else {
      complete = false;
      out << decimal(c.missing.count) << " (" << c.missing.done() << ")\n";
    }
  }
  if (classes.empty()) out << "no digests\n";
  return complete ? digest_ok : digest_differs;
}

int usage_error(const std::string& message, std::ostream& err) {
  err << "valdrin-digest: " << message << "\nTry 'valdrin-digest --help'.\n";
  return digest_refused;
}

}  // namespace

int run_digest_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << usage_text;
    return digest_ok;
  }
  if (args.empty() || (args[0] != "compare" && args[0] != "summary")) return usage_error("compare or summary expected", err);
  std::vector<std::string> files(args.begin() + 1, args.end());
  bool span_given = false;
  uint64_t lo = 0, hi = 0;
  if (args[0] == "summary" && !files.empty() && files[0] == "--span") {
    if (files.size() < 3 || !parse_range(files[1], lo) || !parse_range(files[2], hi) || lo > hi) {
      return usage_error("--span wants two range numbers A <= B", err);
    }
    span_given = true;
    files.erase(files.begin(), files.begin() + 3);
  }
  if (files.empty()) return usage_error("no digest files given", err);
  DigestReader reader(files);
  if (!reader.error().empty()) {
    err << reader.error() << "\n";
    return digest_refused;
  }
  return args[0] == "compare" ? compare(reader, out, err) : summary(reader, span_given, lo, hi, out, err);
}
