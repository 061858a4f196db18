// valdrin on range 9751890 with one real iq: the amicable pair, the exact console and file texts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "end_to_end_support.hpp"
#include "support/temp_dir.hpp"

namespace {

// A list of the one entry 64 taken from the full list: range 9751890 holds the pair
// 64 * 9751890788641.
TEST(EndToEnd, OneIqFromTheRealListFindsTheAmicablePair) {
  std::ifstream full(full_iq_list());
  std::string entry;
  for (std::string line; entry.empty() && std::getline(full, line);) {
    if (line.rfind("64 ", 0) == 0) entry = line;
  }
  ASSERT_EQ(entry, "64 127");
  TempDir dir;
  write_file(dir.path / "iqs_selk.txt", entry + "\n");
  run_and_check(dir.path / "iqs_selk.txt", "9751890", "9751890", {"New cycle found!!", amicable_small, amicable_large}, 1);
}

}  // namespace
