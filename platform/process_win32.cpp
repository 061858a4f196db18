// The process of process.hpp on Windows. The wide command line comes from the C runtime
// (__wgetmainargs), not from shell32, so that the program loads no user32.dll: a console program
// that loads it no longer hears of logoff and shutdown.
#include "platform/process.hpp"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/wide_text.hpp"

namespace {

struct StartupInfo {
  int new_mode;
};

}  // namespace

extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand, StartupInfo* info);

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int wide_count = 0;
  wchar_t** wide = nullptr;
  wchar_t** env = nullptr;
  StartupInfo info{0};
  if (__wgetmainargs(&wide_count, &wide, &env, 0, &info) != 0 || wide_count != argc || wide == nullptr) {
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 0; i < wide_count; ++i) args.push_back(utf8_text(wide[i]));
  return args;
}

void prepare_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1) {
      // _open gives the lowest free descriptor, which is fd: the ones below it are open by now.
      const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        _dup2(opened, fd);
        _close(opened);
      }
    }
    _setmode(fd, _O_BINARY);
  }
}

std::string host_name() {
  wchar_t name[256] = {};
  DWORD size = 255;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || name[0] == L'\0') return "unknown";
  return utf8_text(name);
}

int64_t process_id() { return static_cast<int64_t>(GetCurrentProcessId()); }

std::string lower_to_idle_priority() {
  if (!SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS)) {
    return "SetPriorityClass: error " + std::to_string(GetLastError());
  }
  return "";
}

bool is_terminal(int fd) {
  DWORD mode = 0;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

size_t terminal_columns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) return 0;
  return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// The stack a thread gets when it asks for no size: the program's own default reserve (1 MB as
// the MinGW linker writes it).
uint64_t thread_stack_bytes() { return uint64_t{1} << 20; }

// All threads allocate from the process heap.
uint64_t thread_heap_reserve_bytes() { return 0; }

}  // namespace platform
