// valdrin-iqlist as a program: its options and their errors, the default file name, standard
// output, and the file that appears under its final name only when complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "iqlist_check.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The names in a directory, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ProcessResult run_iqlist(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> argv{VALDRIN_IQLIST_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, cwd);
}

struct option_error_case {
  std::vector<std::string> args;
  const char* message;  // a part of the error text
};

TEST(IqListProgram, BadOptionsExitWithStatus2AndWriteNothing) {
  const option_error_case cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"extra"}, "unknown argument 'extra'"},
      {{"-o"}, "-o needs a value"},
      {{"--limit"}, "--limit needs a value"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--limit", "0"}, "invalid limit '0'"},
      {{"--limit", "-5"}, "invalid limit '-5'"},
      {{"--limit", "+5"}, "invalid limit '+5'"},
      {{"--limit", "12x"}, "invalid limit '12x'"},
      {{"--limit", ""}, "invalid limit ''"},
      {{"--limit", "100000000000000001"}, "invalid limit '100000000000000001'"},
      {{"--digits"}, "--digits needs a value"},
      {{"--digits", "5"}, "invalid number of digits '5'"},
      {{"--digits", "18"}, "invalid number of digits '18'"},
      {{"--digits", "x"}, "invalid number of digits 'x'"},
      {{"--digits", "+7"}, "invalid number of digits '+7'"},
      {{"--limit", "99999999999999999999999"}, "invalid limit"},
      {{"--limit", "100", "--frobnicate"}, "unknown argument '--frobnicate'"},
  };
  for (const option_error_case& c : cases) {
    TempDir dir;
    const ProcessResult r = run_iqlist(c.args, dir.path);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(names_in(dir.path).empty()) << c.message;
  }
}

TEST(IqListProgram, HelpAndVersion) {
  TempDir dir;
  const ProcessResult help = run_iqlist({"--help"}, dir.path);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: valdrin-iqlist", 0), 0U) << help.out;
  EXPECT_NE(help.out.find("--limit N"), std::string::npos);
  EXPECT_NE(help.out.find("iqs_selk.txt"), std::string::npos);
  const ProcessResult version = run_iqlist({"--version"}, dir.path);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "valdrin-iqlist 1.0\n");
  EXPECT_TRUE(names_in(dir.path).empty());
}

// Without -o the list goes to iqs_selk.txt in the current directory, the same bytes as on
// standard output with -o -, and no temporary file is left.
TEST(IqListProgram, DefaultFileAndStandardOutput) {
  TempDir dir;
  const ProcessResult file = run_iqlist({"--limit", "100000"}, dir.path);
  ASSERT_EQ(file.exit_code, 0) << file.err;
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"iqs_selk.txt"});
  const std::string text = read_file(dir.path / "iqs_selk.txt");
  const std::vector<iq_pair> list = parse_iq_list(text);
  EXPECT_NE(file.out.find("wrote " + std::to_string(list.size()) + " iq values to iqs_selk.txt"), std::string::npos)
      << file.out;
  EXPECT_EQ(fs::status(dir.path / "iqs_selk.txt").permissions() & fs::perms::others_read, fs::perms::others_read);

  const ProcessResult out = run_iqlist({"-o", "-", "--limit", "100000"}, dir.path);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, text);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"iqs_selk.txt"});
}

