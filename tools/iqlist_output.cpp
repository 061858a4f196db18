// Writing the iq list file: decimal formatting into large blocks, and the temporary file that
// is renamed to the final name once complete, or removed when the run fails or is stopped.
#include "tools/iqlist_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <random>

#include "platform/own_file.hpp"

namespace {

// The temporary file that a stopping signal must remove, and whether there is one.
char pending_temp[4096];
volatile sig_atomic_t pending_active = 0;

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved_actions[std::size(cleanup_signals)];
struct sigaction saved_xfsz;

// Removes the pending temporary file, then ends the process by the signal's default action.
extern "C" void remove_pending_temp(int sig) {
  if (pending_active) unlink(pending_temp);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Puts back the signal actions that open_iq_list_output replaced.
void restore_signals() {
  for (size_t i = 0; i < std::size(cleanup_signals); ++i) sigaction(cleanup_signals[i], &saved_actions[i], nullptr);
  sigaction(SIGXFSZ, &saved_xfsz, nullptr);
}

// Writes the decimal digits of v ending just before end; returns the first digit's position.
char* decimal_before(char* end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

// Writes all of buf to fd, resuming after short writes and interruptions.
bool write_all(int fd, const char* buf, size_t len) {
  while (len > 0) {
    const ssize_t w = write(fd, buf, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += w;
    len -= static_cast<size_t>(w);
  }
  return true;
}

// The directory part of a path, "." when it has none.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file named like pattern with its last six characters (XXXXXX) replaced, and
// puts its name into pattern. A name that exists already, as a file or a link, is never opened:
// another is tried.
OwnFile create_temporary(std::string& pattern) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937_64 pick(seed() ^ (static_cast<uint64_t>(getpid()) << 32));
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
  const std::string dir = directory_of(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    error = "not a file name: " + path;
    return false;
  }
  std::string temp = (dir == "/" ? "" : dir) + "/." + name + ".tmp.XXXXXX";
  if (temp.size() >= sizeof pending_temp) {
    error = "output path too long: " + path;
    return false;
  }

  // The stopping signals stay blocked until the temporary file is registered for removal, so
  // none can arrive between its creation and its registration.
  sigset_t block, old;
  sigemptyset(&block);
  for (int s : cleanup_signals) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &old);
  const OwnFile created = create_temporary(temp);
  const int fd = created.fd;
  if (fd >= 0) {
    std::memcpy(pending_temp, temp.c_str(), temp.size() + 1);
    pending_active = 1;
    struct sigaction action {};
    action.sa_handler = remove_pending_temp;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(cleanup_signals); ++i) sigaction(cleanup_signals[i], &action, &saved_actions[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_xfsz);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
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
  // The first failing step and its errno, taken before anything else can change it.
  const char* failed = nullptr;
  int cause = 0;
  const auto check = [&](bool ok, const char* what) {
    if (!ok && failed == nullptr) {
      cause = errno;
      failed = what;
    }
  };
  check(write_iq_pairs(out.fd, list), "cannot write");
  if (failed == nullptr) check(fsync(out.fd) == 0, "cannot flush to disk");
  check(close(out.fd) == 0, "cannot close");
  out.fd = -1;
  if (failed == nullptr) check(rename(out.temp.c_str(), out.path.c_str()) == 0, "cannot rename");
  if (failed != nullptr) unlink(out.temp.c_str());
  pending_active = 0;
  restore_signals();
  if (failed != nullptr) {
    const bool renaming = std::strcmp(failed, "cannot rename") == 0;
    error = failure(failed, renaming ? out.temp + " to " + out.path : out.temp, cause);
    return false;
  }
  // Make the rename itself durable; the list is complete already, so a failure is not fatal.
  const int dfd = open(directory_of(out.path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}
