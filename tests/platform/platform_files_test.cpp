// The platform layer's files on the system it was built for (under Wine for the Windows build):
// the atomic replacement, positioned reads and writes, cutting, identity, the lock that leaves
// the text readable, names with non-ASCII characters, and LF kept as LF by the streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.hpp"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

fs::path from_utf8(const std::string& s) { return fs::path(reinterpret_cast<const char8_t*>(s.c_str())); }

// A fresh directory of the test, removed at its end; its name holds non-ASCII characters.
struct Scratch {
  fs::path dir;
  Scratch() {
    static std::atomic<int> serial{0};
    dir = fs::temp_directory_path() /
          from_utf8("valdrin-platform-\xc3\xa4\xc3\xb6-\xe6\x97\xa5-" + std::to_string(serial++) + "-" +
                    std::to_string(reinterpret_cast<uintptr_t>(this) % 100000));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string operator/(const std::string& name) const { return utf8(dir / from_utf8(name)); }
};

std::string contents(const std::string& path) {
  std::ifstream in(from_utf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int create(const std::string& path, const std::string& text) {
  const int fd = open_file(path, file_read | file_write | file_create | file_truncate);
  EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
  EXPECT_TRUE(write_all(fd, text.data(), text.size()));
  return fd;
}

}  // namespace

TEST(PlatformFiles, ReplacementPutsTheNewFileInPlace) {
  const Scratch s;
  const std::string target = s / "checkpoint.txt", temp = s / "checkpoint.txt.tmp";
  const int old_fd = create(target, "old\n");
  FileIdentity old_identity;
  ASSERT_TRUE(identity_of(old_fd, old_identity));
  FileIdentity named_before;
  ASSERT_TRUE(identity_of_path(target, named_before));
  EXPECT_TRUE(named_before == old_identity);
  ASSERT_TRUE(close_file(old_fd));
  const int new_fd = create(temp, "new\n");
  ASSERT_TRUE(flush_to_disk(new_fd));
  ASSERT_TRUE(close_file(new_fd));
  ASSERT_TRUE(replace_file(temp, target)) << std::strerror(errno);
  ASSERT_TRUE(flush_directory(utf8(s.dir)));
  EXPECT_EQ(contents(target), "new\n");
  EXPECT_FALSE(fs::exists(from_utf8(temp)));
  // The name no longer leads to the old file: the still-in-place check.
  FileIdentity now;
  ASSERT_TRUE(identity_of_path(target, now));
  EXPECT_FALSE(now == old_identity);
  // A replacement of a missing file fails with the cause in errno.
  EXPECT_FALSE(replace_file(s / "missing.tmp", target));
  EXPECT_EQ(errno, ENOENT);
}

TEST(PlatformFiles, PositionedReadsAndWritesCuttingAndFacts) {
  const Scratch s;
  const std::string path = s / "worklog.txt";
  const int fd = create(path, "0123456789");
  ASSERT_TRUE(write_all_at(fd, "ab", 2, 3));
  char buffer[16] = {};
  EXPECT_EQ(read_at(fd, buffer, sizeof buffer, 2), 8);
  EXPECT_EQ(std::string(buffer, 8), "2ab56789");
  EXPECT_EQ(read_at(fd, buffer, sizeof buffer, 10), 0);  // at the end
  ASSERT_TRUE(cut_file(fd, 4));
  FileFacts facts;
  ASSERT_TRUE(file_facts(fd, facts));
  EXPECT_TRUE(facts.regular);
  EXPECT_EQ(facts.size, 4u);
  ASSERT_TRUE(seek_file(fd, 4));
  ASSERT_TRUE(write_all(fd, "\n", 1));
  ASSERT_TRUE(close_file(fd));
  EXPECT_EQ(contents(path), "012a\n");
  const int reader = open_file(path, file_read | file_sequential);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(read_some(reader, buffer, sizeof buffer), 5);
  EXPECT_EQ(read_some(reader, buffer, sizeof buffer), 0);
  EXPECT_TRUE(close_file(reader));
  // A directory is no regular file.
  const int dir_fd = open_file(utf8(s.dir), file_read);
  if (dir_fd >= 0) {  // Windows opens no directory this way
    ASSERT_TRUE(file_facts(dir_fd, facts));
    EXPECT_FALSE(facts.regular);
    close_file(dir_fd);
  }
}

TEST(PlatformFiles, ExclusiveCreationAndMissingFiles) {
  const Scratch s;
  const std::string path = s / "lock.txt";
  const int fd = open_file(path, file_read | file_write | file_create | file_exclusive);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(open_file(path, file_write | file_create | file_exclusive), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(close_file(fd));
  EXPECT_TRUE(remove_file(path));
  EXPECT_EQ(open_file(path, file_read), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(remove_file(path));
  EXPECT_EQ(errno, ENOENT);
}

TEST(PlatformFiles, TheLockRefusesASecondHolderButNotItsReaders) {
  const Scratch s;
  const std::string path = s / "lock_korvat_1-2.txt";
  const int holder = create(path, "host here\npid 1\n");
  ASSERT_EQ(lock_file(holder), 0);
  const int second = open_file(path, file_read | file_write);
  ASSERT_GE(second, 0);
  EXPECT_EQ(lock_file(second), EWOULDBLOCK);
  // The refused one reads who holds the lock.
  char text[64] = {};
  EXPECT_EQ(read_at(second, text, sizeof text, 0), 16);
  EXPECT_EQ(std::string(text, 16), "host here\npid 1\n");
  // The holder removes its file while it holds the lock, then closes it: the lock is free.
  EXPECT_TRUE(remove_file(path));
  EXPECT_TRUE(close_file(holder));
  EXPECT_EQ(lock_file(second), 0);
  EXPECT_TRUE(close_file(second));
}

TEST(PlatformFiles, NonAsciiNamesAreListedAsUtf8) {
  const Scratch s;
  const std::string name = "checkpoint_korvat_\xc3\xa5\xc3\xa4\xc3\xb6_\xd0\xb6.txt";
  ASSERT_TRUE(close_file(create(s / name, "x\n")));
  ASSERT_TRUE(close_file(create(s / "plain.txt", "y\n")));
  std::vector<std::string> names = directory_names(utf8(s.dir));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{name, "plain.txt"}));
  EXPECT_TRUE(directory_names(s / "missing").empty());
}

TEST(PlatformFiles, StreamsWriteLineEndsAsTheyAre) {
  const Scratch s;
  const std::string path = s / "cycles.txt";
  std::FILE* stream = stream_of(create(path, ""));
  ASSERT_NE(stream, nullptr);
  std::fputs("New cycle found!!\n1\r\n2\n", stream);
  std::fflush(stream);
  EXPECT_TRUE(flush_to_disk(descriptor_of(stream)));
  std::fclose(stream);
  EXPECT_EQ(contents(path), "New cycle found!!\n1\r\n2\n");
}

TEST(PlatformFiles, StreamPositionsPastTwoGigabytes) {
  const Scratch s;
  const std::string path = s / "digest.txt";
  const int fd = create(path, "");
  constexpr uint64_t far = uint64_t{3} << 30;  // past the 32 bits of a Windows long
  ASSERT_TRUE(seek_file(fd, far));
  std::FILE* stream = stream_of(fd);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream_position(stream), static_cast<int64_t>(far));
  std::fputs("digest\n", stream);
  EXPECT_EQ(stream_position(stream), static_cast<int64_t>(far + 7));
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_TRUE(remove_file(path));
}

#ifndef _WIN32
TEST(PlatformFiles, NoLinksRefusesASymbolicLink) {
  const Scratch s;
  ASSERT_TRUE(close_file(create(s / "real.txt", "x\n")));
  fs::create_symlink(from_utf8(s / "real.txt"), from_utf8(s / "link.txt"));
  EXPECT_EQ(open_file(s / "link.txt", file_read | file_no_links), -1);
  EXPECT_EQ(errno, ELOOP);
  const int fd = open_file(s / "link.txt", file_read);
  EXPECT_GE(fd, 0);
  close_file(fd);
}
#endif