// --digits D names the class's list and sets the limit 10^D; -o and --limit still rule.
TEST(IqListProgram, DigitsNameTheClassList) {
  TempDir dir;
  const ProcessResult six = run_iqlist({"--digits", "6"}, dir.path);
  ASSERT_EQ(six.exit_code, 0) << six.err;
  EXPECT_NE(six.out.find("to iqs_selk_d6.txt"), std::string::npos) << six.out;
  const ProcessResult limit = run_iqlist({"--limit", "1000000", "-o", "-"}, dir.path);
  EXPECT_EQ(read_file(dir.path / "iqs_selk_d6.txt"), limit.out);
  const ProcessResult fifteen = run_iqlist({"--digits", "15", "--limit", "1000"}, dir.path);
  ASSERT_EQ(fifteen.exit_code, 0) << fifteen.err;
  const ProcessResult named = run_iqlist({"--digits", "17", "--limit", "1000", "-o", "mine.txt"}, dir.path);
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(read_file(dir.path / "mine.txt"), read_file(dir.path / "iqs_selk.txt"));
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"iqs_selk.txt", "iqs_selk_d6.txt", "mine.txt"}));
}

// An existing list is replaced as a whole.
TEST(IqListProgram, ReplacesAnExistingFile) {
  TempDir dir;
  write_file(dir.path / "list.txt", "old content\n");
  const ProcessResult r = run_iqlist({"--limit", "1000", "-o", "list.txt"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const ProcessResult out = run_iqlist({"--limit", "1000", "-o", "-"}, dir.path);
  EXPECT_EQ(read_file(dir.path / "list.txt"), out.out);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"list.txt"});
}

// Output that cannot be written: exit status 1, a message, and nothing left behind (an
// earlier file at the final name stays as it was).
TEST(IqListProgram, FailedOutputLeavesNothing) {
  TempDir dir;
  write_file(dir.path / "plain_file", "x");
  fs::create_directory(dir.path / "taken");
  write_file(dir.path / "keep.txt", "earlier list\n");
  const char* const targets[] = {"missing_dir/iqs.txt", "plain_file/iqs.txt", "taken", "sub/"};
  for (const char* target : targets) {
    const ProcessResult r = run_iqlist({"--limit", "1000", "-o", target}, dir.path);
    EXPECT_EQ(r.exit_code, 1) << target;
    EXPECT_NE(r.err.find("valdrin-iqlist: "), std::string::npos) << r.err;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"keep.txt", "plain_file", "taken"})) << target;
    EXPECT_TRUE(names_in(dir.path / "taken").empty()) << target;
  }
  // A file size limit makes the write itself fail part way through.
  const ProcessResult r = run_process(
      {"/bin/sh", "-c", std::string("ulimit -f 8 && exec ") + VALDRIN_IQLIST_BINARY + " --limit 100000000 -o keep.txt"},
      dir.path);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.path / "keep.txt"), "earlier list\n");
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"keep.txt", "plain_file", "taken"}));
}

// Starts the program on the full list in dir without waiting; returns its process id.
pid_t start_full_run(const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(VALDRIN_IQLIST_BINARY, VALDRIN_IQLIST_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits until a temporary file appears in dir (the run creates it before it generates the
// list, which takes seconds); returns its name, or "" after 30 s.
std::string wait_for_temporary(const fs::path& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : names_in(dir))
      if (name.rfind(".iqs_selk.txt.tmp.", 0) == 0) return name;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return "";
}

// A run stopped while it works leaves no file under the final name: with SIGINT, SIGTERM or
// SIGHUP it also removes its temporary file; after SIGKILL only the hidden temporary file stays.
TEST(IqListProgram, InterruptedRunLeavesNoListFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    TempDir dir;
    const pid_t pid = start_full_run(dir.path);
    ASSERT_GT(pid, 0);
    const std::string temp = wait_for_temporary(dir.path);
    EXPECT_NE(temp, "") << "no temporary file appeared";
    EXPECT_FALSE(fs::exists(dir.path / "iqs_selk.txt"));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << ", status " << status;
    EXPECT_FALSE(fs::exists(dir.path / "iqs_selk.txt")) << "signal " << sig;
    const std::vector<std::string> left = names_in(dir.path);
    if (sig == SIGKILL) EXPECT_EQ(left, std::vector<std::string>{temp});
    else EXPECT_TRUE(left.empty()) << "signal " << sig << " left " << left.front();
  }
}

}  // namespace
