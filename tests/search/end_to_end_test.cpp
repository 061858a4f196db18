// valdrin on range 9751890 with one real iq: the amicable pair, the exact console and file texts.
#include <gtest/gtest.h>

#include "end_to_end_support.hpp"
#include "support/temp_dir.hpp"

namespace {

// A list of the one entry 64 taken from the generator's output: range 9751890 holds the pair
// 64 * 9751890788641.
TEST(EndToEnd, OneIqFromTheRealListFindsTheAmicablePair) {
  TempDir gen;
  const auto r = run_process({VALDRIN_IQLIST_BINARY, "--limit", "64", "-o", (gen.path / "all.txt").string()}, gen.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string entry;
  for (const auto& line : split_lines(read_file(gen.path / "all.txt"))) {
    if (line.rfind("64 ", 0) == 0) entry = line;
  }
  ASSERT_EQ(entry, "64 127");
  write_file(gen.path / "iqs_selk.txt", entry + "\n");
  run_and_check(gen.path / "iqs_selk.txt", "9751890", "9751890", {"New cycle found!!", amicable_small, amicable_large}, 1);
}

}  // namespace
