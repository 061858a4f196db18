// The checkpoint file: its text form, and the reading and atomic replacement of its file.
#include "app/checkpoint.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_replacement.hpp"
#include "platform/files.hpp"
#include "platform/own_file.hpp"
#include "search/number_text.hpp"
#include "search/digit_class.hpp"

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

// An unsigned decimal number of at most 20 digits that fits 64 bits; nothing else.
bool parse_decimal(std::string_view s, uint64_t& v) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc();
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

  bool fail(const std::string& why) {
    fault = "line " + std::to_string(line) + ": " + why;
    return false;
  }
};

// A decimal number of at most max into v.
template <class Int>
bool read_number(std::string_view text, uint64_t max, Int& v) {
  uint64_t n = 0;
  if (!parse_decimal(text, n) || n > max) return false;
  v = static_cast<Int>(n);
  return true;
}

// One "key value" line of the checkpoint: its key, the format it first appears in, and how its
// value is written and read (false: not a valid value).
struct Field {
  std::string_view key;
  int since;
  std::string (*write)(const Checkpoint&);
  bool (*read)(std::string_view, Checkpoint&);
};

// Every field, in the order of the lines. A field of a later format goes at the end with since
// set to that format; older checkpoints leave it at its default in Checkpoint.
constexpr Field fields[] = {
    {"num1", 1, [](const Checkpoint& c) { return std::to_string(c.num1); },
     [](std::string_view v, Checkpoint& c) { return read_number(v, INT64_MAX, c.num1); }},
    {"num2", 1, [](const Checkpoint& c) { return std::to_string(c.num2); },
     [](std::string_view v, Checkpoint& c) { return read_number(v, INT64_MAX, c.num2); }},
    {"last_range", 1, [](const Checkpoint& c) { return c.range_done ? std::to_string(c.last_range) : std::string("none"); },
     [](std::string_view v, Checkpoint& c) {
       c.range_done = v != "none";
       return !c.range_done || parse_decimal(v, c.last_range);
     }},
    {"cycles_file_bytes", 1, [](const Checkpoint& c) { return std::to_string(c.cycles_bytes); },
     [](std::string_view v, Checkpoint& c) { return read_number(v, INT64_MAX, c.cycles_bytes); }},
    {"worklog_bytes", 1, [](const Checkpoint& c) { return std::to_string(c.worklog_bytes); },
     [](std::string_view v, Checkpoint& c) { return read_number(v, INT64_MAX, c.worklog_bytes); }},
    {"cycles_found", 1, [](const Checkpoint& c) { return std::to_string(c.cycles_found); },
     [](std::string_view v, Checkpoint& c) { return read_number(v, INT32_MAX, c.cycles_found); }},
    {"iq_list", 1, [](const Checkpoint& c) { return std::to_string(c.iq_list.count) + " " + hex16(c.iq_list.checksum); },
     [](std::string_view v, Checkpoint& c) {
       const size_t blank = v.find(' ');
       return blank != std::string_view::npos && read_number(v.substr(0, blank), INT64_MAX, c.iq_list.count) &&
              parse_hex16(v.substr(blank + 1), c.iq_list.checksum);
     }},
    {"state", 1, [](const Checkpoint& c) { return std::string(c.finished ? "finished" : "running"); },
     [](std::string_view v, Checkpoint& c) {
       c.finished = v == "finished";
       return v == "running" || c.finished;
     }},
    {"digest_file_bytes", 3,
     [](const Checkpoint& c) { return c.digest_file ? std::to_string(c.digest_bytes) : std::string("none"); },
     [](std::string_view v, Checkpoint& c) {
       c.digest_file = v != "none";
       return !c.digest_file || read_number(v, INT64_MAX, c.digest_bytes);
     }},
    // The class searched; a checkpoint of format 1 to 3 is one of 15 digits.
    {"digits", 4, [](const Checkpoint& c) { return std::to_string(c.digits); },
     [](std::string_view v, Checkpoint& c) {
       return read_number(v, max_class_digits, c.digits) && c.digits >= min_class_digits;
     }},
};

// The format from which the last line is the checksum of the text before it.
constexpr int checksum_since = 2;

constexpr int newest_format() {
  int newest = checksum_since;
  for (const Field& f : fields) newest = std::max(newest, f.since);
  return newest;
}

constexpr std::string_view header_text = "valdrin checkpoint ";
constexpr std::string_view checksum_key = "checksum";

