// Opening the files that valdrin and valdrin-iqlist create, replace, cut back or remove (the lock,
// the checkpoint and its temporary file, the cycles file, the work log, the digest file, the list
// generator's temporary file): never through a symbolic link, and only when what is opened is a
// regular file. Every open of such a file goes through open_own_file. Files that are only read,
// such as the iq list, are opened in the usual way and may be symbolic links. On Windows a
// symbolic link is any reparse point (a symbolic link, a junction, a mount point), and the file
// is opened as platform/files.hpp opens files: shared for reading, writing and removal.
#pragma once
#include <fcntl.h>  // O_RDONLY, O_WRONLY, O_RDWR

#include <cerrno>
#include <string>

// Whether open_own_file may create the file.
enum class OwnFileCreate {
  no,          // the file must exist
  if_missing,  // an existing file is opened, a missing one created
  only_new,    // the file must not exist yet (any entry of the name, a link too, gives EEXIST)
};

struct OwnFile {
  int fd = -1;                 // the open descriptor (close-on-exec, blocking), or -1
  bool created = false;        // this open made the file
  bool symbolic_link = false;  // refused: the name is a symbolic link
  bool not_regular = false;    // refused: the name is a directory, a FIFO, a device or a socket
  int error = 0;               // when fd is -1: errno of the failed open (EISDIR for a directory)

  bool missing() const { return fd < 0 && !symbolic_link && !not_regular && error == ENOENT; }
  // Why the file was not opened, for the end of a message: "it is a symbolic link, ...", "it is not
  // a regular file", or the system's text for error ("Is a directory" for a directory).
  std::string why() const;
};

// Opens name with access O_RDONLY, O_WRONLY or O_RDWR, creating it (mode 0666 less the umask) as
// create allows. Nothing is truncated: a caller that wants the file empty cuts it itself once the
// open succeeded. A FIFO is refused without waiting for its other end.
OwnFile open_own_file(const std::string& name, int access, OwnFileCreate create);
