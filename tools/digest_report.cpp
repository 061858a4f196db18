// compare: per range, the digests of every file grouped by the work they describe (class and iq
// list), each group's digests checked field by field, and for a disagreement the notes of both
// lines (the version and the kernels that searched them). summary: totals per class, and the ranges
// of a span that no file holds.
#include "tools/digest_report.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <tuple>

#include "search/number_text.hpp"
#include "tools/digest_reader.hpp"

namespace {

const char usage_text[] =
    "Usage: valdrin-digest compare FILE...\n"
    "       valdrin-digest summary [--span A B] FILE...\n"
    "Reads the digest files (digest_korvat_*.txt) that valdrin writes, one line per range\n"
    "(or per slice of a range, from valdrin --slice).\n"
    "\n"
    "  compare   per range, whether the digests of the files agree; a range searched with\n"
    "            another class or iq list is different work, not a disagreement. The slices\n"
    "            of a range are compared slice by slice and, put together, with the whole\n"
    "            range. Exit status 0 when every range searched alike agreed, 1 when some\n"
    "            disagreed. The version and the kernel set that searched a range are not\n"
    "            compared; for a range that disagrees they are shown (\"searched by\").\n"
    "  summary   totals per class (ranges, pairs, terms, cycles) of the ranges from A to B\n"
    "            (default: the smallest to the largest range in the files), and those of\n"
    "            them without a digest. The slices of a range are put together; a range\n"
    "            held only in slices is complete when they cover it with nothing missing\n"
    "            or overlapping.\n"
    "            Exit status 0 when every range has one and is complete, 1 otherwise.\n"
    "\n"
    "A malformed line stops either command with its file, line number and text (exit status 2).\n";

// A count of range numbers: every range of the 64-bit numbers is 2^64 of them, one more than
// uint64_t holds.
using RangeCount = unsigned __int128;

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

// The slices of one range and one work put together: their counts added, and the blocks that
// none of them covers or that more than one covers.
struct SliceCover {
  DigestCounts counts;
  std::string missing;      // "blocks 0-100 2500-2600" or empty
  std::string overlapping;  // the same for blocks held twice or more

