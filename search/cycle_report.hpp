// Reporting a found cycle: its members recomputed with sigma_trial, on the console and in the cycles file.
#pragma once
#include <cstdint>
#include <string_view>
#include "search/range_output.hpp"

// The first line of every cycle report.
inline constexpr std::string_view new_cycle_line = "New cycle found!!";

// Counts the cycle in out.cycles and writes "New cycle found!!" and the sequence from first up to,
// not including, the first later term equal to stop, to the console and the cycles file.
void report_cycle(uint64_t first, uint64_t stop, RangeOutput& out);

// One line to the console and then the same line to the cycles file.
void emit_console_and_cycles(RangeOutput& out, std::string_view text);
