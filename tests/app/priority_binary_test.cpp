// valdrin --priority as a program on Linux: low runs the search at nice 19 in the idle I/O class,
// normal (and no option) leaves both as the starting process had them. The run is looked at
// while it waits for its final line, with its standard input a FIFO that the test holds open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

// The nice value of a process: field 19 of /proc/<pid>/stat.
int nice_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;
  return std::stoi(field);
}

// The I/O scheduling class of a process (ioprio_get: class in the bits from 13 up).
long io_class_of(pid_t pid) {
  constexpr int ioprio_who_process = 1;
  return ::syscall(SYS_ioprio_get, ioprio_who_process, pid) >> 13;
}

struct Seen {
  int nice = 0;
  long io_class = 0;
  int exit_code = -1;
};

// Runs valdrin with args on the 6-digit class, looks at it while it waits for its final line.
Seen run_and_look(const std::vector<std::string>& args) {
  TempDir dir, output;
  Seen seen;
  const ProcessResult list = run_process({VALDRIN_IQLIST_BINARY, "--digits", "6"}, dir.path);
  EXPECT_EQ(list.exit_code, 0) << list.err;
  const std::string fifo = (output.path / "input").string();
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // keeps the input open; never blocks
  EXPECT_GE(writer, 0);
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < " + fifo, VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Child c = start_child(argv, dir.path, output.path);
  const std::filesystem::path out = output.path / "out";
  const bool waiting = wait_for(c, [&] { return read_file(out).find(" cycles.\n") != std::string::npos; });
  EXPECT_TRUE(waiting) << read_file(out) << read_file(output.path / "err");
  if (waiting) {
    seen.nice = nice_of(c.pid);
    seen.io_class = io_class_of(c.pid);
  }
  ::close(writer);  // the end of the input: the final read returns
  seen.exit_code = wait_child(c).exit_code;
  return seen;
}

TEST(ValdrinPriority, LowIsNice19AndTheIdleIoClass) {
  const Seen low = run_and_look({"--priority", "low", "--digits", "6", "0"});
  EXPECT_EQ(low.nice, 19);
  EXPECT_EQ(low.io_class, 3);  // IOPRIO_CLASS_IDLE
  EXPECT_EQ(low.exit_code, 0);
}

TEST(ValdrinPriority, NormalAndNoOptionKeepThePriorityOfTheStart) {
  errno = 0;
  const int own_nice = ::getpriority(PRIO_PROCESS, 0);
  const long own_class = io_class_of(::getpid());
  for (const auto& args : {std::vector<std::string>{"--priority=normal", "--digits", "6", "0"},
                           std::vector<std::string>{"--digits", "6", "0"}}) {
    const Seen normal = run_and_look(args);
    EXPECT_EQ(normal.nice, own_nice);
    EXPECT_EQ(normal.io_class, own_class);
    EXPECT_EQ(normal.exit_code, 0);
  }
}

}  // namespace
