// The two paths of the search as a configuration holds them: each one's window sieve, scan and
// serial follower.
#include "search/scan_paths.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"

namespace {

void sieve_plain(Window& w, uint64_t start, const SearchConfig& config) { sieve_window(w, start, *config.rough_table); }

void sieve_fast(Window& w, uint64_t start, const SearchConfig& config) {
  sieve_window_fast(w, start, *config.sieving_primes);
}

}  // namespace

const SearchPathFunctions plain_path{sieve_plain, scan_window_plain, follow_sequence_plain, false, false, "plain"};
const SearchPathFunctions fast_path{sieve_fast, scan_window_fast, follow_sequence_fast, true, true, "fast"};

const SearchPathFunctions& path_functions(SearchPath path) { return path == SearchPath::plain ? plain_path : fast_path; }
