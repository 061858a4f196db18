// Replacing a file atomically: the new content written to a temporary file beside it, flushed to
// disk, renamed over the old name, and the directory flushed, so that after a crash the name holds
// either the old content or the new. The one way the checkpoint (app/checkpoint) and the list
// generator's file (app/iq_list_output) are replaced.
#pragma once
#include <functional>
#include <string>

namespace platform {

// The directory part of a path: "." when it has none, the root itself for a file in the root.
std::string directory_of(const std::string& path);

// The step of a replacement that failed.
enum class ReplaceStep {
  none,             // replaced, and the directory flushed
  write,            // the content could not be written to the temporary file
  flush,            // the temporary file could not be flushed to disk
  close,            // or closed
  rename,           // or renamed over path
  flush_directory,  // path holds the new content, but the directory could not be flushed
};

struct ReplaceResult {
  ReplaceStep failed = ReplaceStep::none;
  int error = 0;  // errno of the failed step
};

// Writes the content with write(fd) to the open temporary file fd (at temp, in path's directory),
// flushes it, closes it and renames it to path, then flushes path's directory. fd is always
// closed; when a step before the rename fails, temp is removed and path is as it was.
ReplaceResult replace_by_writing(int fd, const std::string& temp, const std::string& path,
                                 const std::function<bool(int fd)>& write);

}  // namespace platform
