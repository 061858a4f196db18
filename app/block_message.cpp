// Encoding a range block as bytes and reading it back.
#include "app/block_message.hpp"

namespace {

// Writes the lowest byte first: 258 in 4 bytes becomes 02 01 00 00. Bits above the given width are
// not written, so a value must fit in its bytes to be read back the same.
void put_uint(std::string& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads fixed-width little-endian integers and byte strings from a buffer, remembering a read
// past its end.
struct ByteReader {
  const std::string& b;
  size_t at = 0;
  bool short_read = false;

  uint64_t uint(int bytes) {
    // at moves only after this check and so never passes b.size(), which keeps the subtraction
    // from wrapping. A failed read leaves at in place but sets short_read for good, so a caller
    // may test it once at the end.
    if (b.size() - at < static_cast<size_t>(bytes)) {
      short_read = true;
      return 0;
    }
    uint64_t v = 0;
    // Going through unsigned char keeps a byte such as 0xff from being sign-extended over the
    // higher bytes.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    at += static_cast<size_t>(bytes);
    return v;
  }

  std::string text(uint64_t size) {
    if (b.size() - at < size) {
      short_read = true;
      return {};
    }
    std::string t = b.substr(at, size);
    at += size;
    return t;
  }
};

}  // namespace

std::string encode_block(uint64_t a, const RangeOutput& out) {
  std::string b;
  put_uint(b, a, 8);
  put_uint(b, static_cast<uint32_t>(out.cycles), 4);
  put_uint(b, out.lines.size(), 4);
  for (const auto& [s, text] : out.lines) {
    put_uint(b, static_cast<uint8_t>(s), 1);
    put_uint(b, text.size(), 4);
    b += text;
  }
  return b;
}

bool decode_block(const std::string& bytes, uint64_t& a, RangeOutput& out) {
  ByteReader in{bytes};
  RangeOutput r;
  const uint64_t range = in.uint(8);
  r.cycles = static_cast<int32_t>(static_cast<uint32_t>(in.uint(4)));
  const uint64_t count = in.uint(4);
  // A damaged count cannot keep the loop running: it ends at the first read past the buffer's end.
  for (uint64_t i = 0; i < count && !in.short_read; ++i) {
    const uint64_t s = in.uint(1);
    if (s > static_cast<uint64_t>(Stream::digest)) return false;
    std::string text = in.text(in.uint(4));
    r.lines.emplace_back(static_cast<Stream>(s), std::move(text));
  }
  // Nothing is stored in a and out before this test, so a refused message leaves both as they
  // were.
  if (in.short_read || in.at != bytes.size()) return false;
  a = range;
  out = std::move(r);
  return true;
}

std::string encode_part_block(const PartBlock& block) {
  std::string b;
  put_uint(b, static_cast<uint32_t>(block.part.first_block), 4);
  put_uint(b, static_cast<uint32_t>(block.part.end_block), 4);
  put_uint(b, block.ms, 4);
  put_uint(b, block.started.size(), 4);
  b += block.started;
  for (int k = 0; k < digest_field_count; ++k) put_uint(b, digest_field(block.out.digest, k), 8);
  // The block goes last and without a length, because decode_block takes all the remaining bytes
  // as its own.
  return b + encode_block(block.part.range, block.out);
}

bool decode_part_block(const std::string& bytes, PartBlock& block) {
  ByteReader in{bytes};
  PartBlock r;
  r.part.first_block = static_cast<int32_t>(static_cast<uint32_t>(in.uint(4)));
  r.part.end_block = static_cast<int32_t>(static_cast<uint32_t>(in.uint(4)));
  r.ms = static_cast<uint32_t>(in.uint(4));
  r.started = in.text(in.uint(4));
  DigestCounts counts;
  // The counts wait in a local because decode_block replaces the whole of r.out, which would lose
  // counts set there earlier.
  for (int k = 0; k < digest_field_count; ++k) set_digest_field(counts, k, in.uint(8));
  if (in.short_read || !decode_block(bytes.substr(in.at), r.part.range, r.out) || !r.part.valid()) return false;
  r.out.digest = counts;
  block = std::move(r);
  return true;
}
