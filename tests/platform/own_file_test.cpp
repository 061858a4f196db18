// open_own_file against every kind of entry a name can be: a missing name, a regular file, links
// to a file, to nothing and to a directory, a directory and a FIFO, with each creation rule and
// access. Only a regular file is ever opened, a FIFO without waiting, and nothing is truncated.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/own_file.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

enum class Entry { missing, regular, link_to_file, dangling_link, link_to_directory, directory, fifo };
// In the checks below, each outcome but one shows in a field or method of the result: created,
// missing(), symbolic_link or not_regular. The outcome exists shows only as a failed open with
// EEXIST in error.
enum class Outcome { opened_existing, created, missing, exists, link, not_regular };

// Puts the entry under the name own.txt. target.txt and sub are made for every case, even those
// without a link, so that the closing checks on them can run for each row. It returns void because
// ASSERT_EQ needs that; a failed mkfifo leaves this function but not the calling test.
void make(const fs::path& dir, Entry e) {
  const fs::path name = dir / "own.txt";
  write_file(dir / "target.txt", "target\n");
  fs::create_directory(dir / "sub");
  switch (e) {
    case Entry::missing: break;
    case Entry::regular: write_file(name, "content\n"); break;
    // The link text is relative, so it resolves against the directory that holds the link,
    // wherever the temporary directory lies.
    case Entry::link_to_file: fs::create_symlink("target.txt", name); break;
    case Entry::dangling_link: fs::create_symlink("nowhere.txt", name); break;
    case Entry::link_to_directory: fs::create_directory_symlink("sub", name); break;
    case Entry::directory: fs::create_directory(name); break;
    case Entry::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); break;
  }
}

struct Case {
  Entry entry;
  int access;
  OwnFileCreate create;
  Outcome outcome;
};

TEST(OwnFile, OpensOnlyRegularFilesAndNeverThroughALink) {
  using C = OwnFileCreate;
  using O = Outcome;
  // A link expects the outcome link under every creation rule, only_new included, although the
  // name is already taken; exists is left to the regular file. A FIFO has no process at its other
  // end here, so a plain read-only or write-only open that waited for one would hang the test
  // instead of failing it.
  const Case cases[] = {
      {Entry::missing, O_RDONLY, C::no, O::missing},
      {Entry::missing, O_RDWR, C::if_missing, O::created},
      {Entry::missing, O_WRONLY, C::only_new, O::created},
      {Entry::regular, O_RDONLY, C::no, O::opened_existing},
      {Entry::regular, O_WRONLY, C::if_missing, O::opened_existing},
      {Entry::regular, O_RDWR, C::only_new, O::exists},
      {Entry::link_to_file, O_RDONLY, C::no, O::link},
      {Entry::link_to_file, O_RDWR, C::if_missing, O::link},
      {Entry::link_to_file, O_WRONLY, C::only_new, O::link},
      {Entry::dangling_link, O_WRONLY, C::no, O::link},
      {Entry::dangling_link, O_RDWR, C::if_missing, O::link},
      {Entry::dangling_link, O_WRONLY, C::only_new, O::link},
      {Entry::link_to_directory, O_RDONLY, C::no, O::link},
      {Entry::directory, O_RDONLY, C::no, O::not_regular},
      {Entry::directory, O_WRONLY, C::if_missing, O::not_regular},
      {Entry::fifo, O_RDONLY, C::no, O::not_regular},
      {Entry::fifo, O_WRONLY, C::if_missing, O::not_regular},
      {Entry::fifo, O_RDWR, C::no, O::not_regular},
  };
  for (const Case& k : cases) {
    // The enums are traced by position, so "entry 6" is the FIFO and "entry 3" the dangling link.
    SCOPED_TRACE("entry " + std::to_string(static_cast<int>(k.entry)) + ", access " + std::to_string(k.access) +
                 ", create " + std::to_string(static_cast<int>(k.create)));
    // Each row gets a fresh directory, since some rows create own.txt and would change the
    // starting state of the next.
    TempDir dir;
    make(dir.path, k.entry);
    const std::string name = (dir.path / "own.txt").string();
    const OwnFile f = open_own_file(name, k.access, k.create);
    const bool opened = k.outcome == O::opened_existing || k.outcome == O::created;
    EXPECT_EQ(f.fd >= 0, opened) << f.why();
    EXPECT_EQ(f.created, k.outcome == O::created);
    EXPECT_EQ(f.missing(), k.outcome == O::missing);
    EXPECT_EQ(f.symbolic_link, k.outcome == O::link);
    EXPECT_EQ(f.not_regular, k.outcome == O::not_regular);
    if (k.outcome == O::exists) {
      EXPECT_EQ(f.error, EEXIST);
    }
    if (k.outcome == O::link) {
      EXPECT_EQ(f.why(), "it is a symbolic link, and valdrin opens its own files only as regular files");
    }
    // A directory is reported with the system's own error text, while a FIFO gets a text of its
    // own.
    if (k.outcome == O::not_regular) {
      EXPECT_EQ(f.why(), k.entry == Entry::directory ? "Is a directory" : "it is not a regular file");
    }
    if (opened) {
      // A blocking descriptor that is closed on exec; the file's content as it was.
      const int status = ::fcntl(f.fd, F_GETFL);
      EXPECT_EQ(status & O_NONBLOCK, 0);
      // The access mode is a value within a mask, not a set of single bits: O_RDONLY is 0 on the
      // usual systems, so testing for its bit would prove nothing.
      EXPECT_EQ(status & O_ACCMODE, k.access);
      EXPECT_NE(::fcntl(f.fd, F_GETFD) & FD_CLOEXEC, 0);
      ::close(f.fd);
      EXPECT_EQ(read_file(name), k.outcome == O::created ? "" : "content\n");
    }
    // What a link points to is never touched.
    EXPECT_EQ(read_file(dir.path / "target.txt"), "target\n");
    EXPECT_FALSE(fs::exists(dir.path / "nowhere.txt"));
    EXPECT_TRUE(fs::is_empty(dir.path / "sub"));
  }
}

}  // namespace
