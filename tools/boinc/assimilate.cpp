// The cycle check, the journal and the appends of the assimilation.
#include "tools/boinc/assimilate.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"
#include "search/iq_list_rules.hpp"

namespace {

// The odd part of n without prime factors up to 53.
uint64_t q_of(uint64_t n) {
  // Each prime is divided out as often as it goes: 708 = 2 * 2 * 3 * 59 shrinks to 354, 177 and
  // then 59. n must not be 0, because 0 is divisible by every p and the inner loop would not end;
  // cycle_holds refuses members below 2 before it calls this.
  for (const uint64_t p : iq_primes) {
    while (n % p == 0) n /= p;
  }
  return n;
}

// A file of dir opened for appending; -1 with errno set on failure.
int open_append(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644); }

bool write_all(int fd, const std::string& text) {
  // write may take fewer bytes than offered, so the loop goes on from done. A call interrupted by
  // a signal is repeated; a return of 0 counts as failure, since repeating it could spin forever.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Appends text to path and flushes it to disk.
bool append_synced(const std::string& path, const std::string& text) {
  const int fd = open_append(path);
  if (fd < 0) return false;
  const bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when the write or the fsync failed.
  return ::close(fd) == 0 && ok;
}

// The length of path, 0 when it does not exist.
int64_t file_length(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool cut_back(const std::string& path, int64_t length) {
  // A file already short enough is left alone, because truncate would lengthen a shorter file with
  // zero bytes and fail on a missing one. Repeating a cut to the same length changes nothing.
  if (file_length(path) <= length) return true;
  return ::truncate(path.c_str(), length) == 0;
}

// One journal entry: "begin <unit> ledger <length> cycles <length>", "done <unit>" or
// "undone <unit>".
struct JournalEntry {
  std::string kind, unit;
  // Set only for "begin": the byte lengths of the two files before the unit's appends, to which an
  // unfinished append is cut back.
  int64_t ledger = 0, cycles = 0;
};

std::vector<JournalEntry> read_journal(const std::string& path) {
  std::vector<JournalEntry> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    JournalEntry e;
    std::string k1, k2;
    words >> e.kind >> e.unit;
    // k1 and k2 only take up the words "ledger" and "cycles" that stand before the numbers.
    if (e.kind == "begin") words >> k1 >> e.ledger >> k2 >> e.cycles;
    if (!e.unit.empty()) entries.push_back(e);
  }
  return entries;
}

// The heading and one member per line are the form that read_unit_result parses and cycle_set
// groups, so a change here must be made there too.
std::string cycle_text(const ReportedCycle& c) {
  std::string text = "New cycle found!!\n";
  for (const uint64_t m : c.members) text += std::to_string(m) + "\n";
  return text;
}

}  // namespace

bool cycle_holds(const ReportedCycle& c, const WorkUnit& unit, std::string& why) {
  const std::vector<uint64_t>& m = c.members;
  // The comma expression stores the reason in why and then yields false; the checks below return
  // in the same way at the first failure.
  if (m.size() < 2) return why = "fewer than 2 members", false;
  for (size_t i = 0; i < m.size(); ++i) {
    // The index wraps round, so the last member must lead back to the first: for 220, 284 the
    // successor of 284 is m[0] = 220.
    const uint64_t next = m[(i + 1) % m.size()];
    if (m[i] < 2) return why = "member " + std::to_string(m[i]) + " is below 2", false;
    const uint64_t s = sigma_trial(m[i]) - m[i];
    if (s != next) {
      return why = "s(" + std::to_string(m[i]) + ") = " + std::to_string(s) + ", not " + std::to_string(next), false;
    }
  }
  const DigitClass bounds = digit_class(unit.digits);
  const uint64_t n = m[0];
  // The floor itself is outside the class and the ceiling is inside it.
  if (n % 2 != 0 || n <= bounds.n_floor || n > bounds.n_ceiling) {
    return why = std::to_string(n) + " is not an even number of the " + std::to_string(unit.digits) + "-digit class",
           false;
  }
  // This also fixes where a report starts: 220, 284 passes this test, while the same pair written
  // 284, 220 does not.
  if (*std::max_element(m.begin(), m.end()) != m[1]) return why = "the member after n is not the largest", false;
  const uint64_t q = q_of(n);
  // The upper bound compares range numbers by integer division: with unit.last = 4, a quotient of
  // 4 passes and 5 is refused.
  if (q < range_start(unit.first) || q / static_cast<uint64_t>(window_size) > unit.last) {
    return why = "its q = " + std::to_string(q) + " lies outside the ranges " + std::to_string(unit.first) + " ... " +
                 std::to_string(unit.last),
           false;
  }
  // A slice's q are the window entries 100 first_block ... 100 end_block - 1 of its range.
  const uint64_t entry = q - range_start(unit.first);
  // The subtraction above cannot wrap, as q below the range's start was refused already. The end
  // block is exclusive: with 100 entries a block, slice 0-25 takes entries 0 to 2499 and refuses
  // 2500.
  if (!unit.slice.whole() && (entry < static_cast<uint64_t>(unit.slice.first_block) * slice_grid_entries ||
                              entry >= static_cast<uint64_t>(unit.slice.end_block) * slice_grid_entries)) {
    return why = "its q = " + std::to_string(q) + " lies outside the slice " + slice_text(unit.slice) + " of range " +
                 std::to_string(unit.first),
           false;
  }
  return true;
}

std::string class_cycles_path(const std::string& dir, int32_t digits) {
  return dir + "/cycles_d" + std::to_string(digits) + ".txt";
}

