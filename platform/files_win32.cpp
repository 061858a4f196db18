// The files of files.hpp on Windows: CreateFileW with reading, writing and removal shared, a C
// runtime descriptor on the handle, positioned reads and writes through OVERLAPPED offsets,
// MoveFileExW for the replacement, FlushFileBuffers, LockFileEx and GetFileInformationByHandle.
#include "platform/files.hpp"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>

#include "platform/wide_text.hpp"

namespace platform {

namespace {

// Does the same file work with Windows handles hidden behind C runtime descriptors. open_file
// wraps the handle from CreateFileW in a descriptor, and close_file then closes both. Some
// functions use the runtime's calls on the descriptor, others get the handle back through
// handle_of. Windows calls leave their error in GetLastError, so failed must turn it into errno
// before another call replaces it. Positioned reads and writes and the lock take their place in
// the file from at.
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Fails with errno from the last Windows error.
template <class T>
T failed(T result) {
  set_errno_from_last_error();
  return result;
}

// Splits a 64-bit offset into the two halves Windows expects: 2^32 + 5 becomes OffsetHigh 1 and
// Offset 5.
OVERLAPPED at(uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// Where the lock of lock_file lies: far past any text of a lock file.
constexpr uint64_t lock_offset = uint64_t{1} << 62;

}  // namespace

const char* const path_separators = "/\\";

int open_file(const std::string& path, unsigned how) {
  const std::wstring wide = wide_text(path);
  // A path with no wide form cannot name a file, so it is reported as missing without asking
  // Windows.
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  DWORD access = 0;
  if (how & file_read) access |= GENERIC_READ;
  if (how & file_write) access |= GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  // The order of the cases matters: exclusive creation wins over truncation, since a new file has
  // nothing to cut. Exclusive without create has no effect.
  if ((how & file_create) && (how & file_exclusive)) {
    disposition = CREATE_NEW;
  } else if ((how & file_create) && (how & file_truncate)) {
    disposition = CREATE_ALWAYS;
  } else if (how & file_create) {
    disposition = OPEN_ALWAYS;
  } else if (how & file_truncate) {
    disposition = TRUNCATE_EXISTING;
  }
  // The reparse point flag opens a link itself instead of its target, which lets the check below
  // see it.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | ((how & file_no_links) ? FILE_FLAG_OPEN_REPARSE_POINT : 0) |
                      ((how & file_sequential) ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
  const HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed(-1);
  if (how & file_no_links) {
    BY_HANDLE_FILE_INFORMATION info{};
    // The check looks at the opened handle, not at the path, so a later change of the name cannot
    // alter the answer. A handle whose attributes cannot be read is refused in the same way.
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      CloseHandle(h);
      errno = ELOOP;
      return -1;
    }
  }
  int mode = _O_RDONLY;
  if ((how & file_read) && (how & file_write)) {
    mode = _O_RDWR;
  } else if (how & file_write) {
    mode = _O_WRONLY;
  }
  // On success the descriptor owns the handle, and closing the descriptor closes it. On failure
  // the handle still belongs to this function and must be closed here.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), mode);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

bool close_file(int fd) { return _close(fd) == 0; }

std::ptrdiff_t read_some(int fd, char* buffer, size_t size) {
  // _read returns an int, so one call is limited to INT_MAX bytes. A larger request simply gets a
  // short read, and the caller asks again for the rest.
  return _read(fd, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}

std::ptrdiff_t read_at(int fd, char* buffer, size_t size, uint64_t offset) {
  OVERLAPPED o = at(offset);
  DWORD got = 0;
  // Unlike pread, this also moves the handle's file position, so a following read_some needs a
  // seek_file first.
  if (!ReadFile(handle_of(fd), buffer, static_cast<DWORD>(size > INT_MAX ? INT_MAX : size), &got, &o)) {
    // A positioned read at or past the end fails with this error; it becomes 0, the usual sign of
    // the end of the file.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return failed(std::ptrdiff_t{-1});
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const int n = _write(fd, data, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all_at(int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    // Built anew in each turn, because offset has moved on by the bytes just written.
    OVERLAPPED o = at(offset);
    DWORD n = 0;
    if (!WriteFile(handle_of(fd), data, static_cast<DWORD>(size > INT_MAX ? INT_MAX : size), &n, &o)) return failed(false);
    // A successful write of no bytes would repeat forever, so it ends as an I/O error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= n;
    offset += n;
  }
  return true;
}

bool cut_file(int fd, uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  // Sets the length without moving the file position, which cutting at the current position would
  // require.
  if (!SetFileInformationByHandle(handle_of(fd), FileEndOfFileInfo, &end, sizeof end)) return failed(false);
  return true;
}

bool seek_file(int fd, uint64_t offset) {
  return _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) == static_cast<__int64>(offset);
}

bool flush_to_disk(int fd) { return FlushFileBuffers(handle_of(fd)) ? true : failed(false); }

// Does nothing and reports success; replace_file itself asks for write-through when it moves a
// file.
bool flush_directory(const std::string&) { return true; }

bool replace_file(const std::string& from, const std::string& to) {
  // A file that another program (a virus scanner, an indexer, an editor) has open for a moment
  // cannot be replaced meanwhile: such a refusal is tried again for a while.
  const std::wstring wide_from = wide_text(from), wide_to = wide_text(to);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    // Attempts 0 to 100 make 101 tries with 100 pauses of 20 ms, so a lasting refusal is reported
    // after about 2 seconds. Other errors are returned at once.
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt >= 100) return failed(false);
    Sleep(20);
  }
}

bool remove_file(const std::string& path) { return DeleteFileW(wide_text(path).c_str()) ? true : failed(false); }

bool file_facts(int fd, FileFacts& facts) {
  const HANDLE h = handle_of(fd);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return failed(false);
  // The handle type rules out pipes and consoles, the attribute rules out directories.
  facts.regular = GetFileType(h) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Counts steps of 100 ns since 1601, not nanoseconds since 1970 as on POSIX systems, so the
  // values of the two platforms cannot be compared.
  facts.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                        info.ftLastWriteTime.dwLowDateTime);
  return true;
}

namespace {

// The volume serial number is needed beside the index, because files on different volumes can have
// the same index.
bool identity_of_handle(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return failed(false);
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool identity_of(int fd, FileIdentity& identity) { return identity_of_handle(handle_of(fd), identity); }

bool identity_of_path(const std::string& path, FileIdentity& identity) {
  // Access 0 is enough to query the file. Backup semantics are needed to open a directory, and the
  // reparse point flag identifies a link itself, not its target.
  const HANDLE h = CreateFileW(wide_text(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed(false);
  const bool known = identity_of_handle(h, identity);
  CloseHandle(h);
  return known;
}

std::vector<std::string> directory_names(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW(wide_text(directory + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so it is handled before the next is
  // asked for.
  do {
    const std::string name = utf8_text(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

// Binary mode keeps LF from being written as CR LF, so stream positions match the bytes written.
std::FILE* stream_of(int fd) { return _fdopen(fd, "wb"); }

int64_t stream_position(std::FILE* stream) { return _ftelli64(stream); }

int descriptor_of(std::FILE* stream) { return _fileno(stream); }

void lock_stream_for_good(std::FILE* stream) { _lock_file(stream); }

int lock_file(int fd) {
  // Windows enforces such locks against reads and writes through other handles, so the single
  // locked byte lies at 2^62, where the file's text stays readable. A range past the end of the
  // file may be locked.
  OVERLAPPED o = at(lock_offset);
  if (LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) return 0;
  set_errno_from_last_error();
  return errno;
}

bool locks_unsupported(int error) { return error == ENOLCK || error == ENOSYS || error == EINVAL; }

}  // namespace platform
