// libFuzzer target for the iq list reader. The first two bytes choose the list's capacity and the
// size of the pieces a simulated file hands out; the rest is the file's text. The text is read
// three ways: in one piece, in small pieces through a small buffer, and by the plain reference
// reading; any difference, or any sanitizer report, is a failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/iq_list_parse.hpp"
#include "support/iq_list_reference.hpp"

namespace {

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

  const IqListReading whole(text, capacity, text.size() + 1, text.size() + iq_token_max_length + 1);
  const IqListReading pieces(text, capacity, piece, iq_token_max_length + 1 + piece);
  const IqListReference reference = reference_read_iq_list(text, capacity);

  check(iq_list_difference(whole.p, reference).empty(), "whole vs reference", iq_list_difference(whole.p, reference));
  check(iq_list_difference(pieces.p, reference).empty(), "pieces vs reference", iq_list_difference(pieces.p, reference));
  check(!iq_list_fault_message(whole.p, "iqs_selk.txt").empty() || whole.p.fault == IqListFault::none, "message", "");
  return 0;
}
