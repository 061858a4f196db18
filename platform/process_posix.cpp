// The process of process.hpp on POSIX systems.
#include "platform/process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstring>

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void prepare_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is fd: the ones below it are open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

int64_t process_id() { return static_cast<int64_t>(::getpid()); }

std::string lower_to_idle_priority() {
  errno = 0;
  if (::setpriority(PRIO_PROCESS, 0, 19) != 0) return std::string("setpriority: ") + std::strerror(errno);
#if defined(__linux__) && defined(SYS_ioprio_set)
  // The idle I/O class (3) for the whole process: ioprio_set(IOPRIO_WHO_PROCESS, 0, class << 13).
  constexpr int ioprio_who_process = 1;
  constexpr int ioprio_class_idle = 3;
  constexpr int ioprio_class_shift = 13;
  if (::syscall(SYS_ioprio_set, ioprio_who_process, 0, ioprio_class_idle << ioprio_class_shift) != 0) {
    return std::string("ioprio_set: ") + std::strerror(errno);
  }
#endif
  return "";
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

size_t terminal_columns(int fd) {
  winsize w{};
  if (::ioctl(fd, TIOCGWINSZ, &w) != 0) return 0;
  return w.ws_col;
}

uint64_t thread_stack_bytes() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_attr_init(&attr) != 0) return 0;
  if (pthread_attr_getstacksize(&attr, &size) != 0) size = 0;
  pthread_attr_destroy(&attr);
  return size;
}

uint64_t thread_heap_reserve_bytes() {
#if defined(__GLIBC__)
  // HEAP_MAX_SIZE: twice the largest mmap threshold (32 MB on 64-bit systems).
  return sizeof(void*) == 8 ? uint64_t{64} << 20 : uint64_t{1} << 20;
#else
  return 0;
#endif
}

}  // namespace platform
