// valdrin on range 9751890 with the full iq list (slow): exactly the amicable pair.
#include <gtest/gtest.h>

#include <filesystem>

#include "end_to_end_support.hpp"

namespace {

// The full list of 7,047,204 entries on range 9751890: exactly the amicable pair.
TEST(EndToEndFull, Range9751890ReportsExactlyTheAmicablePair) {
  const std::filesystem::path list = full_iq_list();
  ASSERT_TRUE(std::filesystem::exists(list));
  run_and_check(list, "9751890", "9751890", {"New cycle found!!", amicable_small, amicable_large}, 1);
}

}  // namespace
