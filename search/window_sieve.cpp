// The window sieve. (placeholder until the search lands)
#include "search/window.hpp"

void sieve_window(Window&, uint64_t) {}
