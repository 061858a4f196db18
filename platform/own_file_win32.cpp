// Opening a program's own files on Windows: CreateFileW through platform/files.hpp, with any
// reparse point (symbolic link, junction, mount point) refused and only a plain disk file kept.
#include "platform/own_file.hpp"

#include <windows.h>

#include <cstring>

#include "platform/files.hpp"
#include "platform/wide_text.hpp"

namespace {

// What the name is now, when an open failed: a reparse point, a directory, or neither.
OwnFile failed_open(const std::string& name, int error) {
  OwnFile f;
  f.error = error;
  const DWORD attributes = GetFileAttributesW(platform::wide_text(name).c_str());
  if (error != ENOENT && attributes != INVALID_FILE_ATTRIBUTES) {
    f.symbolic_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    f.not_regular = !f.symbolic_link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (f.not_regular) f.error = EISDIR;
  }
  return f;
}

unsigned access_of(int access) {
  if ((access & O_ACCMODE) == O_RDWR) return platform::file_read | platform::file_write;
  return (access & O_ACCMODE) == O_WRONLY ? platform::file_write : platform::file_read;
}

}  // namespace

std::string OwnFile::why() const {
  if (symbolic_link) return "it is a symbolic link, and valdrin opens its own files only as regular files";
  if (not_regular) return error == EISDIR ? std::strerror(EISDIR) : "it is not a regular file";
  return std::strerror(error);
}

OwnFile open_own_file(const std::string& name, int access, OwnFileCreate create) {
  using namespace platform;
  const unsigned how = access_of(access) | file_no_links;
  OwnFile f;
  for (;;) {
    if (create != OwnFileCreate::no) {
      f.fd = open_file(name, how | file_create | file_exclusive);
      if (f.fd >= 0) {
        f.created = true;
        break;
      }
      if (errno != EEXIST || create == OwnFileCreate::only_new) return failed_open(name, errno);
    }
    f.fd = open_file(name, how);
    if (f.fd >= 0) break;
    // Removed between the two opens: create it after all.
    if (errno == ENOENT && create == OwnFileCreate::if_missing) continue;
    if (errno == ELOOP) {
      OwnFile link;
      link.error = ELOOP;
      link.symbolic_link = true;
      return link;
    }
    return failed_open(name, errno);
  }
  // The type of what was opened: a plain disk file, not a device such as NUL or a pipe.
  FileFacts facts;
  if (!file_facts(f.fd, facts) || !facts.regular) {
    close_file(f.fd);
    if (f.created) remove_file(name);
    OwnFile refused;
    refused.not_regular = true;
    return refused;
  }
  return f;
}
