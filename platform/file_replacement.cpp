// The atomic replacement of a file over the platform's file functions.
#include "platform/file_replacement.hpp"

#include <cerrno>

#include "platform/files.hpp"

namespace platform {

std::string directory_of(const std::string& path) {
  const size_t slash = path.find_last_of(path_separators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

ReplaceResult replace_by_writing(int fd, const std::string& temp, const std::string& path,
                                 const std::function<bool(int fd)>& write) {
  // The first failing step and its errno, taken before anything else can change it.
  ReplaceResult r;
  const auto check = [&r](bool ok, ReplaceStep step) {
    if (!ok && r.failed == ReplaceStep::none) {
      r.error = errno;
      r.failed = step;
    }
  };
  check(write(fd), ReplaceStep::write);
  if (r.failed == ReplaceStep::none) check(flush_to_disk(fd), ReplaceStep::flush);
  check(close_file(fd), ReplaceStep::close);
  if (r.failed == ReplaceStep::none) check(replace_file(temp, path), ReplaceStep::rename);
  if (r.failed != ReplaceStep::none) {
    remove_file(temp);
    return r;
  }
  check(flush_directory(directory_of(path)), ReplaceStep::flush_directory);
  return r;
}

}  // namespace platform
