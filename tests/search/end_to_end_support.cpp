// Running valdrin on real ranges in a temporary directory and checking its console, its two
// files, and every reported cycle with PARI.
#include "end_to_end_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/pari_oracle.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// The full iq list, generated once into the build tree and reused (the generator writes it
// atomically, so a stopped run leaves no partial file).
fs::path full_iq_list() {
  const fs::path dir = fs::path(VALDRIN_BUILD_DIR) / "fixtures" / "iqlist-full";
  const fs::path file = dir / "iqs_selk.txt";
  if (!fs::exists(file)) {
    fs::create_directories(dir);
    const auto r = run_process({VALDRIN_IQLIST_BINARY, "-o", file.string()}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  return file;
}

namespace {

// "DD/MM/YYYY, HH.MM.SS: " followed by rest.
bool is_dated(const std::string& line, const std::string& rest) {
  if (line.size() != 22 + rest.size() || line.compare(22, std::string::npos, rest) != 0) return false;
  const std::string shape = "dd/dd/dddd, dd.dd.dd: ";
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

// The cycles in a cycles file: the members after each "New cycle found!!".
std::vector<std::vector<uint64_t>> cycles_in(const std::vector<std::string>& lines) {
  std::vector<std::vector<uint64_t>> cycles;
  for (const auto& line : lines) {
    if (line == "New cycle found!!") {
      cycles.emplace_back();
    } else if (!cycles.empty() && !line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
      cycles.back().push_back(std::stoull(line));
    } else {
      ADD_FAILURE() << "unexpected line in the cycles file: " << line;
    }
  }
  return cycles;
}

// Each member's s is the next member, the last leads back to the first; the first is an even
// 15-digit number and precedes the maximum.
void expect_real_cycle(const std::vector<uint64_t>& members) {
  ASSERT_GE(members.size(), 2u);
  const auto sigma = pari_sigma(members);
  ASSERT_EQ(sigma.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(sigma[i] - members[i], members[(i + 1) % members.size()]) << members[i];
  }
  EXPECT_EQ(members[0] % 2, 0u);
  EXPECT_GT(members[0], 100000000000000ULL);
  EXPECT_LE(members[0], 1000000000000000ULL);
  for (uint64_t m : members) EXPECT_LE(m, members[1]);
}

}  // namespace

// Runs valdrin on ranges first..last in a fresh directory holding the list, and checks the
// console from "Start the main search..." on, the cycles file and the work log.
void run_and_check(const fs::path& list, const std::string& first, const std::string& last,
                   const std::vector<std::string>& cycle_lines, int cycles) {
  TempDir dir;
  fs::create_symlink(list, dir.path / "iqs_selk.txt");
  const auto r = run_process({VALDRIN_BINARY, first, last}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::string found = "found " + std::to_string(cycles) + " cycles.";
  const auto console = split_lines(r.out);
  size_t k = 0;
  while (k < console.size() && console[k] != "Start the main search...") ++k;
  ASSERT_LT(k, console.size()) << r.out;
  std::vector<std::string> after(console.begin() + static_cast<std::ptrdiff_t>(k) + 1, console.end());
  ASSERT_EQ(after.size(), 1 + cycle_lines.size() + 2) << r.out;
  EXPECT_TRUE(is_dated(after[0], "Doing range " + first + "*10e6...")) << after[0];
  EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end() - 2), cycle_lines);
  EXPECT_EQ(after[after.size() - 2], "all range is done");
  EXPECT_EQ(after.back(), found);

  std::string want_cycles;
  for (const auto& line : cycle_lines) want_cycles += line + "\n";
  const auto cycles_file = read_file(dir.path / ("output_korvat_" + first + "-" + last + ".txt"));
  EXPECT_EQ(cycles_file, want_cycles);
  for (const auto& members : cycles_in(split_lines(cycles_file))) expect_real_cycle(members);

  const auto log = split_lines(read_file(dir.path / ("workdone_korvat_" + first + "-" + last + ".txt")));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(is_dated(log[0], "Doing range " + first + "*10e6...")) << log[0];
  EXPECT_TRUE(log[1].rfind("Range took ", 0) == 0 && log[1].size() > 16 &&
              log[1].compare(log[1].size() - 5, 5, " sec.") == 0)
      << log[1];
  EXPECT_EQ(log[2], "all range is done");
  EXPECT_EQ(log[3], found);
}