std::string class_ledger_path(const std::string& dir, int32_t digits) {
  return dir + "/ledger_d" + std::to_string(digits) + ".txt";
}

bool sorted_ledger(const std::string& text, std::string& sorted, std::string& fault) {
  struct Line {
    uint64_t range;
    int32_t first_block;
    std::string_view text;
  };
  // The lines are views into text, so sorted must be a different string: it is cleared while they
  // are still in use. On a bad line the function returns before that and leaves sorted untouched.
  std::vector<Line> lines;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return fault = "line " + std::to_string(number) + ": no line end", false;
    const std::string_view line(text.data() + start, end - start);
    RangeDigest d;
    std::string why;
    if (!parse_digest_line(line, d, why)) return fault = "line " + std::to_string(number) + ": " + why, false;
    lines.push_back({d.range, d.slice.first_block, line});
    start = end + 1;
  }
  // Range 12 block 2500, range 3 block 0, range 12 block 0 come out as 3/0, 12/0, 12/2500. Lines
  // with equal keys are all kept, in ledger order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::pair(a.range, a.first_block) < std::pair(b.range, b.first_block);
  });
  sorted.clear();
  for (const Line& l : lines) {
    sorted += l.text;
    sorted += '\n';
  }
  return true;
}

int assimilate_unit(const std::string& dir, const WorkUnit& unit, const UnitResult& result, std::ostream& log) {
  const std::string name = work_unit_name(unit);
  const std::string journal = dir + "/assimilated.txt";
  // The lock serialises processes that assimilate into the same dir, and closing the descriptor
  // releases it. Every return after this point therefore closes it, and the journal may be read
  // only once it is held.
  const int lock = ::open((dir + "/assimilator.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    log << "cannot lock " << dir << "/assimilator.lock: " << std::strerror(errno) << "\n";
    if (lock >= 0) ::close(lock);
    return 1;
  }
  const auto fail = [&](const std::string& what) {
    log << what << ": " << std::strerror(errno) << "\n";
    ::close(lock);
    return 1;
  };
  const std::vector<JournalEntry> entries = read_journal(journal);
  // An append that began and did not end is cut back, so that its unit is appended anew.
  if (!entries.empty() && entries.back().kind == "begin") {
    const JournalEntry& open = entries.back();
    WorkUnit u;
    if (parse_work_unit_name(open.unit, u)) {
      if (!cut_back(class_ledger_path(dir, u.digits), open.ledger) ||
          !cut_back(class_cycles_path(dir, u.digits), open.cycles)) {
        return fail("cannot cut back the files of " + open.unit);
      }
    }
    // Written after the cuts: if the run stops between them, the next one still finds "begin" last
    // and repeats the cuts.
    if (!append_synced(journal, "undone " + open.unit + "\n")) return fail("cannot write " + journal);
    log << "cut back the unfinished append of " << open.unit << "\n";
  }
  for (const JournalEntry& e : entries) {
    if (e.kind == "done" && e.unit == name) {
      log << name << " was assimilated before: nothing appended\n";
      ::close(lock);
      return 0;
    }
  }
  std::string cycles_text, rejected;
  int32_t counted = 0;
  for (const ReportedCycle& c : result.cycles) {
    std::string why;
    if (cycle_holds(c, unit, why)) {
      cycles_text += cycle_text(c);
      ++counted;
    } else {
      rejected += name + ": " + why + ":\n" + cycle_text(c);
    }
  }
  for (const std::string& line : result.too_long_lines) cycles_text += line + "\n";
  std::string ledger_text;
  for (const std::string& line : result.digest_lines) ledger_text += line + "\n";
  const std::string ledger = class_ledger_path(dir, unit.digits), cycles = class_cycles_path(dir, unit.digits);
  if (!rejected.empty() && !append_synced(dir + "/rejected_cycles.txt", rejected)) {
    return fail("cannot write rejected_cycles.txt");
  }
  // The lengths are taken under the lock and must be on disk before the first byte is appended, or
  // a later run could not tell where the unit's text starts.
  if (!append_synced(journal, "begin " + name + " ledger " + std::to_string(file_length(ledger)) + " cycles " +
                                  std::to_string(file_length(cycles)) + "\n")) {
    return fail("cannot write " + journal);
  }
  if (!append_synced(cycles, cycles_text)) return fail("cannot append to " + cycles);
  if (!append_synced(ledger, ledger_text)) return fail("cannot append to " + ledger);
  // "done" follows only when both files are synced. A failure before it leaves "begin" last, and
  // the next call cuts both files back and appends the unit anew.
  if (!append_synced(journal, "done " + name + "\n")) return fail("cannot write " + journal);
  log << name << ": " << counted << " cycles and " << result.digest_lines.size() << " digest lines appended";
  if (counted != static_cast<int32_t>(result.cycles.size())) {
    log << ", " << result.cycles.size() - static_cast<size_t>(counted) << " cycles rejected";
  }
  log << "\n";
  ::close(lock);
  return 0;
}

int record_failed_unit(const std::string& dir, const std::string& unit_name, const std::string& error_mask,
                       std::ostream& log) {
  // Neither the lock nor the journal is used here, so each call adds a line, even for a unit
  // already recorded.
  if (!append_synced(dir + "/failed_units.txt", unit_name + " error_mask " + error_mask + "\n")) {
    log << "cannot write " << dir << "/failed_units.txt: " << std::strerror(errno) << "\n";
    return 1;
  }
  log << unit_name << " ended without a canonical result (error mask " << error_mask << ")\n";
  return 0;
}
