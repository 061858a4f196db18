// Reading the iq list from a file or any other source in large chunks, each cut after its last
// white space so that no token is split between two parse calls.
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_read.hpp"
#include "platform/files.hpp"

namespace {

void record_system_fault(IqListParse& p, IqListFault fault, int error) {
  p.fault = fault;
  p.fault_line = 0;
  p.fault_text = std::strerror(error);
}

std::ptrdiff_t read_fd(void* source, char* buffer, size_t size) {
  return platform::read_some(*static_cast<int*>(source), buffer, size);
}

}  // namespace

void iq_list_read(IqListParse& p, IqListSource read, void* source, char* buffer, size_t buffer_size) {
  size_t filled = 0;
  for (;;) {
    const std::ptrdiff_t got = read(source, buffer + filled, buffer_size - filled);
    if (got < 0) {
      record_system_fault(p, IqListFault::cannot_read, errno);
      return;
    }
    if (got == 0) {
      iq_list_parse_text(p, buffer, filled);
      iq_list_parse_end(p);
      return;
    }
    filled += static_cast<size_t>(got);
    size_t cut = filled;
    while (cut > 0 && !iq_list_blank(buffer[cut - 1])) --cut;
    if (cut == 0) {
      if (filled < buffer_size) continue;
      // One token fills the whole buffer: it is longer than any acceptable token, and the parser
      // refuses it.
      cut = filled;
    }
    iq_list_parse_text(p, buffer, cut);
    if (p.fault != IqListFault::none) return;
    std::memmove(buffer, buffer + cut, filled - cut);
    filled -= cut;
  }
}

void iq_list_read_file(IqListParse& p, const char* path) {
  int fd = platform::open_file(path, platform::file_read | platform::file_sequential);
  if (fd < 0) {
    record_system_fault(p, IqListFault::cannot_open, errno);
    return;
  }
  std::vector<char> buffer(size_t{1} << 20);
  iq_list_read(p, read_fd, &fd, buffer.data(), buffer.size());
  platform::close_file(fd);
}
