// Background children for the tests: fork and exec with redirected output, polling, signals.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

// A Child record ties these functions together: start_child fills in its pid and output paths,
// wait_for and signal_child work on the running process, and wait_child turns the wait status and
// the two files into a result. Either wait_for or wait_child may reap the process, and the exited
// flag records it so that it is reaped once.
Child start_child(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                  const std::filesystem::path& output_dir, const ChildStart& start) {
  Child c;
  c.out_file = output_dir / "out";
  c.err_file = output_dir / "err";
  c.pid = fork();
  if (c.pid < 0) throw std::runtime_error("fork failed");
  if (c.pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    int out = open(c.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(c.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failure here can't throw, since this is a forked copy of the test program; _exit leaves
    // without running its exit handlers or flushing its copied buffers.
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    if (start.output_to_broken_pipe) {
      int ends[2];
      if (pipe(ends) != 0) _exit(126);
      close(ends[0]);
      out = ends[1];
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    // Must follow the dup2 calls, which would open these descriptors again.
    for (int fd = 0; fd < 3; ++fd) {
      if (start.closed[fd]) close(fd);
    }
    // The test process may block or ignore signals; the child starts with the defaults.
    sigset_t none;
    sigemptyset(&none);
    // A blocked mask and ignored signals both survive exec, so each needs its own reset before
    // execv.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) signal(sig, SIG_DFL);
    // Comes after the loop above, which would put SIGHUP back to its default.
    if (start.hangup_ignored) signal(SIGHUP, SIG_IGN);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; wait_child then reports 127, against 126 for a failed setup.
    _exit(127);
  }
  return c;
}

namespace {

// Reaps the child when it has ended; true then.
bool child_ended(Child& c) {
  if (c.exited) return true;
  if (waitpid(c.pid, &c.status, WNOHANG) == c.pid) c.exited = true;
  return c.exited;
}

}  // namespace

bool wait_for(Child& c, const std::function<bool()>& condition, int timeout_ms) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < limit) {
    if (condition()) return true;
    // The child may meet the condition and end after the test above, so it is tested once more.
    if (child_ended(c)) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the condition did not come within " << timeout_ms << " ms";
  return false;
}

void signal_child(const Child& c, int sig) {
  // Once reaped, the pid may belong to another process.
  if (!c.exited) kill(c.pid, sig);
}

ProcessResult wait_child(Child& c) {
  if (!c.exited) {
    waitpid(c.pid, &c.status, 0);
    c.exited = true;
  }
  ProcessResult r;
  // A child ended by SIGTERM (15) gives 143.
  r.exit_code = WIFEXITED(c.status) ? WEXITSTATUS(c.status) : 128 + WTERMSIG(c.status);
  r.out = read_file(c.out_file);
  r.err = read_file(c.err_file);
  return r;
}
