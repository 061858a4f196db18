// Checks shared by the brute-force tests: the reported cycles against PARI, and their sizes.
#pragma once
#include <cstddef>

#include "class_enumeration.hpp"

// Every reported cycle: its n in the class, its second member the maximum, every member above
// the term floor, each member's s the next member by PARI's sigma, and the last member's s the
// first.
void expect_true_cycles(const BruteClass& c, const ClassResults& r);

// The cycles of r with the given number of members.
size_t count_of_size(const ClassResults& r, size_t members);

// The hand-run classes (9 and 10) take minutes: their tests skip unless VALDRIN_EXHAUSTIVE=1
// is set, so that a plain ctest without a label filter never starts them by accident.
bool exhaustive_wanted(int digits);

// Threads for the enumeration and the search: VALDRIN_BRUTE_THREADS, or 2 (the test machines).
int brute_threads();
