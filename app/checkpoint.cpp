// The checkpoint file: its text form, its atomic replacement, and the checks before a resume.
#include "app/checkpoint.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "search/search_config.hpp"

namespace {

// text in double quotes, then rest.
std::string quoted(std::string_view text, std::string_view rest) {
  std::string q;
  q.reserve(text.size() + rest.size() + 2);
  q += '"';
  q += text;
  q += '"';
  q += rest;
  return q;
}

// The longest checkpoint text read; a real one is under 300 bytes.
constexpr size_t checkpoint_max_bytes = 4096;

std::string hex64(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// An unsigned decimal number of at most 20 digits that fits 64 bits; nothing else.
bool parse_decimal(std::string_view s, uint64_t& v) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc();
}

bool parse_hex64(std::string_view s, uint64_t& v) {
  if (s.size() != 16 || s.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return std::from_chars(s.data(), s.data() + s.size(), v, 16).ec == std::errc();
}

// Reads the lines of a checkpoint text one by one, each "key value".
struct LineReader {
  std::string_view text;
  int line = 0;
  std::string fault;

  // The next line, without its line end; false (with fault set) when there is no complete line.
  bool line_text(std::string_view& l) {
    ++line;
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return fail(text.empty() ? "the text ends early" : "the line is not complete");
    l = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
  }

  // The next line's value after "key "; false (with fault set) when the line is not that.
  bool value(std::string_view key, std::string_view& v) {
    std::string_view l;
    if (!line_text(l)) return false;
    if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != ' ') {
      return fail(quoted(std::string(key) + " ...", " expected"));
    }
    v = l.substr(key.size() + 1);
    return true;
  }

  bool number(std::string_view key, uint64_t& n, uint64_t max) {
    std::string_view v;
    if (!value(key, v)) return false;
    if (!parse_decimal(v, n) || n > max) return fail(quoted(v, " is not a valid " + std::string(key)));
    return true;
  }

  bool fail(const std::string& why) {
    fault = "line " + std::to_string(line) + ": " + why;
    return false;
  }
};

// The fields of a checkpoint text, in their order, into r.
bool parse_fields(LineReader& in, Checkpoint& r) {
  std::string_view v;
  if (!in.line_text(v)) return false;
  if (v != checkpoint_header) return in.fail(quoted(checkpoint_header, " expected"));
  uint64_t num1 = 0, num2 = 0, cycles = 0, iq_count = 0;
  if (!in.number("num1", num1, INT64_MAX) || !in.number("num2", num2, INT64_MAX)) return false;
  r.num1 = static_cast<int64_t>(num1);
  r.num2 = static_cast<int64_t>(num2);
  if (!in.value("last_range", v)) return false;
  if (v != "none") {
    if (!parse_decimal(v, r.last_range)) return in.fail(quoted(v, " is not a valid last_range"));
    r.range_done = true;
  }
  if (!in.number("cycles_file_bytes", r.cycles_bytes, INT64_MAX) || !in.number("worklog_bytes", r.worklog_bytes, INT64_MAX) ||
      !in.number("cycles_found", cycles, INT32_MAX) || !in.value("iq_list", v)) {
    return false;
  }
  r.cycles_found = static_cast<int32_t>(cycles);
  const size_t blank = v.find(' ');
  if (blank == std::string_view::npos || !parse_decimal(v.substr(0, blank), iq_count) || iq_count > INT64_MAX ||
      !parse_hex64(v.substr(blank + 1), r.iq_list.checksum)) {
    return in.fail(quoted(v, " is not a valid iq_list"));
  }
  r.iq_list.count = static_cast<int64_t>(iq_count);
  if (!in.value("state", v)) return false;
  if (v != "running" && v != "finished") return in.fail(quoted(v, " is not a valid state"));
  r.finished = v == "finished";
  if (!in.text.empty()) {
    ++in.line;
    return in.fail("text after the last line");
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The checkpoint files of the directory of name other than name itself, comma-separated.
std::string other_checkpoints(const std::string& name) {
  const std::string dir = directory_of(name);
  std::vector<std::string> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string f = e->d_name;
      const std::string path = dir == "." && name.find('/') == std::string::npos ? f : dir + "/" + f;
      if (f.rfind("checkpoint_korvat_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".txt" && path != name) {
        found.push_back(f);
      }
    }
    ::closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::string list;
  for (const std::string& f : found) list += (list.empty() ? "" : ", ") + f;
  return list;
}

}  // namespace

std::string checkpoint_file_name(int32_t digits, int64_t num1, int64_t num2) {
  return "checkpoint_korvat_" + class_file_tag(digits) + std::to_string(num1) + "-" + std::to_string(num2) + ".txt";
}

std::string checkpoint_text(const Checkpoint& c) {
  std::string t(checkpoint_header);
  t += "\nnum1 " + std::to_string(c.num1);
  t += "\nnum2 " + std::to_string(c.num2);
  t += "\nlast_range " + (c.range_done ? std::to_string(c.last_range) : std::string("none"));
  t += "\ncycles_file_bytes " + std::to_string(c.cycles_bytes);
  t += "\nworklog_bytes " + std::to_string(c.worklog_bytes);
  t += "\ncycles_found " + std::to_string(c.cycles_found);
  t += "\niq_list " + std::to_string(c.iq_list.count) + " " + hex64(c.iq_list.checksum);
  t += std::string("\nstate ") + (c.finished ? "finished" : "running") + "\n";
  return t;
}

bool parse_checkpoint_text(std::string_view text, Checkpoint& c, std::string& fault) {
  LineReader in{text, 0, {}};
  Checkpoint r;
  if (!parse_fields(in, r)) {
    fault = in.fault;
    return false;
  }
  if (r.num2 < r.num1) {
    fault = "num2 is below num1";
    return false;
  }
  if (!r.range_done && (r.cycles_bytes != 0 || r.worklog_bytes != 0 || r.cycles_found != 0 || r.finished)) {
    fault = "no range is done, yet the files or the count are not empty";
    return false;
  }
  c = r;
  return true;
}

bool write_file_atomically(const std::string& path, std::string_view text, std::string& error) {
  const std::string temp = path + ".tmp";
  auto fail = [&](const std::string& what, int err) {
    error = "valdrin: cannot " + what + ": " + std::strerror(err);
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail("create " + temp, errno);
  if (!write_all(fd, text) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail("write " + temp, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("write " + temp, err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("rename " + temp + " to " + path, err);
  }
  const std::string dir = directory_of(path);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return fail("open the directory " + dir + " of " + path, errno);
  const bool synced = ::fsync(dfd) == 0;
  const int err = errno;
  ::close(dfd);
  if (!synced) return fail("flush the directory " + dir + " of " + path + " to disk", err);
  return true;
}

bool read_checkpoint_file(const std::string& name, Checkpoint& c, std::string& error) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      const std::string others = other_checkpoints(name);
      error = "valdrin: cannot resume: there is no checkpoint " + name +
              (others.empty() ? std::string(" (no run of these ranges was started here)")
                              : " (checkpoints here: " + others + ")");
    } else {
      error = "valdrin: cannot read the checkpoint " + name + ": " + std::strerror(err);
    }
    return false;
  }
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      error = "valdrin: cannot read the checkpoint " + name + ": " + std::strerror(err);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > checkpoint_max_bytes) break;
  }
  ::close(fd);
  std::string fault = "longer than any checkpoint";
  if (text.size() > checkpoint_max_bytes || !parse_checkpoint_text(text, c, fault)) {
    error = "valdrin: the checkpoint " + name + " is damaged (" + fault + "); the run cannot be resumed";
    return false;
  }
  return true;
}