  bool complete() const { return missing.empty() && overlapping.empty(); }
  std::string fault() const {
    std::string text;
    if (!missing.empty()) text += missing + " missing";
    if (!overlapping.empty()) text += (text.empty() ? "" : ", ") + overlapping + " held more than once";
    return text;
  }
};

// Adds the blocks first ... end - 1 to a "blocks a-b c-d" list.
void add_blocks(std::string& list, int32_t first, int32_t end) {
  list += list.empty() ? "blocks " : " ";
  list += slice_text({first, end});
}

SliceCover cover_of(std::vector<const ReadDigest*> slices) {
  std::sort(slices.begin(), slices.end(), [](const ReadDigest* x, const ReadDigest* y) {
    return std::pair(x->digest.slice.first_block, x->digest.slice.end_block) < std::pair(y->digest.slice.first_block, y->digest.slice.end_block);
  });
  SliceCover c;
  int32_t next = 0;  // the first block not covered by the slices so far
  for (const ReadDigest* d : slices) {
    c.counts += d->digest.counts;
    if (d->digest.slice.first_block > next) add_blocks(c.missing, next, d->digest.slice.first_block);
    if (d->digest.slice.first_block < next) add_blocks(c.overlapping, d->digest.slice.first_block, std::min(next, d->digest.slice.end_block));
    next = std::max(next, d->digest.slice.end_block);
  }
  if (next < slice_range_blocks) add_blocks(c.missing, next, slice_range_blocks);
  return c;
}

// "slice 0-2500 of " for a slice's digest, "" for a whole range's.
std::string slice_of(const ReadDigest& d) {
  return d.digest.slice.whole() ? "" : "slice " + slice_text(d.digest.slice) + " of ";
}

int compare(DigestReader& reader, std::ostream& out, std::ostream& err) {
  Spans agree, disagree, different_work, uncovered, nothing_compared;
  std::vector<Spans> only_in(reader.file_count());
  uint64_t ranges = 0;
  for (std::vector<ReadDigest> found = reader.next_range(); !found.empty(); found = reader.next_range()) {
    ++ranges;
    const uint64_t a = found[0].digest.range;
    if (found.size() == 1) {
      only_in[found[0].file].add(a);
      continue;
    }
    // The digests by the work they describe; in each, the digests of one slice (or of the whole
    // range) compared with the first of them, and the slices put together with the whole range.
    std::map<Work, std::map<std::pair<int32_t, int32_t>, std::vector<const ReadDigest*>>> groups;
    for (const ReadDigest& d : found) {
      groups[work_of(d.digest)][{d.digest.slice.first_block, d.digest.slice.end_block}].push_back(&d);
    }
    bool differs = false, compared = false;
    for (const auto& [work, by_slice] : groups) {
      for (const auto& [slice, group] : by_slice) {
        compared = compared || group.size() > 1;
        for (size_t i = 1; i < group.size(); ++i) {
          if (group[i]->digest.counts == group[0]->digest.counts) continue;
          differs = true;
          out << "range " << a << ": " << slice_of(*group[0]) << where(reader, *group[0]) << " and "
              << where(reader, *group[i]) << " differ in "
              << differences(group[0]->digest.counts, group[i]->digest.counts) << "\n";
          // How each was searched (the build, the kernels), where a line says it.
          const std::string first = digest_field_text(group[0]->digest, DigestFieldRole::note);
          const std::string other = digest_field_text(group[i]->digest, DigestFieldRole::note);
          if (!first.empty() || !other.empty()) {
            out << "range " << a << ": searched by " << (first.empty() ? "(not said)" : first) << " and "
                << (other.empty() ? "(not said)" : other) << "\n";
          }
        }
      }
      const auto whole = by_slice.find({0, slice_range_blocks});
      if (whole == by_slice.end() || by_slice.size() == 1) continue;
      std::vector<const ReadDigest*> slices;
      std::string files;
      for (const auto& [slice, group] : by_slice) {
        if (slice == whole->first) continue;
        slices.push_back(group[0]);
        files += (files.empty() ? "" : ", ") + where(reader, *group[0]);
      }
      const ReadDigest& w = *whole->second[0];
      const SliceCover cover = cover_of(slices);
      if (!cover.complete()) {
        uncovered.add(a);
        out << "range " << a << ": the slices (" << files << ") do not cover it, " << cover.fault()
            << ": not compared with " << where(reader, w) << "\n";
        continue;
      }
      compared = true;
      if (cover.counts == w.digest.counts) continue;
      differs = true;
      out << "range " << a << ": " << where(reader, w) << " and its slices put together (" << files
          << ") differ in " << differences(w.digest.counts, cover.counts) << "\n";
    }
    if (differs) {
      disagree.add(a);
    } else if (groups.size() > 1) {
      different_work.add(a);
      if (compared) agree.add(a);
    } else if (compared) {
      agree.add(a);
    } else {
      nothing_compared.add(a);
    }
  }
  if (!reader.error().empty()) {
    err << reader.error() << "\n";
    return digest_refused;
  }
  out << "ranges: " << ranges << "\n";
  out << "agree: " << decimal_u128(agree.count) << (agree.count ? " (" + agree.done() + ")" : "") << "\n";
  out << "disagree: " << decimal_u128(disagree.count) << (disagree.count ? " (" + disagree.done() + ")" : "") << "\n";
  out << "different work (another class or iq list): " << decimal_u128(different_work.count)
      << (different_work.count ? " (" + different_work.done() + ")" : "") << "\n";
  for (size_t i = 0; i < only_in.size(); ++i) {
    if (only_in[i].count > 0) {
      out << "only in " << reader.file_name(i) << ": " << decimal_u128(only_in[i].count) << " (" << only_in[i].done() << ")\n";
    }
  }
  if (nothing_compared.count > 0) {
    out << "nothing to compare (slices held once each): " << decimal_u128(nothing_compared.count) << " ("
        << nothing_compared.done() << ")\n";
  }
  if (uncovered.count > 0) {
    out << "slices that do not cover their range: " << decimal_u128(uncovered.count) << " (" << uncovered.done() << ")\n";
  }
  return disagree.count == 0 ? digest_ok : digest_differs;
}

// The totals of one class over its distinct (range, class, iq list) digests, and the ranges of
// the span without a digest, found as the ranges come in ascending order.
struct ClassTotals {
  uint64_t ranges = 0;
  uint64_t repeated = 0;  // ranges held more than once for the same work
  uint64_t from_slices = 0;  // ranges held only in slices that cover them
  DigestCounts counts;
  Spans missing;
  Spans incomplete;          // ranges held only in slices that do not cover them
  std::string incomplete_detail;  // a line per such range: what is missing or held twice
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
    // Each class's works met in this range, with their digests.
    std::map<int32_t, std::map<Work, std::vector<const ReadDigest*>>> by_class;
    for (const ReadDigest& d : found) by_class[d.digest.digits][work_of(d.digest)].push_back(&d);
    for (const auto& [digits, works] : by_class) {
      ClassTotals& c = totals(digits);
      hold(c, a, top);
      bool repeated = false, complete = false, sliced = false;
      std::string faults;
      for (const auto& [work, digests] : works) {
        // The whole range where a line holds it (more lines of it: held more than once), or
        // else its slices put together.
        std::vector<const ReadDigest*> wholes, slices;
        for (const ReadDigest* d : digests) (d->digest.slice.whole() ? wholes : slices).push_back(d);
        if (!wholes.empty()) {
          c.counts += wholes[0]->digest.counts;
          repeated = repeated || wholes.size() > 1;
          complete = true;
          continue;
        }
        const SliceCover cover = cover_of(slices);
        if (cover.complete()) {
          c.counts += cover.counts;
          complete = sliced = true;
        } else {
          faults += (faults.empty() ? "" : "; ") + cover.fault();
        }
      }
      if (repeated) ++c.repeated;
      if (sliced) ++c.from_slices;
      if (!complete) {
        c.incomplete.add(a);
        c.incomplete_detail += "class " + std::to_string(digits) + ": range " + std::to_string(a) +
                               " in slices that do not cover it: " + faults + "\n";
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
    if (c.from_slices > 0) out << " (" << c.from_slices << " put together from slices)";
    out << ", " << c.counts.pairs << " pairs, " << c.counts.t_at_least_n << " with t >= n, " << c.counts.terms
        << " terms, " << c.counts.cycles << " cycles, " << c.counts.too_long << " too long\n";
    out << "class " << digits << ": ranges " << (span_given ? lo : c.first) << " to " << (span_given ? hi : c.last)
        << " without a digest: ";
    if (c.missing.count == 0) {
      out << "none\n";
    } else {
      complete = false;
      out << decimal_u128(c.missing.count) << " (" << c.missing.done() << ")\n";
    }
    if (c.incomplete.count > 0) {
      complete = false;
      out << "class " << digits << ": ranges in slices that do not cover them: " << decimal_u128(c.incomplete.count) << " ("
          << c.incomplete.done() << ")\n"
          << c.incomplete_detail;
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
