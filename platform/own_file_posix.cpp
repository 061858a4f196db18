// Opening a program's own files with O_NOFOLLOW and a check of the type of what was opened.
#include "platform/own_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// A failed open of name, classified by what the name is now.
OwnFile failed_open(const std::string& name, int error) {
  OwnFile f;
  f.error = error;
  struct stat st {};
  if (error != ENOENT && ::lstat(name.c_str(), &st) == 0) {
    f.symbolic_link = S_ISLNK(st.st_mode);
    f.not_regular = !f.symbolic_link && !S_ISREG(st.st_mode);
    if (S_ISDIR(st.st_mode)) f.error = EISDIR;
  }
  return f;
}

}  // namespace

std::string OwnFile::why() const {
  if (symbolic_link) return "it is a symbolic link, and valdrin opens its own files only as regular files";
  if (not_regular) return error == EISDIR ? std::strerror(EISDIR) : "it is not a regular file";
  return std::strerror(error);
}

OwnFile open_own_file(const std::string& name, int access, OwnFileCreate create) {
  // O_NONBLOCK: opening a FIFO must not wait for its other end; it is refused below.
  const int flags = access | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  OwnFile f;
  for (;;) {
    if (create != OwnFileCreate::no) {
      f.fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
      if (f.fd >= 0) {
        f.created = true;
        break;
      }
      if (errno != EEXIST || create == OwnFileCreate::only_new) return failed_open(name, errno);
    }
    f.fd = ::open(name.c_str(), flags);
    if (f.fd >= 0) break;
    // Removed between the two opens: create it after all.
    if (errno == ENOENT && create == OwnFileCreate::if_missing) continue;
    return failed_open(name, errno);
  }
  // The type of what was opened, not of what the name pointed to a moment before.
  struct stat st {};
  if (::fstat(f.fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(f.fd);
    OwnFile refused;
    refused.not_regular = true;
    if (S_ISDIR(st.st_mode)) refused.error = EISDIR;
    return refused;
  }
  const int status = st.st_mode != 0 ? ::fcntl(f.fd, F_GETFL) : -1;
  if (status == -1 || ::fcntl(f.fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    OwnFile failed;
    failed.error = errno;
    ::close(f.fd);
    if (f.created) ::unlink(name.c_str());
    return failed;
  }
  return f;
}
