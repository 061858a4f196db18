// The lock of a span: taken on a lock file that records its holder (platform::lock_file: flock,
// or LockFileEx on a byte range past the text), checked to be the file that is still in place
// under its name, and removed by its holder at the end.
#include "app/run_lock.hpp"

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
#include "platform/files.hpp"
#include "platform/own_file.hpp"
#include "platform/process.hpp"
#include "search/search_config.hpp"

namespace {

// The held lock: its file's name (set before held is) and its descriptor, kept open to the end.
char held_name[4096];
int held_fd = -1;
std::atomic<bool> held{false};

bool write_all(int fd, const std::string& text) { return platform::write_all_at(fd, text.data(), text.size(), 0); }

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
    const std::ptrdiff_t n = platform::read_at(fd, text, sizeof text - 1, 0);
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
  platform::FileIdentity opened, named;
  return platform::identity_of(fd, opened) && platform::identity_of_path(name, named) && opened == named;
}

}  // namespace

bool take_span_lock(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice) {
  const std::string name = lock_file_name(digits, num1, num2, slice);
  const std::string span = (slice.whole() ? "" : "slice " + slice_text(slice) + " of ") + "ranges " +
                           std::to_string(num1) + " to " + std::to_string(num2) +
                           (digits == default_class_digits ? "" : " of " + std::to_string(digits) + " digits");
  int denied = 0;
  for (;;) {
    using namespace platform;
    const OwnFile lock = open_own_file(name, O_RDWR, OwnFileCreate::if_missing);
    // On Windows a removed file keeps its name until the last process that has it open closes
    // it, and opening it meanwhile is refused: a holder that has just ended, or a refused run
    // reading its holder's name.
    if (lock.fd < 0 && lock.error == EACCES && !lock.symbolic_link && !lock.not_regular && ++denied < 500) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (lock.fd < 0) {
      error_line("valdrin: cannot create the lock file " + name + ": " + lock.why());
      return false;
    }
    const int fd = lock.fd;
    const bool created = lock.created;
    if (const int error = lock_file(fd); error != 0) {
      if (locks_unsupported(error)) {
        close_file(fd);
        if (created) remove_file(name);
        error_line("valdrin: warning: the file system here cannot lock " + name + " (" + std::strerror(error) +
                   "); going on without the lock, so make sure that no other run searches " + span +
                   " in this directory");
        return true;
      }
      const std::string holder = error == EWOULDBLOCK ? read_holder(fd) : "";
      close_file(fd);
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
      close_file(fd);
      continue;
    }
    if (!cut_file(fd, 0) ||
        !write_all(fd, "host " + platform::host_name() + "\npid " + std::to_string(platform::process_id()) + "\n")) {
      const int error = errno;
      remove_file(name);
      close_file(fd);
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
  platform::remove_file(held_name);
  platform::close_file(held_fd);  // on Windows the name goes only when no process has the file open
}
