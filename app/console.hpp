// The run's console lines and the one-line messages on standard error.
#pragma once
#include <string_view>

#include "search/range_output.hpp"

// Writes text and a line end to the console of streams and flushes it.
void console_line(OutputStreams& streams, std::string_view text);

// Writes text and a line end to standard error and flushes it.
void error_line(std::string_view text);
