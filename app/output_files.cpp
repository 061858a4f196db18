// Creating the cycles file and the work log.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/run_control.hpp"
#include "search/range_output.hpp"

namespace {

std::string output_name(const char* prefix, int64_t num1, int64_t num2) {
  char name[100];
  std::snprintf(name, sizeof name, "%s%lld-%lld.txt", prefix, static_cast<long long>(num1), static_cast<long long>(num2));
  return name;
}

// An output file opened for writing but not yet truncated.
struct OpenedFile {
  int fd = -1;
  bool created = false;  // it did not exist before
};

// Opens name for writing, creating it when it does not exist; errno tells why when fd < 0.
OpenedFile open_for_writing(const std::string& name) {
  OpenedFile f;
  f.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (f.fd >= 0) {
    f.created = true;
  } else if (errno == EEXIST) {
    f.fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  }
  return f;
}

void give_up(OpenedFile& f, const std::string& name) {
  if (f.fd < 0) return;
  ::close(f.fd);
  if (f.created) ::unlink(name.c_str());
}

}  // namespace

std::string cycles_file_name(int64_t num1, int64_t num2) { return output_name("output_korvat_", num1, num2); }
std::string worklog_file_name(int64_t num1, int64_t num2) { return output_name("workdone_korvat_", num1, num2); }

bool open_output_files(int64_t num1, int64_t num2) {
  const std::string names[2] = {cycles_file_name(num1, num2), worklog_file_name(num1, num2)};
  const char* const roles[2] = {"the cycles file", "the work log"};
  OpenedFile files[2];
  for (int i = 0; i < 2; ++i) {
    files[i] = open_for_writing(names[i]);
    if (files[i].fd < 0) {
      const int error = errno;
      for (int j = 0; j < i; ++j) give_up(files[j], names[j]);
      error_line(std::string("valdrin: cannot create ") + roles[i] + " " + names[i] + ": " + std::strerror(error));
      return false;
    }
  }
  std::FILE* streams[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    if (::ftruncate(files[i].fd, 0) != 0 || (streams[i] = ::fdopen(files[i].fd, "w")) == nullptr) {
      const int error = errno;
      error_line(std::string("valdrin: cannot create ") + roles[i] + " " + names[i] + ": " + std::strerror(error));
      return false;
    }
  }
  cycles_stream = streams[0];
  worklog_stream = streams[1];
  return true;
}
