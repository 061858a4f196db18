// Run control: the start-up sequence in its fixed order, the iq list load, the final console read.
#include "app/run_control.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/command_line.hpp"
#include "app/iq_list.hpp"
#include "app/range_loop.hpp"
#include "arith/path_select.hpp"
#include "arith/prime_table.hpp"
#include "rough/rough_table.hpp"
#include "search/range_output.hpp"

// Receives the final console read; nothing reads it.
int32_t final_console_input = 0;

namespace {

RangeOutput direct_output = {.write_through = true, .lines = {}, .cycles = 0};

// A range number as the range loop counts it: widened to 64 bits with its sign (never negative here).
uint64_t widened(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// The threads of the machine, at least 1.
int32_t hardware_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(n, max_threads));
}

// The range loop's settings from the options: the threads asked for or all hardware threads, and
// the status line when asked for or when standard error is a terminal.
RunSettings run_settings(const CommandLine& c) {
  RunSettings s;
  s.threads = c.threads > 0 ? c.threads : hardware_threads();
  s.status_line = c.status == StatusMode::on || (c.status == StatusMode::automatic && ::isatty(STDERR_FILENO) == 1);
  return s;
}

}  // namespace

void console_line(std::string_view text) { emit_line(direct_output, Stream::console, text); }

void error_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool load_iq_list() {
  IqListParse p;
  p.values = iq_values;
  p.sums = iq_sums;
  p.capacity = iq_capacity;
  iq_list_read_file(p, iq_list_file_name);
  if (p.fault != IqListFault::none) {
    iq_count = 0;
    error_line(iq_list_fault_message(p, iq_list_file_name));
    return false;
  }
  iq_count = p.count;
  console_line("Values of iqs are opened. There are " + std::to_string(iq_count) + " of them in total");
  return true;
}

int run_search(int argc, char** argv) {
  const CommandLine c = parse_command_line(argc, argv);
  if (!c.error.empty()) {
    error_line(c.error);
    return 2;
  }
  if (c.help) {
    for (const std::string& line : help_lines(hardware_threads())) console_line(line);
    return 0;
  }
  if (c.version) {
    console_line(version_line());
    return 0;
  }
  if (c.positional.empty()) {
    error_line("valdrin: no range numbers given (valdrin --help shows the usage)");
    return 2;
  }
  const RangeArguments r = settle_range_numbers(c.positional);
  if (!r.error.empty()) {
    error_line(r.error);
    return 2;
  }
  use_plain_path = c.plain;
  build_prime_table();
  // The 128-by-64 remainder under mulmod is ordinary compiled code, so no memory needs to be
  // made executable at this point.
  if (r.second != SecondNumber::given) console_line(second_number_message(r));
  // The list is loaded and checked before the output files are touched, so a refused list
  // leaves the results of an earlier run as they were.
  console_line("Opening all even iqs...");
  if (!load_iq_list()) return 2;
  if (!open_output_files(r.num1, r.num2)) return 2;
  console_line("Precalculating sums of divisors for small n...");
  build_rough_table();
  console_line("Done. Maximal precomputed element is " + std::to_string(rough_numbers[rough_table_size - 1]));
  console_line("Start the main search...");
  run_ranges(widened(r.num1), widened(r.num2), run_settings(c));
  std::cin >> final_console_input;
  return 0;
}
