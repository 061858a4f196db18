// valdrin-digest's two commands: compare the digests of runs of the same ranges, and sum up the
// digests of a search with the ranges it still lacks.
#pragma once
#include <ostream>
#include <string>
#include <vector>

// Exit statuses of valdrin-digest.
inline constexpr int digest_ok = 0;        // every compared range agreed; every range of the span held
inline constexpr int digest_differs = 1;   // a disagreement (compare) or a range without digest (summary)
inline constexpr int digest_refused = 2;   // a wrong command line, an unreadable file or a malformed line

// valdrin-digest with its arguments (without the program name): the report goes to out, errors
// to err; the result is the exit status.
int run_digest_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
