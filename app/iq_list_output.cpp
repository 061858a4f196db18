// Writing the iq list file: decimal formatting into large blocks, and the temporary file that
// is renamed to the final name once complete, or removed when the run fails or is stopped.
#include "app/iq_list_output.hpp"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/file_replacement.hpp"
#include "platform/files.hpp"
#include "platform/own_file.hpp"
#include "platform/process.hpp"
#include "platform/stop_events.hpp"

namespace {

// The temporary file that a stop event must remove (empty: none), guarded by pending_mutex so
// that no event comes between its creation and its registration.
std::mutex pending_mutex;
std::string pending_temp;

// Removes the pending temporary file, then ends the process as the event ends it.
void remove_pending_temp(int kind) {
  {
    const std::lock_guard<std::mutex> lock(pending_mutex);
    if (!pending_temp.empty()) platform::remove_file(pending_temp);
  }
  platform::end_process_by(kind);
}

void forget_pending_temp() {
  const std::lock_guard<std::mutex> lock(pending_mutex);
  pending_temp.clear();
}

// Writes the decimal digits of v ending just before end; returns the first digit's position.
char* decimal_before(char* end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

bool write_all(int fd, const char* buf, size_t len) { return platform::write_all(fd, buf, len); }

// Creates a new file named like pattern with its last six characters (XXXXXX) replaced, and
// puts its name into pattern. A name that exists already, as a file or a link, is never opened:
// another is tried.
OwnFile create_temporary(std::string& pattern) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937_64 pick(seed() ^ (static_cast<uint64_t>(platform::process_id()) << 32));
  OwnFile f;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) pattern[i] = letters[pick() % (sizeof letters - 1)];
    f = open_own_file(pattern, O_WRONLY, OwnFileCreate::only_new);
    if (f.fd >= 0 || f.error != EEXIST) break;
  }
  return f;
}

// "what path: reason" for the errno value cause.
std::string failure(const char* what, const std::string& path, int cause) {
  return std::string(what) + " " + path + ": " + std::strerror(cause);
}

}  // namespace

bool write_iq_pairs(int fd, const std::vector<iq_pair>& list) {
  constexpr size_t block = 1 << 20;
  constexpr size_t line_max = 2 * 20 + 2;  // two 64-bit numbers, a blank and a line end
  std::vector<char> buf(block + line_max);
  size_t used = 0;
  for (const iq_pair& e : list) {
    char line[line_max];
    char* start = line + line_max;
    *--start = '\n';
    start = decimal_before(start, e.sigma);
    *--start = ' ';
    start = decimal_before(start, e.iq);
    const size_t len = static_cast<size_t>(line + line_max - start);
    std::memcpy(buf.data() + used, start, len);
    used += len;
    if (used >= block) {
      if (!write_all(fd, buf.data(), used)) return false;
      used = 0;
    }
  }
  return write_all(fd, buf.data(), used);
}

bool open_iq_list_output(const std::string& path, iq_list_output& out, std::string& error) {
  const std::string dir = platform::directory_of(path);
  const size_t slash = path.find_last_of(platform::path_separators);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    error = "not a file name: " + path;
    return false;
  }
  static std::once_flag watching;
  std::call_once(watching, [] { platform::watch_stop_events(remove_pending_temp); });
  std::string temp =
      (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) + "." + name + ".tmp.XXXXXX";
  OwnFile created;
  {
    // No stop event comes between the creation of the file and its registration for removal.
    const std::lock_guard<std::mutex> lock(pending_mutex);
    created = create_temporary(temp);
    if (created.fd >= 0) pending_temp = temp;
  }
  const int fd = created.fd;
  if (fd < 0) {
    error = "cannot create a temporary file in " + dir + ": " + created.why();
    return false;
  }
  out.path = path;
  out.temp = temp;
  out.fd = fd;
  return true;
}

bool commit_iq_list_output(iq_list_output& out, const std::vector<iq_pair>& list, std::string& error) {
  using platform::ReplaceStep;
  const platform::ReplaceResult r =
      platform::replace_by_writing(out.fd, out.temp, out.path, [&list](int fd) { return write_iq_pairs(fd, list); });
  out.fd = -1;
  forget_pending_temp();
  // The directory not flushed is no failure: the list is complete and in place already.
  if (r.failed == ReplaceStep::none || r.failed == ReplaceStep::flush_directory) return true;
  const char* const what = r.failed == ReplaceStep::write   ? "cannot write"
                           : r.failed == ReplaceStep::flush ? "cannot flush to disk"
                           : r.failed == ReplaceStep::close ? "cannot close"
                                                            : "cannot rename";
  error = failure(what, r.failed == ReplaceStep::rename ? out.temp + " to " + out.path : out.temp, r.error);
  return false;
}
