// libFuzzer target for the iq list reader. The first two bytes choose the list's capacity and the
// size of the pieces a simulated file hands out; the rest is the file's text. The text is read
// three ways: in one piece, in small pieces through a small buffer, and by the plain reference
// reading; any difference, or any sanitizer report, is a failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/iq_list.hpp"
#include "support/iq_list_reference.hpp"

namespace {

struct MemorySource {
  const char* data;
  size_t size;
  size_t at;
  size_t piece;  // at most this much per read
};

std::ptrdiff_t read_memory(void* source, char* buffer, size_t size) {
  auto& m = *static_cast<MemorySource*>(source);
  size_t n = m.size - m.at;
  if (n > size) n = size;
  if (n > m.piece) n = m.piece;
  std::memcpy(buffer, m.data + m.at, n);
  m.at += n;
  return static_cast<std::ptrdiff_t>(n);
}

IqListParse read_in_pieces(const std::string& text, int32_t capacity, size_t piece, size_t buffer_size,
                           std::vector<uint64_t>& values, std::vector<uint64_t>& sums) {
  values.assign(static_cast<size_t>(capacity), 0);
  sums.assign(static_cast<size_t>(capacity), 0);
  IqListParse p;
  p.values = values.data();
  p.sums = sums.data();
  p.capacity = capacity;
  MemorySource m{text.data(), text.size(), 0, piece};
  std::vector<char> buffer(buffer_size);
  iq_list_read(p, read_memory, &m, buffer.data(), buffer.size());
  return p;
}

void check(bool ok, const char* what, const std::string& detail) {
  if (ok) return;
  std::fprintf(stderr, "mismatch (%s): %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t capacity = 1 + data[0] % 32;
  const size_t piece = 1 + data[1] % 64;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<uint64_t> v1, s1, v2, s2;
  const IqListParse whole = read_in_pieces(text, capacity, text.size() + 1, text.size() + iq_token_max_length + 1, v1, s1);
  const IqListParse pieces = read_in_pieces(text, capacity, piece, iq_token_max_length + 1 + piece, v2, s2);
  const IqListReference reference = reference_read_iq_list(text, capacity);

  check(iq_list_difference(whole, reference).empty(), "whole vs reference", iq_list_difference(whole, reference));
  check(iq_list_difference(pieces, reference).empty(), "pieces vs reference", iq_list_difference(pieces, reference));
  check(!iq_list_fault_message(whole, "iqs_selk.txt").empty() || whole.fault == IqListFault::none, "message", "");
  return 0;
}
