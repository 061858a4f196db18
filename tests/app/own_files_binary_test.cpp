// valdrin's own files (the lock, the checkpoint and its temporary file, the cycles file, the work
// log, the digest file) as symbolic links or other things than regular files: a new run and a
// resume refuse each with one line naming it, exit status 2, and the directory and the file a
// link points to as they were. The iq list may be a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "class_run_support.hpp"
#include "support/child_process.hpp"

namespace fs = std::filesystem;

namespace {

const std::string list_name = "iqs_selk_d9.txt";
const std::string list_text = "12 28\n18 39\n";
const std::vector<std::string> run_args = {"--digits", "9", "--threads", "2", "--quiet", "3", "4"};
const std::vector<std::string> resume_args = {"--digits", "9", "--threads", "2", "--quiet", "--resume", "3", "4"};

// Every entry of a directory: "link -> target", "fifo", "directory" or the file's content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    const fs::file_status s = fs::symlink_status(e.path());
    std::string& what = entries[e.path().filename().string()];
    if (fs::is_symlink(s)) {
      what = "link -> " + fs::read_symlink(e.path()).string();
    } else if (fs::is_fifo(s)) {
      what = "fifo";
    } else if (fs::is_directory(s)) {
      what = "directory";
    } else {
      what = read_file(e.path());
    }
  }
  return entries;
}

// A run that a fault could keep waiting or looping (the run of today spins on a link to nothing
// in the lock's place) is ended after a minute, failing the test.
ProcessResult run_bounded(const TempDir& dir, const TempDir& output, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Child c = start_child(argv, dir.path, output.path);
  wait_for(c, [] { return false; }, 60000);
  signal_child(c, SIGKILL);
  return wait_child(c);
}

// The refusal of name: one line that names it and says what it is.
void expect_refusal(const ProcessResult& r, const std::string& name, const std::string& what) {
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(name + ": " + what), std::string::npos) << r.err;
}

const char* const own_files[] = {"lock_korvat_d9_3-4.txt",     "checkpoint_korvat_d9_3-4.txt",
                                 "checkpoint_korvat_d9_3-4.txt.tmp", "output_korvat_d9_3-4.txt",
                                 "workdone_korvat_d9_3-4.txt", "digest_korvat_d9_3-4.txt"};

const std::string link_refused = "it is a symbolic link";

// A new run where one own file is a link to another file, or a link to nothing, or a FIFO.
TEST(OwnFiles, ANewRunRefusesALinkOrAFifoInTheirPlace) {
  for (const char* name : own_files) {
    for (const std::string kind : {"link", "dangling link", "fifo"}) {
      SCOPED_TRACE(std::string(name) + " as a " + kind);
      TempDir dir, output;
      write_file(dir.path / list_name, list_text);
      write_file(dir.path / "precious.txt", "kept\n");
      if (kind == "link") fs::create_symlink("precious.txt", dir.path / name);
      if (kind == "dangling link") fs::create_symlink("nothing.txt", dir.path / name);
      // A FIFO that a careless open for writing would wait on (the output files, the temporary
      // checkpoint) is left to the test of the opening itself; here the lock and the checkpoint.
      if (kind == "fifo") {
        const std::string n = name;
        if (n != own_files[0] && n != own_files[1]) continue;
        ASSERT_EQ(::mkfifo((dir.path / name).c_str(), 0666), 0);
      }
      const auto before = snapshot(dir.path);
      const ProcessResult r = run_bounded(dir, output, run_args);
      expect_refusal(r, name, kind == "fifo" ? "it is not a regular file" : link_refused);
      EXPECT_EQ(snapshot(dir.path), before);
    }
  }
}

// A finished run resumed with one of its files replaced by a link to its content: refused before
// anything is cut back or written, the linked copy untouched.
TEST(OwnFiles, AResumeRefusesALinkInTheirPlace) {
  TempDir dir;
  write_file(dir.path / list_name, list_text);
  const ProcessResult first = run_valdrin(dir, run_args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  for (const char* name : own_files) {
    SCOPED_TRACE(name);
    const fs::path file = dir.path / name;
    const bool existed = fs::exists(file);
    if (existed) fs::rename(file, dir.path / "moved.txt");
    else write_file(dir.path / "moved.txt", "kept\n");
    fs::create_symlink("moved.txt", file);
    const auto before = snapshot(dir.path);
    const ProcessResult r = run_valdrin(dir, resume_args);
    expect_refusal(r, name, link_refused);
    EXPECT_EQ(snapshot(dir.path), before);
    fs::remove(file);
    if (existed) fs::rename(dir.path / "moved.txt", file);
    else fs::remove(dir.path / "moved.txt");
  }
  // With its files in place again it resumes.
  const ProcessResult again = run_valdrin(dir, resume_args);
  EXPECT_EQ(again.exit_code, 0) << again.err;
}

// The iq list is only read: a list shared by a symbolic link is used as usual.
TEST(OwnFiles, TheIqListMayBeALink) {
  TempDir shared, dir;
  write_file(shared.path / list_name, list_text);
  fs::create_symlink(shared.path / list_name, dir.path / list_name);
  const ProcessResult r = run_valdrin(dir, run_args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / "output_korvat_d9_3-4.txt")));
  EXPECT_EQ(read_file(shared.path / list_name), list_text);
}

}  // namespace
