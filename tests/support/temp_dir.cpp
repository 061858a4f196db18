// Temporary directories and child processes for the tests.
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// mkdtemp overwrites the six X characters in place and creates the directory under that unique
// name. It needs a writable buffer, and path can be taken from tmpl only once the call has
// succeeded.
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "valdrin-test-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor; ec is
  // dropped, so a leftover directory does not fail a test.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                          const std::optional<std::string>& input) {
  signal(SIGPIPE, SIG_IGN);  // a child that exits before reading its input must not kill the test
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Once the pipe ends are its standard streams, the child closes the originals: a copy of
    // in_pipe[1] kept here would stop its own standard input from ending.
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    dup2(in_pipe[0], 0);
    close(out_pipe[0]); close(out_pipe[1]);
    close(err_pipe[0]); close(err_pipe[1]);
    close(in_pipe[0]); close(in_pipe[1]);
    // _exit skips the exit handlers and stream buffers that fork copied from the test. The caller
    // sees 126 when cwd cannot be entered and 127 when the program cannot be started.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its copies of the child's ends, or the reads below would not see end of
  // file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  std::string to_send = input.value_or("");
  size_t sent = 0;
  int in_fd = in_pipe[1];
  // Empty input counts as none. Otherwise the pipe is made non-blocking: a large write takes what
  // fits and the loop returns to draining output, so parent and child cannot both wait on full
  // pipes.
  if (to_send.empty()) { close(in_fd); in_fd = -1; }
  else fcntl(in_fd, F_SETFL, O_NONBLOCK);
  ProcessResult r;
  bool out_open = true, err_open = true;
  char buf[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int nfds = 0;
    if (out_open) fds[nfds++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[nfds++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[nfds++] = {in_fd, POLLOUT, 0};
    if (poll(fds, nfds, -1) < 0) continue;
    for (int i = 0; i < nfds; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, to_send.data() + sent, to_send.size() - sent);
        if (w > 0) sent += static_cast<size_t>(w);
        if (w < 0 || sent == to_send.size()) { close(in_fd); in_fd = -1; }
        continue;
      }
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        if (fds[i].fd == out_pipe[0]) out_open = false; else err_open = false;
        continue;
      }
      (fds[i].fd == out_pipe[0] ? r.out : r.err).append(buf, static_cast<size_t>(got));
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, const std::string& content) {
  std::ofstream f(p, std::ios::binary);
  f << content;
}
