// The program's own files on this platform: opening by a UTF-8 path, reading and writing at
// positions, cutting, flushing to disk, the atomic replacement of a file, a file's identity and
// the names in a directory. A file is an int descriptor on every platform (on Windows one of the C
// runtime, opened by the wide-character API and sharing reading, writing and removal). Every
// function that fails leaves the cause in errno, so its message comes from std::strerror.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// How open_file opens: combine file_read and/or file_write with the others.
enum : unsigned {
  file_read = 1,
  file_write = 2,
  file_create = 4,     // create the file when it does not exist
  file_exclusive = 8,  // with file_create: fail (EEXIST) when it exists
  file_truncate = 16,  // empty it
  file_no_links = 32,  // refuse (ELOOP) a symbolic link, or on Windows any reparse point, under path
  file_sequential = 64,  // tell the system that the file is read from start to end
};

// A descriptor of the file at path, or -1 with errno set. Descriptors are not inherited by child
// processes, and no text translation is done: the bytes are the file's.
int open_file(const std::string& path, unsigned how);

// Closes fd; false with errno set when the close reports an error.
bool close_file(int fd);

// Up to size bytes from fd's position: the count read, 0 at the end, -1 with errno set.
std::ptrdiff_t read_some(int fd, char* buffer, size_t size);

// Up to size bytes at offset, without using fd's position (several threads may read one fd).
std::ptrdiff_t read_at(int fd, char* buffer, size_t size, uint64_t offset);

// All size bytes at fd's position, resuming after short writes.
bool write_all(int fd, const char* data, size_t size);

// All size bytes at offset.
bool write_all_at(int fd, const char* data, size_t size, uint64_t offset);

// Sets the length of the file to length bytes.
bool cut_file(int fd, uint64_t length);

// Moves fd's position to offset.
bool seek_file(int fd, uint64_t offset);

// Everything written to fd is on the disk (fsync, FlushFileBuffers).
bool flush_to_disk(int fd);

// Makes the names in directory durable after a replacement (fsync of the directory; nothing on
// Windows, whose replacement is written through).
bool flush_directory(const std::string& directory);

// Renames from to to, replacing to when it exists, in one step that leaves either the old or the
// new file under to (rename; MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
bool replace_file(const std::string& from, const std::string& to);

// Removes the name path.
bool remove_file(const std::string& path);

// What is known of an open file.
struct FileFacts {
  bool regular = false;   // a plain file (not a directory, device or pipe)
  uint64_t size = 0;
  int64_t modified = 0;   // the time of the last change, in the platform's own unit
};
bool file_facts(int fd, FileFacts& facts);

// The identity of a file: equal for two descriptors or names of one file, different otherwise
// (device and inode; volume serial number and file index). A name that is a symbolic link has
// the link's own identity, not that of the file it leads to.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool identity_of(int fd, FileIdentity& identity);
bool identity_of_path(const std::string& path, FileIdentity& identity);

// The names in directory (without "." and ".."), in no particular order; empty when it cannot be read.
std::vector<std::string> directory_names(const std::string& directory);

// A buffered stream writing fd in binary (LF stays LF); the stream owns fd from here on.
std::FILE* stream_of(int fd);

// The position of a stream in bytes, past 2^31 too (ftello; _ftelli64 on Windows, whose ftell
// has 32 bits), or -1 when it is unknown.
int64_t stream_position(std::FILE* stream);

// The descriptor under a stream.
int descriptor_of(std::FILE* stream);

// Holds back every other thread's use of stream from here to the end of the process.
void lock_stream_for_good(std::FILE* stream);

// Locks fd's file for this process alone, without waiting: 0 when it is locked, EWOULDBLOCK when
// another process holds the lock, or another errno value. The lock covers a byte range far past
// any text of the file, so that a process refused the lock can still read what the file says.
// It ends when fd is closed or the process ends in any way.
int lock_file(int fd);

// The lock_file errors of a file system that cannot lock at all.
bool locks_unsupported(int error);

// The characters that end a directory's name in a path: "/", on Windows also "\\".
extern const char* const path_separators;

// The standard descriptors: input, output and error.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

}  // namespace platform
