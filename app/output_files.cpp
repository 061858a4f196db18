// Creating the cycles file, the work log and the digest file for a new run, and opening them
// again, cut back to their recorded lengths, for a resumed one.
#include "app/output_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "app/checkpoint.hpp"
#include "app/resume_checks.hpp"
#include "app/console.hpp"
#include "app/file_names.hpp"
#include "app/run_files.hpp"
#include "platform/files.hpp"
#include "platform/own_file.hpp"
#include "search/range_output.hpp"

namespace {

// The run's files in the order of their arrays here: cycles file, work log, digest file.
constexpr int file_count = 3;
const char* const file_roles[file_count] = {"the cycles file", "the work log", "the digest file"};

void span_files(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice, std::string (&names)[file_count]) {
  names[0] = cycles_file_name(digits, num1, num2, slice);
  names[1] = worklog_file_name(digits, num1, num2, slice);
  names[2] = digest_file_name(digits, num1, num2, slice);
}

// Opens name for writing, not yet truncated, creating it when it does not exist.
OwnFile open_for_writing(const std::string& name) {
  return open_own_file(name, O_WRONLY, OwnFileCreate::if_missing);
}

void give_up(OwnFile& f, const std::string& name) {
  if (f.fd < 0) return;
  platform::close_file(f.fd);
  if (f.created) platform::remove_file(name);
}

// Cuts the files to their lengths, puts the positions at the ends and points the streams at
// them; on failure the message goes to standard error.
bool truncate_and_attach(OutputStreams& out, const int (&fds)[file_count], const std::string (&names)[file_count],
                         const uint64_t (&lengths)[file_count], const char* what) {
  std::FILE* streams[file_count] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < file_count; ++i) {
    if (!platform::cut_file(fds[i], lengths[i]) || !platform::seek_file(fds[i], lengths[i]) ||
        (streams[i] = platform::stream_of(fds[i])) == nullptr) {
      const int error = errno;
      error_line(std::string("valdrin: cannot ") + what + " " + file_roles[i] + " " + names[i] + ": " + std::strerror(error));
      return false;
    }
  }
  out.cycles = streams[0];
  out.worklog = streams[1];
  out.digest = streams[2];
  return true;
}

// Reads the bytes from to to of fd in pieces, handing each to take; false (errno set) when a read
// fails or the file ends first.
bool read_part(int fd, uint64_t from, uint64_t to, const std::function<void(std::string_view)>& take) {
  std::vector<char> buffer(size_t{1} << 16);
  while (from < to) {
    const std::ptrdiff_t got =
        platform::read_at(fd, buffer.data(), static_cast<size_t>(std::min<uint64_t>(buffer.size(), to - from)), from);
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    take(std::string_view(buffer.data(), static_cast<size_t>(got)));
    from += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool open_output_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2, RangeSlice slice,
                       const std::function<bool()>& before_emptying) {
  std::string names[file_count];
  span_files(digits, num1, num2, slice, names);
  OwnFile files[file_count];
  for (int i = 0; i < file_count; ++i) {
    files[i] = open_for_writing(names[i]);
    if (files[i].fd < 0) {
      for (int j = 0; j < i; ++j) give_up(files[j], names[j]);
      error_line(std::string("valdrin: cannot create ") + file_roles[i] + " " + names[i] + ": " + files[i].why());
      return false;
    }
  }
  if (before_emptying && !before_emptying()) {
    for (int i = 0; i < file_count; ++i) give_up(files[i], names[i]);
    return false;
  }
  const int fds[file_count] = {files[0].fd, files[1].fd, files[2].fd};
  const uint64_t empty[file_count] = {0, 0, 0};
  return truncate_and_attach(streams, fds, names, empty, "create");
}

bool reopen_output_files(OutputStreams& streams, const Checkpoint& c, const std::string& checkpoint_name) {
  std::string names[file_count];
  span_files(c.digits, c.num1, c.num2, c.slice, names);
  const uint64_t lengths[file_count] = {c.cycles_bytes, c.worklog_bytes, c.digest_file ? c.digest_bytes : 0};
  int fds[file_count] = {-1, -1, -1};
  // A run begun before digests gets its digest file now, empty; a refused resume removes it again.
  OwnFile new_digest;
  auto refuse = [&](const std::string& message) {
    for (int i = 0; i < file_count; ++i) {
      if (i == 2 && !c.digest_file) {
        give_up(new_digest, names[i]);
      } else if (fds[i] >= 0) {
        platform::close_file(fds[i]);
      }
    }
    error_line(message);
    return false;
  };
  // Every file is checked before any is cut, so a refused resume changes nothing.
  for (int i = 0; i < file_count; ++i) {
    const std::string head = std::string("valdrin: cannot resume: ") + file_roles[i] + " " + names[i];
    if (i == 2 && !c.digest_file) {
      new_digest = open_for_writing(names[i]);
      fds[i] = new_digest.fd;
      if (fds[i] < 0) return refuse(std::string("valdrin: cannot create ") + file_roles[i] + " " + names[i] + ": " + new_digest.why());
      continue;
    }
    const OwnFile existing = open_own_file(names[i], O_RDWR, OwnFileCreate::no);
    fds[i] = existing.fd;
    if (fds[i] < 0) return refuse(head + ": " + existing.why());
    platform::FileFacts st;
    if (!platform::file_facts(fds[i], st)) return refuse(head + ": " + std::strerror(errno));
    if (st.size < lengths[i]) {
      return refuse(head + " holds " + std::to_string(st.size) + " bytes, fewer than the " + std::to_string(lengths[i]) +
                    " that the checkpoint " + checkpoint_name + " records");
    }
  }
  // The files must end where the checkpoint says its last block ends.
  CycleReportCount counted;
  std::string log_end, digest_end;
  const uint64_t log_from = c.worklog_bytes - std::min(c.worklog_bytes, worklog_end_bytes);
  const uint64_t digest_from = lengths[2] - std::min(lengths[2], digest_end_bytes);
  int unread = -1;
  if (!read_part(fds[0], 0, c.cycles_bytes, [&](std::string_view piece) { counted.add(piece); })) {
    unread = 0;
  } else if (!read_part(fds[1], log_from, c.worklog_bytes, [&](std::string_view piece) { log_end += piece; })) {
    unread = 1;
  } else if (!read_part(fds[2], digest_from, lengths[2], [&](std::string_view piece) { digest_end += piece; })) {
    unread = 2;
  }
  if (unread >= 0) {
    return refuse(std::string("valdrin: cannot resume: cannot read ") + file_roles[unread] + " " + names[unread] + ": " +
                  std::strerror(errno));
  }
  const std::string disagree = "valdrin: cannot resume: the checkpoint " + checkpoint_name + " does not match ";
  if (const std::string fault = worklog_end_fault(log_end, c); !fault.empty()) {
    return refuse(disagree + file_roles[1] + " " + names[1] + ": " + fault);
  }
  if (const std::string fault = cycles_file_fault(counted, c); !fault.empty()) {
    return refuse(disagree + file_roles[0] + " " + names[0] + ": " + fault);
  }
  if (const std::string fault = digest_end_fault(digest_end, c); !fault.empty()) {
    return refuse(disagree + file_roles[2] + " " + names[2] + ": " + fault);
  }
  return truncate_and_attach(streams, fds, names, lengths, "cut back");
}
