// Reading digest files of valdrin runs: each file's lines in ascending range order, and all files
// together, range by range, so that the digests of one range from every file come out at once.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "search/range_digest.hpp"

// One digest as read: the digest, its file (by index in the reader's list) and its line number.
struct ReadDigest {
  RangeDigest digest;
  size_t file = 0;
  int64_t line = 0;
};

class DigestReader {
 public:
  // Opens every file; a file that cannot be opened makes error() non-empty.
  explicit DigestReader(const std::vector<std::string>& files);
  ~DigestReader();

  // The digests of the next range that any file holds (the whole range, or its slices), in file
  // order, or none at the end. A malformed line (one digest_line would not write, a range not
  // above the one before it in its file, nor a later slice of the same range that does not
  // overlap the one before, a last line without its line end) ends the reading: the result is empty and error()
  // names the file, the line number and the text.
  std::vector<ReadDigest> next_range();

  const std::string& error() const { return error_; }
  const std::string& file_name(size_t i) const { return names_[i]; }
  size_t file_count() const { return names_.size(); }

 private:
  struct File;
  bool advance(File& f);

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<File>> files_;
  std::string error_;
};
