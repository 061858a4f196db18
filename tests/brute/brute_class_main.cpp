// valdrin-brute-class: the brute-force enumeration of one digit class, by hand. Prints the cycle
// reports and too-long lines of the class (sorted by n) on standard output, the counts and the
// time on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "class_enumeration.hpp"

int main(int argc, char** argv) {
  const int digits = argc > 1 ? std::atoi(argv[1]) : 0;
  const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency());
  if (argc < 2 || digits < brute_min_digits || digits > brute_max_digits || threads < 1) {
    std::fprintf(stderr, "usage: valdrin-brute-class D [THREADS]   (D from %d to %d)\n", brute_min_digits,
                 brute_max_digits);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  BruteCounts counts;
  const ClassResults r = enumerate_class(brute_class(digits), threads, &counts);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fputs(results_text(r).c_str(), stdout);
  size_t pairs = 0;
  for (const auto& c : r.cycles) pairs += c.size() == 2;
  std::fprintf(stderr,
               "class %d: %llu even n, %llu with s(n) >= n, %llu followed; %zu cycles (%zu amicable pairs, %zu longer), "
               "%zu too long; %.1f s on %d threads\n",
               digits, static_cast<unsigned long long>(counts.even_n), static_cast<unsigned long long>(counts.t_at_least_n),
               static_cast<unsigned long long>(counts.followed), r.cycles.size(), pairs, r.cycles.size() - pairs,
               r.too_long.size(), seconds, threads);
  return 0;
}