// A 64-bit FNV-1a hash of the bytes of text.
uint64_t text_hash(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The fields of a checkpoint text, in their order, into r.
bool parse_fields(LineReader& in, Checkpoint& r) {
  const std::string_view whole = in.text;
  std::string_view v;
  if (!in.line_text(v)) return false;
  uint64_t format = 0;
  const std::string expected = std::string(header_text) + std::to_string(checkpoint_format);
  if (v.substr(0, header_text.size()) != header_text || !parse_decimal(v.substr(header_text.size()), format) ||
      format == 0 || v[header_text.size()] == '0') {
    return in.fail(quoted(expected, " expected"));
  }
  if (format > static_cast<uint64_t>(checkpoint_format)) {
    return in.fail("format " + std::to_string(format) + " is newer than this valdrin reads (formats 1 to " +
                   std::to_string(checkpoint_format) + ")");
  }
  for (const Field& f : fields) {
    if (static_cast<uint64_t>(f.since) > format) continue;
    if (!in.value(f.key, v)) return false;
    if (!f.read(v, r)) return in.fail(quoted(v, " is not a valid " + std::string(f.key)));
  }
  if (format >= checksum_since) {
    const std::string_view hashed = whole.substr(0, whole.size() - in.text.size());
    uint64_t checksum = 0;
    if (!in.value(checksum_key, v)) return false;
    if (!parse_hex16(v, checksum)) return in.fail(quoted(v, " is not a valid checksum"));
    if (checksum != text_hash(hashed)) return in.fail("the checksum does not match the lines before it");
  }
  if (!in.text.empty()) {
    ++in.line;
    return in.fail("text after the last line");
  }
  return true;
}

// The checkpoint files of the directory of name other than name itself, comma-separated.
std::string other_checkpoints(const std::string& name) {
  const std::string dir = platform::directory_of(name);
  std::vector<std::string> found;
  for (const std::string& f : platform::directory_names(dir)) {
    const std::string path = dir == "." && name.find('/') == std::string::npos ? f : dir + "/" + f;
    if (f.rfind("checkpoint_korvat_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".txt" && path != name) {
      found.push_back(f);
    }
  }
  std::sort(found.begin(), found.end());
  std::string list;
  for (const std::string& f : found) list += (list.empty() ? "" : ", ") + f;
  return list;
}

}  // namespace

const int checkpoint_format = newest_format();

std::string checkpoint_text(const Checkpoint& c, int format) {
  std::string t = std::string(header_text) + std::to_string(format) + "\n";
  for (const Field& f : fields) {
    if (f.since <= format) t += std::string(f.key) + " " + f.write(c) + "\n";
  }
  if (format >= checksum_since) t += std::string(checksum_key) + " " + hex16(text_hash(t)) + "\n";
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
  if (!r.range_done && (r.cycles_bytes != 0 || r.worklog_bytes != 0 || r.digest_bytes != 0 || r.cycles_found != 0 ||
                        r.finished)) {
    fault = "no range is done, yet the files or the count are not empty";
    return false;
  }
  c = r;
  return true;
}

bool can_replace_atomically(const std::string& path, std::string& error) {
  const std::string names[2] = {path, path + ".tmp"};
  const char* const what[2] = {"replace", "create"};
  for (int i = 0; i < 2; ++i) {
    const OwnFile f = open_own_file(names[i], O_RDONLY, OwnFileCreate::no);
    if (f.fd >= 0) {
      platform::close_file(f.fd);
    } else if (f.symbolic_link || f.not_regular) {
      error = std::string("valdrin: cannot ") + what[i] + " " + names[i] + ": " + f.why();
      return false;
    }
  }
  return true;
}

bool write_file_atomically(const std::string& path, std::string_view text, std::string& error) {
  const std::string temp = path + ".tmp";
  auto fail = [&](const std::string& what, int err) {
    error = "valdrin: cannot " + what + ": " + std::strerror(err);
    return false;
  };
  using namespace platform;
  if (!can_replace_atomically(path, error)) return false;
  const OwnFile temp_file = open_own_file(temp, O_WRONLY, OwnFileCreate::if_missing);
  if (temp_file.fd < 0) {
    error = "valdrin: cannot create " + temp + ": " + temp_file.why();
    return false;
  }
  const ReplaceResult r = replace_by_writing(temp_file.fd, temp, path, [text](int fd) {
    return cut_file(fd, 0) && platform::write_all(fd, text.data(), text.size());
  });
  switch (r.failed) {
    case ReplaceStep::none:
      return true;
    case ReplaceStep::rename:
      return fail("rename " + temp + " to " + path, r.error);
    case ReplaceStep::flush_directory:
      return fail("flush the directory " + directory_of(path) + " of " + path + " to disk", r.error);
    default:
      return fail("write " + temp, r.error);
  }
}

bool read_checkpoint_file(const std::string& name, Checkpoint& c, std::string& error) {
  const OwnFile file = open_own_file(name, O_RDONLY, OwnFileCreate::no);
  const int fd = file.fd;
  if (fd < 0) {
    if (file.missing()) {
      const std::string others = other_checkpoints(name);
      error = "valdrin: cannot resume: there is no checkpoint " + name +
              (others.empty() ? std::string(" (no run of these ranges was started here)")
                              : " (checkpoints here: " + others + ")");
    } else {
      error = "valdrin: cannot read the checkpoint " + name + ": " + file.why();
    }
    return false;
  }
  std::string text;
  char buffer[1024];
  for (;;) {
    const std::ptrdiff_t n = platform::read_some(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int err = errno;
      platform::close_file(fd);
      error = "valdrin: cannot read the checkpoint " + name + ": " + std::strerror(err);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > checkpoint_max_bytes) break;
  }
  platform::close_file(fd);
  // A checkpoint saved again by a Windows editor has CRLF line ends; its text is that with LF.
  for (size_t cr = text.find("\r\n"); cr != std::string::npos; cr = text.find("\r\n", cr)) text.erase(cr, 1);
  std::string fault = "longer than any checkpoint";
  if (text.size() > checkpoint_max_bytes || !parse_checkpoint_text(text, c, fault)) {
    error = "valdrin: the checkpoint " + name + " is damaged (" + fault + "); the run cannot be resumed";
    return false;
  }
  return true;
}
