// Reading the iq list file on several threads. The file is cut into blocks; a first pass over
// every block counts the tokens that start in it, so that each block then knows whether its first
// token is an iq or a sum (and, for a sum, its iq), and a second pass parses and checks the pairs
// of every block straight into place. Only a regular list is read this way: anything else goes to
// the sequential reader, whose result is then the result.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_parallel.hpp"
#include "app/iq_list_read.hpp"
#include "app/iq_list_sigma.hpp"
#include "platform/files.hpp"

namespace {

// Tokens on this path have at most 19 digits, so that their value fits in 64 bits unchecked; a
// longer one (even a valid number with leading zeros) is left to the sequential reader.
constexpr size_t fast_token_max = 19;

// Bytes read past a block: the rest of a token that starts in it and the blank after that, so
// that a token ends inside the bytes read unless the file ends first.
constexpr size_t tail_margin = 32;
static_assert(tail_margin > fast_token_max);

inline bool digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool blank(unsigned char c) { return iq_list_blank(static_cast<char>(c)); }

// What is known of one block. A token belongs to the block that holds its first character, and a
// pair to the block that holds its sum.
struct Block {
  // The first pass.
  uint64_t tokens = 0;      // tokens that start in the block
  uint64_t newlines = 0;    // line feeds in the block
  uint64_t last_value = 0;  // the value of its last token (when it has one)
  // From the blocks before it.
  uint64_t tokens_before = 0;  // tokens that start before the block
  uint64_t value_before = 0;   // the value of the token before its first one (when there is one)
  uint64_t first_pair = 0;     // pairs before the block: where its kept pairs are written
  uint64_t pairs = 0;          // pairs whose sum is in the block
  // The second pass.
  uint64_t kept = 0;        // pairs kept (those with an even iq)
  uint64_t first_kept = 0;  // the first and last kept iq (when kept > 0)
  uint64_t last_kept = 0;
};

// One block as read: its bytes with the one before it and up to tail_margin after it.
struct BlockText {
  const unsigned char* begin = nullptr;  // the block's first byte; begin[-1] is the byte before it (a blank for the first block)
  size_t length = 0;                     // bytes in the block
  const unsigned char* end = nullptr;    // the end of the bytes read: tail_margin past the block, or the file's end
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) platform::close_file(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly length bytes at offset: false on an error or an early end of the file.
bool read_exactly(int fd, char* buffer, size_t length, uint64_t offset) {
  while (length > 0) {
    const std::ptrdiff_t got = platform::read_at(fd, buffer, length, offset);
    if (got <= 0) return false;
    buffer += got;
    length -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

struct ListFile {
  int fd = -1;
  uint64_t size = 0;
  size_t block_size = 0;
  size_t blocks = 0;

  size_t buffer_size() const { return block_size + 1 + tail_margin; }

  // Reads block b into buffer (buffer_size() bytes). Reading never goes past the size the file
  // had when it was opened, so a file that has grown since is read as it was.
  bool load(size_t b, char* buffer, BlockText& t) const {
    const uint64_t start = static_cast<uint64_t>(b) * block_size;
    const uint64_t stop = std::min<uint64_t>(start + block_size, size);
    const uint64_t read_end = std::min<uint64_t>(stop + tail_margin, size);
    bool ok;
    if (b == 0) {
      buffer[0] = ' ';
      ok = read_exactly(fd, buffer + 1, static_cast<size_t>(read_end - start), start);
    } else {
      ok = read_exactly(fd, buffer, static_cast<size_t>(read_end - start + 1), start - 1);
    }
    t.begin = reinterpret_cast<const unsigned char*>(buffer + 1);
    t.length = static_cast<size_t>(stop - start);
    t.end = t.begin + (read_end - start);
    return ok;
  }
};

// Reads the token that starts at s in the block (*s not blank) and moves s past it: false unless
// it is a run of at most fast_token_max digits ended by a blank or by the end of the file (which
// is where the bytes read end when they end before the token's fast_token_max + 1 characters).
inline bool read_token(const BlockText& t, const unsigned char*& s, uint64_t& value) {
  const unsigned char* const token = s;
  const unsigned char* const limit =
      t.end - token > static_cast<std::ptrdiff_t>(fast_token_max) ? token + fast_token_max : t.end;
  uint64_t v = 0;
  for (; s < limit && digit(*s); ++s) v = v * 10 + (*s - '0');
  if (s < t.end && !blank(*s)) return false;  // a character that is neither, or one digit too many
  value = v;
  return true;
}

// The first pass over a block: its tokens, line feeds and last value; false when its last token
// is not one for this path. (The second pass sees every other character.)
bool scan_block(const BlockText& t, Block& k) {
  const unsigned char* const s = t.begin;
  uint64_t starts = 0;
  uint64_t newlines = 0;
  for (size_t i = 0; i < t.length; ++i) {
    starts += !blank(s[i]) & blank(s[i - 1]);
    newlines += s[i] == '\n';
  }
  k.tokens = starts;
  k.newlines = newlines;
  if (starts == 0) return true;
  // The last token starts after the block's last blank run: it cannot have begun before the block,
  // or no token would start in it.
  const unsigned char* last = s + t.length;
  while (blank(last[-1])) --last;
  while (last > s && !blank(last[-1])) --last;
  return read_token(t, last, k.last_value);
}

// The second pass over a block: its pairs parsed and checked as the sequential reader checks them,
// the kept ones written from values[k.first_pair] on. Every character of the block is seen, in a
// token that starts in it or in the end of one that the block before has read. False on any
// fault, and when the block no longer holds what the first pass saw.
bool parse_block(const BlockText& t, Block& k, uint64_t* values, uint64_t* sums) {
  const unsigned char* s = t.begin;
  const unsigned char* const stop = s + t.length;
  if (!blank(s[-1])) {
    while (s < stop && !blank(*s)) ++s;  // the end of a token of an earlier block
  }
  uint64_t* const out_values = values + k.first_pair;
  uint64_t* const out_sums = sums + k.first_pair;
  bool want_sum = (k.tokens_before & 1) != 0;
  uint64_t iq = k.value_before;
  uint64_t v = 0;
  uint64_t tokens = 0;
  uint64_t kept = 0;
  uint64_t last = 0;
  for (;;) {
    while (s < stop && blank(*s)) ++s;
    if (s >= stop) break;  // the last token may end past the block
    if (!read_token(t, s, v)) return false;
    ++tokens;
    if (!want_sum) {
      iq = v;
      want_sum = true;
      continue;
    }
    want_sum = false;
    if ((iq & 1) != 0) continue;
    unsigned __int128 sigma;
    if (kept == k.pairs || iq == 0 || (kept > 0 && iq < last) || !smooth_sigma(iq, sigma) || sigma != v) {
      return false;
    }
    out_values[kept] = iq;
    out_sums[kept] = v;
    ++kept;
    last = iq;
  }
  if (tokens != k.tokens || (tokens > 0 && v != k.last_value)) return false;
  k.kept = kept;
  k.first_kept = kept > 0 ? out_values[0] : 0;
  k.last_kept = last;
  return true;
}

// Runs work on the calling thread and on up to n - 1 more; a thread the system refuses is done
// without.
template <class Work>
void run_on_threads(size_t n, const Work& work) {
  std::vector<std::thread> helpers;
  helpers.reserve(n);
  for (size_t i = 1; i < n; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& h : helpers) h.join();
}

// One pass: every block handed in turn to the next free thread, stopping at the first irregular
// block. True when every block passed.
template <class BlockWork>
bool run_pass(const ListFile& f, size_t threads, const BlockWork& block_work) {
  std::atomic<size_t> next{0};
  std::atomic<bool> irregular{false};
  run_on_threads(threads, [&] {
    try {
      const std::unique_ptr<char[]> buffer(new char[f.buffer_size()]);
      for (size_t b; !irregular.load(std::memory_order_relaxed) && (b = next.fetch_add(1)) < f.blocks;) {
        BlockText t;
        if (!f.load(b, buffer.get(), t) || !block_work(t, b)) irregular.store(true, std::memory_order_relaxed);
      }
    } catch (const std::bad_alloc&) {
      irregular.store(true, std::memory_order_relaxed);
    }
  });
  return !irregular.load();
}

bool same_file_state(const platform::FileFacts& a, const platform::FileFacts& b) {
  return a.size == b.size && a.modified == b.modified;
}

// The parallel reading: true with p's result filled in, or false with p as it was (but for the
// entries of values and sums) when the sequential reader must read the file.
bool read_in_parallel(IqListParse& p, const char* path, int threads, size_t block_size) {
  const bool fresh = p.count == 0 && p.fault == IqListFault::none && p.line == 1 && !p.have_iq;
  if (threads <= 1 || block_size == 0 || !fresh || p.capacity <= 0) return false;
  const FileDescriptor fd(platform::open_file(path, platform::file_read));
  if (fd.get() < 0) return false;
  platform::FileFacts opened;
  if (!platform::file_facts(fd.get(), opened) || !opened.regular) return false;
  const uint64_t size = opened.size;
  if (size / 2 < block_size) return false;

  ListFile f;
  f.fd = fd.get();
  f.size = size;
  f.block_size = block_size;
  f.blocks = static_cast<size_t>((size + block_size - 1) / block_size);
  const size_t workers = std::min(static_cast<size_t>(threads), f.blocks);
  std::vector<Block> blocks(f.blocks);

  if (!run_pass(f, workers, [&](const BlockText& t, size_t b) { return scan_block(t, blocks[b]); })) return false;

  uint64_t tokens = 0;
  uint64_t newlines = 0;
  uint64_t last_value = 0;
  for (Block& k : blocks) {
    k.tokens_before = tokens;
    k.value_before = last_value;
    k.first_pair = tokens / 2;
    k.pairs = (tokens + k.tokens) / 2 - tokens / 2;
    tokens += k.tokens;
    newlines += k.newlines;
    if (k.tokens > 0) last_value = k.last_value;
  }
  // An odd count ends in a lone number; more pairs than room may still be fewer even ones.
  if (tokens % 2 != 0 || tokens / 2 > static_cast<uint64_t>(p.capacity)) return false;

  if (!run_pass(f, workers, [&](const BlockText& t, size_t b) { return parse_block(t, blocks[b], p.values, p.sums); })) {
    return false;
  }

  // Ascending across the blocks, and the kept pairs closed up in block order.
  uint64_t count = 0;
  uint64_t last_kept = 0;
  for (const Block& k : blocks) {
    if (k.kept == 0) continue;
    if (count > 0 && k.first_kept < last_kept) return false;
    last_kept = k.last_kept;
    if (k.first_pair != count) {
      std::memmove(p.values + count, p.values + k.first_pair, k.kept * sizeof(uint64_t));
      std::memmove(p.sums + count, p.sums + k.first_pair, k.kept * sizeof(uint64_t));
    }
    count += k.kept;
  }
  if (count == 0) return false;

  platform::FileFacts now;
  if (!platform::file_facts(fd.get(), now) || !same_file_state(opened, now)) return false;
  p.count = static_cast<int32_t>(count);
  p.line = 1 + static_cast<int64_t>(newlines);
  return true;
}

}  // namespace

bool iq_list_read_file_parallel(IqListParse& p, const char* path, int threads, size_t block_size) {
  if (read_in_parallel(p, path, threads, block_size)) return true;
  iq_list_read_file(p, path);
  return false;
}
