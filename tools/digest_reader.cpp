// The digest files read side by side, in ascending range order.
#include "tools/digest_reader.hpp"

#include <algorithm>
#include <filesystem>

namespace {

// The text of a faulty line as quoted in a message: at most 200 characters.
std::string shown(const std::string& line) {
  return "\"" + (line.size() > 200 ? line.substr(0, 200) + "..." : line) + "\"";
}

// The range of d, with its slice when it covers one: "12" or "12 slice 0-2500".
std::string shown_range(const RangeDigest& d) {
  return std::to_string(d.range) + (d.slice.whole() ? "" : " slice " + slice_text(d.slice));
}

// Whether d may follow before in one file: a later range, or a later slice of the same range
// that does not overlap it.
bool comes_after(const RangeDigest& d, const RangeDigest& before) {
  return d.range > before.range || (d.range == before.range && d.slice.first_block >= before.slice.end_block);
}

}  // namespace

struct DigestReader::File {
  size_t index = 0;
  std::ifstream in;
  int64_t line = 0;
  bool has = false;       // current holds the file's next digest
  ReadDigest current;
};

DigestReader::DigestReader(const std::vector<std::string>& files) : names_(files) {
  for (size_t i = 0; i < files.size(); ++i) {
    auto f = std::make_unique<File>();
    f->index = i;
    // The name is UTF-8 text; the path takes it as such (wide characters on Windows).
    f->in.open(std::filesystem::path(reinterpret_cast<const char8_t*>(files[i].c_str())), std::ios::binary);
    if (!f->in) {
      error_ = "valdrin-digest: cannot read " + files[i];
      return;
    }
    files_.push_back(std::move(f));
  }
  for (auto& f : files_) {
    if (!advance(*f)) return;
  }
}

DigestReader::~DigestReader() = default;

// Reads the next digest of f into f.current; false (with error_ set) on a malformed line.
bool DigestReader::advance(File& f) {
  const bool had = f.has;
  const RangeDigest before = f.current.digest;
  f.has = false;
  std::string text;
  if (!std::getline(f.in, text)) {
    if (f.in.bad()) error_ = "valdrin-digest: cannot read " + names_[f.index];
    return !f.in.bad();
  }
  ++f.line;
  if (!text.empty() && text.back() == '\r') text.pop_back();  // a line end of a Windows editor
  const std::string where = names_[f.index] + ":" + std::to_string(f.line) + ": ";
  std::string fault;
  if (f.in.eof()) {
    fault = "the last line has no line end (a cut-off write?)";
  } else if (!parse_digest_line(text, f.current.digest, fault)) {
    fault = "not a digest line: " + fault;
  } else if (had && !comes_after(f.current.digest, before)) {
    fault = "range " + shown_range(f.current.digest) + " after range " + shown_range(before) +
            " (a digest file holds each range, or each slice of it, once, in ascending order)";
  }
  if (!fault.empty()) {
    error_ = where + fault + ": " + shown(text);
    return false;
  }
  f.current.file = f.index;
  f.current.line = f.line;
  f.has = true;
  return true;
}

std::vector<ReadDigest> DigestReader::next_range() {
  std::vector<ReadDigest> found;
  if (!error_.empty()) return found;
  bool any = false;
  uint64_t range = 0;
  for (const auto& f : files_) {
    if (f->has && (!any || f->current.digest.range < range)) {
      range = f->current.digest.range;
      any = true;
    }
  }
  if (!any) return found;
  for (auto& f : files_) {
    while (f->has && f->current.digest.range == range) {
      found.push_back(f->current);
      if (!advance(*f)) return {};
    }
  }
  return found;
}
