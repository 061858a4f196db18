// The files of files.hpp on POSIX systems.
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

// Opens, reads, writes, locks and queries files through direct POSIX calls on integer descriptors.
// A caller takes a descriptor from open_file, hands it to the other functions and returns it with
// close_file; nothing is remembered here between calls. A failed system call shows as -1 or false
// with the cause in errno, but lock_file returns the error number itself and directory_names an
// empty list.
const char* const path_separators = "/";

int open_file(const std::string& path, unsigned how) {
  int flags = O_CLOEXEC;
  // The access modes are values, not bits to be combined, so reading with writing needs its own
  // case. With neither asked for, the file is opened for reading.
  if ((how & file_read) && (how & file_write)) {
    flags |= O_RDWR;
  } else {
    flags |= (how & file_write) ? O_WRONLY : O_RDONLY;
  }
  if (how & file_create) flags |= O_CREAT;
  if (how & file_exclusive) flags |= O_EXCL;
  if (how & file_truncate) flags |= O_TRUNC;
  if (how & file_no_links) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, 0666);
  // Length 0 means up to the end of the file. This is only a hint, so its result does not affect
  // the open.
  if (fd >= 0 && (how & file_sequential)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

bool close_file(int fd) { return ::close(fd) == 0; }

std::ptrdiff_t read_some(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    // A signal that interrupts the read before any data arrived starts it again. 0 means the end
    // of the file, and fewer bytes than size may come back.
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::ptrdiff_t read_at(int fd, char* buffer, size_t size, uint64_t offset) {
  for (;;) {
    // pread leaves the descriptor's own position alone, so read_some goes on where it was.
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // After a failure, part of the data may already be in the file.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all_at(int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    // The offset moves with the data: if 4 of 10 bytes at offset 100 are taken, the next turn
    // writes 6 at 104.
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool cut_file(int fd, uint64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)) == 0; }

bool seek_file(int fd, uint64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool flush_to_disk(int fd) { return ::fsync(fd) == 0; }

bool flush_directory(const std::string& directory) {
  const int dfd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool synced = ::fsync(dfd) == 0;
  // close may change errno, so the cause of a failed fsync is kept across it.
  const int err = errno;
  ::close(dfd);
  errno = err;
  return synced;
}

bool replace_file(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool file_facts(int fd, FileFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  facts.regular = S_ISREG(st.st_mode);
  facts.size = static_cast<uint64_t>(st.st_size);
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  facts.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool identity_of(int fd, FileIdentity& identity) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool identity_of_path(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  // lstat describes a symbolic link itself, not its target.
  if (::lstat(path.c_str(), &st) != 0) return false;
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

std::vector<std::string> directory_names(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// The stream takes over the descriptor, so fclose closes it too. Here "w" does not empty the file,
// as it would with fopen.
std::FILE* stream_of(int fd) { return ::fdopen(fd, "w"); }

int64_t stream_position(std::FILE* stream) { return static_cast<int64_t>(::ftello(stream)); }

int descriptor_of(std::FILE* stream) { return ::fileno(stream); }

// No function here unlocks the stream: other threads block on it, while the calling thread can
// still use it.
void lock_stream_for_good(std::FILE* stream) { ::flockfile(stream); }

int lock_file(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}

bool locks_unsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

}  // namespace platform