std::string resume_mismatch(const Checkpoint& c, const std::string& name, int64_t num1, int64_t num2,
                            const IqListIdentity& list) {
  const std::string head = "valdrin: cannot resume: the checkpoint " + name;
  if (c.num1 != num1 || c.num2 != num2) {
    return head + " is for ranges " + std::to_string(c.num1) + " to " + std::to_string(c.num2) + ", not " +
           std::to_string(num1) + " to " + std::to_string(num2);
  }
  if (c.range_done && (c.last_range < static_cast<uint64_t>(num1) || c.last_range > static_cast<uint64_t>(num2))) {
    return head + " records range " + std::to_string(c.last_range) + " as done, outside ranges " + std::to_string(num1) +
           " to " + std::to_string(num2);
  }
  if (c.finished && c.last_range != static_cast<uint64_t>(num2)) {
    return head + " records the run as finished after range " + std::to_string(c.last_range) + ", before range " +
           std::to_string(num2);
  }
  if (c.iq_list.count != list.count || c.iq_list.checksum != list.checksum) {
    return head + " was written with an iq list of " + std::to_string(c.iq_list.count) + " entries (checksum " +
           hex64(c.iq_list.checksum) + "), but iqs_selk.txt now holds " + std::to_string(list.count) +
           " entries (checksum " + hex64(list.checksum) + ")";
  }
  return "";
}

uint64_t resume_first_range(const Checkpoint& c) {
  return c.range_done ? c.last_range + 1 : static_cast<uint64_t>(c.num1);
}
