// The lock of a span: taken with flock on a lock file that records its holder, checked to be the
// file that is still in place under its name, and removed by its holder at the end.
#include "app/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "app/file_names.hpp"
#include "app/console.hpp"
#include "app/signals.hpp"
#include "platform/own_file.hpp"
#include "search/search_config.hpp"

namespace {

// The held lock: its file's name (set before held is) and its descriptor, kept open to the end.
char held_name[PATH_MAX];
int held_fd = -1;
std::atomic<bool> held{false};

// The file systems that cannot lock answer flock with one of these.
bool no_locks_here(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// "process <pid> on host <name>" from the text of a lock file, or "" when it names no holder.
std::string holder_of(const std::string& text) {
  const size_t host = text.find("host ");
  const size_t pid = text.find("\npid ");
  if (host != 0 || pid == std::string::npos || text.back() != '\n') return "";
  return "process " + text.substr(pid + 5, text.size() - pid - 6) + " on host " + text.substr(5, pid - 5);
}

// The holder named in the lock file open on fd. A holder writes its name just after it takes
// the lock, so an empty file is read again for a moment.
std::string read_holder(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    char text[512];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n > 0) {
      const std::string holder = holder_of(std::string(text, static_cast<size_t>(n)));
      if (!holder.empty()) return holder;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return "another process";
}

// The descriptor and the name refer to the same file: nobody removed or replaced it meanwhile
// (by a symbolic link either, which would then be refused by the next open).
bool still_in_place(int fd, const std::string& name) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

bool take_span_lock(int32_t digits, int64_t num1, int64_t num2) {
  const std::string name = lock_file_name(digits, num1, num2);
  const std::string span = "ranges " + std::to_string(num1) + " to " + std::to_string(num2) +
                           (digits == default_class_digits ? "" : " of " + std::to_string(digits) + " digits");
  for (;;) {
    const OwnFile lock = open_own_file(name, O_RDWR, OwnFileCreate::if_missing);
    if (lock.fd < 0) {
      error_line("valdrin: cannot create the lock file " + name + ": " + lock.why());
      return false;
    }
    const int fd = lock.fd;
    const bool created = lock.created;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (no_locks_here(error)) {
        ::close(fd);
        if (created) ::unlink(name.c_str());
        error_line("valdrin: warning: the file system here cannot lock " + name + " (" + std::strerror(error) +
                   "); going on without the lock, so make sure that no other run searches " + span +
                   " in this directory");
        return true;
      }
      const std::string holder = error == EWOULDBLOCK ? read_holder(fd) : "";
      ::close(fd);
      if (holder.empty()) {
        error_line("valdrin: cannot lock " + name + ": " + std::strerror(error));
      } else {
        error_line("valdrin: " + span + " are being searched in this directory by " + holder + " (it holds " + name +
                   "); a second run of them here would spoil the files of the first");
      }
      return false;
    }
    // The holder before may have removed the file between our open and our lock.
    if (!still_in_place(fd, name)) {
      ::close(fd);
      continue;
    }
    if (::ftruncate(fd, 0) != 0 || !write_all(fd, "host " + host_name() + "\npid " + std::to_string(::getpid()) + "\n")) {
      const int error = errno;
      ::unlink(name.c_str());
      ::close(fd);
      error_line("valdrin: cannot write the lock file " + name + ": " + std::strerror(error));
      return false;
    }
    std::strncpy(held_name, name.c_str(), sizeof held_name - 1);
    held_fd = fd;
    held.store(true);
    set_signal_exit_cleanup(release_span_lock);
    return true;
  }
}

void release_span_lock() {
  if (!held.exchange(false)) return;
  ::unlink(held_name);
}
